// The self-filling localised labels: each puts its looked-up text on its label once, at start.
#include <functional>
#include <memory>
#include <vector>

#include "localisation/GTXTStorageLoc.h"
#include "localisation/Lang.h"
#include "localisation/LangGuiText.h"
#include "localisation/LangTextMesh.h"
#include "tests/interface/InterfaceFixture.h"

namespace qv::test {
namespace {

// Gives every label test a small string table that is already loaded. Row writes entries straight
// into the store's dictionary, and completing the store makes it the one the labels look in. A
// test then adds a label behaviour, sets its locID and steps the engine, which runs the
// behaviour's start and so the lookup.
class LangLabels : public InterfaceTest {
  protected:
    void SetUp() override {
        InterfaceTest::SetUp();
        Row("title", "Knight {{run}}");
        Row("two_lines", "one\\ntwo");
        // The completion gets an empty list because Row has already put the entries in mDataDic;
        // they stay there and are what the labels find.
        std::vector<std::unique_ptr<g::txt::GTXT>> none;
        store_.TxtComplete(std::move(none));  // becomes the loaded store
    }
    void Row(const std::string& id, const std::string& val) {
        auto row = std::make_unique<g::txt::TXTFactory::TXTloc>();
        row->id = id;
        row->val = val;
        // Assigning by key replaces an earlier row with the same id, which lets a test change a
        // text after a label has used it.
        store_.mDataDic[id] = std::move(row);
    }
    GTXTStorageLoc store_;
};

// One kind of label behaviour. The reader that make returns captures a plain pointer to the label,
// so it may be called only while the label's object exists.
struct LabelCase {
    const char* name;
    // Makes a label behaviour for `id` on `o` and returns a reader of the filled text.
    std::function<std::function<std::string()>(SceneObject& o, const std::string& id)> make;
};

class EachLabel : public LangLabels, public ::testing::WithParamInterface<LabelCase> {};

TEST_P(EachLabel, FillsItsLabelOnceWhenStarted) {
    SceneObject* o = E().CreateObject("Label", canvas_);
    auto read = GetParam().make(*o, "title");
    Steps(1);
    // Looked up with an empty argument list: the doubled braces become single ones.
    EXPECT_EQ(read(), "Knight {run}");
    // A label that looked its text up on each frame would show the new row after the next step.
    Row("title", "Changed");
    Steps(1);
    EXPECT_EQ(read(), "Knight {run}");
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, EachLabel,
    ::testing::Values(LabelCase{"Lang",
                                [](SceneObject& o, const std::string& id) -> std::function<std::string()> {
                                    auto* label = o.AddComponent<Text>();
                                    // locID is set before the first step, so it is in place when
                                    // the start does the lookup.
                                    o.AddComponent<Lang>()->locID = id;
                                    return [label] { return label->text; };
                                }},
                      LabelCase{"LangGuiText",
                                [](SceneObject& o, const std::string& id) -> std::function<std::string()> {
                                    auto* label = o.AddComponent<GUIText>();
                                    o.AddComponent<LangGuiText>()->locID = id;
                                    return [label] { return label->text; };
                                }},
                      LabelCase{"LangTextMesh",
                                [](SceneObject& o, const std::string& id) -> std::function<std::string()> {
                                    // Unlike the other two kinds, this label sits on a separate
                                    // object and is handed over through textMesh.
                                    SceneObject* mesh = Engine::Get().CreateObject("Mesh");
                                    auto* label = mesh->AddComponent<TextMesh>();
                                    auto* l = o.AddComponent<LangTextMesh>();
                                    l->locID = id;
                                    l->textMesh = label;
                                    return [label] { return label->text; };
                                }}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(LangLabels, LineBreaksAreRestoredAndMissingIdsShowTheId) {
    LogCapture log;
    auto* a = E().CreateObject("A", canvas_)->AddComponent<Text>();
    a->Owner().AddComponent<Lang>()->locID = "two_lines";
    auto* b = E().CreateObject("B", canvas_)->AddComponent<Text>();
    b->Owner().AddComponent<Lang>()->locID = "nope";
    Steps(1);
    // The row holds a backslash and the letter n as two characters; the label must show one real
    // line feed.
    EXPECT_EQ(a->text, "one\ntwo");
    EXPECT_EQ(b->text, "nope");
    EXPECT_EQ(log.Count("Not found loc string for id = nope"), 1);
}

TEST_F(LangLabels, WithoutALoadedTableTheLabelKeepsItsTextAndTheErrorIsLogged) {
    // The rows are still in store_, so this shows that labels reach the table only through
    // Instance.
    GTXTStorageLoc::Instance = nullptr;
    LogCapture log;
    auto* t = E().CreateObject("A", canvas_)->AddComponent<Text>();
    // A text of its own tells an untouched label from one that was emptied or given the id.
    t->text = "placeholder";
    t->Owner().AddComponent<Lang>()->locID = "title";
    Steps(1);
    EXPECT_EQ(t->text, "placeholder");
    EXPECT_EQ(log.Count("No localised string table is loaded"), 1);
}

}  // namespace
}  // namespace qv::test
