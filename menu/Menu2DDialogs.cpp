// Menu2D: the name entry and score dialogs, and the `quorvel check` rules for the scene structure
// they rely on. The menu's core (screens, click gate, panel scaling) is in Menu2D.cpp.
#include "engine/Engine.h"
#include "engine/Error.h"
#include "engine/ui/Graphics.h"
#include "localisation/Lang.h"
#include "menu/Menu2D.h"
#include "menu/ScoreText.h"
#include "menu/Sys.h"
#include "services/VarnokGlobals.h"

namespace {
constexpr qv::Color kSuccessGreen{0.4f, 0.95f, 0.36f, 0.6f};
constexpr qv::Color kFailureOrange{1, 0.39f, 0, 0.7f};
constexpr qv::Color kNeutralWhite{1, 1, 1, 0.8f};

/// Child `index` of `parent`, or an error that says which part of the scene is missing.
qv::SceneObject& ChildAt(const qv::SceneObject& parent, size_t index, const std::string& what) {
    // The bound is tested before Child is called, so index 2 on a parent with two children throws
    // an error naming that parent and `what`.
    if (index < parent.ChildCount()) return *parent.Child(index);
    throw qv::Error("'" + parent.Name() + "' has no child " + std::to_string(index) + " (" + what + ")");
}

// The panel is child 0 of the window's own object. The dialogs and the scene check both find it
// through here, so they agree on the expected child order.
qv::SceneObject& PanelOf(const UploadWindow& window) {
    return ChildAt(window.Owner(), 0, "the upload window's panel");
}

qv::Text& MessageLabel(const UploadWindow& window) {
    return ChildAt(PanelOf(window), 0, "the message label").Require<qv::Text>();
}

// The label is a sibling, not a descendant: the lookup climbs to the leaderboard's parent and
// takes child 1, so reordering that parent's children changes which object is found.
qv::Text& LeaderboardLabel(const qv::SceneObject& leaderboard) {
    return ChildAt(leaderboard.RequireParent(), 1, "the leaderboard label").Require<qv::Text>();
}

/// Runs `reach` and turns its error into a check fault on `field`.
template <class F>
void CheckReach(std::vector<qv::FieldFault>& out, const char* field, F&& reach) {
    // The first qv::Error ends `reach`, so one call reports at most one fault; an exception of
    // another type passes through to the caller.
    try {
        reach();
    } catch (const qv::Error& e) {
        out.push_back({field, e.what()});
    }
}
}  // namespace

qv::RectTransform& Menu2D::UploadPanel() const {
    return PanelOf(*uploadWindow).Require<qv::RectTransform>();
}

void Menu2D::SendScore() {
    Sys::SaveSendScore();
    // The button is disabled after the save, so an error thrown while the digests are made leaves
    // it usable.
    btnSend->interactable = false;
}

void Menu2D::ShowKeyboard() {
    Keyboard& k = *keyboard;
    // The keyboard's object is activated before ShowYield starts, and the sequence belongs to the
    // keyboard, not to the menu.
    k.Owner().SetActive(true);
    k.StartSequence(k.ShowYield());
}

void Menu2D::KeyboardEnter() {}

void Menu2D::ConfirmName() {
    // Empty input keeps the current name, but SaveName still runs: it stores that name again with
    // its digest and sets "NameChanged" to 1.
    if (!Keyboard::keyboardString.empty()) VarnokGlobals::playerName = Keyboard::keyboardString;
    Sys::SaveName();
}

void Menu2D::UploadConfirmShow() {
    uploadWindow->Owner().SetActive(true);
    StartSequence(ScaleUIPanel(&UploadPanel(), true, 0.12f));
}

// Type 0 gives green and the first element, 1 green and the second, 2 orange and the second. With
// another type the text turns white and both elements stay as they were.
void Menu2D::UploadConfirmMessage(const std::string& str, int type) {
    qv::SceneObject& panel = PanelOf(*uploadWindow);
    qv::Text& label = MessageLabel(*uploadWindow);
    qv::Color color = kNeutralWhite;
    if (type >= 0 && type <= 2) {
        color = type == 2 ? kFailureOrange : kSuccessGreen;
        // The label and both elements are looked up before anything is changed, so a missing child
        // throws with the old message still intact.
        qv::SceneObject& first = ChildAt(panel, 1, "the upload window's first message element");
        qv::SceneObject& second = ChildAt(panel, 2, "the upload window's second message element");
        first.SetActive(type == 0);
        second.SetActive(type != 0);
    }
    label.color = color;
    label.text = str;
}

void Menu2D::UploadConfirmHide() {
    // The panel is fetched first, so a broken scene throws before the leaderboard text or a
    // sequence is touched. Both branches below end in the same closing scale.
    qv::RectTransform& panel = UploadPanel();
    if (VarnokGlobals::ch != 0) {
        LeaderboardInfo(Lang::strConnectionFiled, 1);
    } else {
        StopSequence("GetScoresData");
        // No routine has this name yet: the requests ask a leaderboard service that is not there.
        if (leaderboardState == 1) StartSequence("GetScoresData", qv::Arg(std::string("today")));
        if (leaderboardState == 2) StartSequence("GetScoresData", qv::Arg(std::string("month")));
        if (leaderboardState == 3) StartSequence("GetScoresData", qv::Arg(std::string("alltime")));
    }
    StartSequence(ScaleUIPanel(&panel, false, 0.1f));
}

// The window is activated first, then filled in the same call; type 2 selects orange and the
// second message element.
void Menu2D::ShowPostError() {
    UploadConfirmShow();
    UploadConfirmMessage(Lang::strUploadFiled, 2);
}

// The type numbers differ from UploadConfirmMessage: here 1 is the orange failure colour and every
// other value is green, whereas there 1 is green and 2 is orange.
void Menu2D::LeaderboardInfo(const std::string& str, int type) {
    qv::Text& label = LeaderboardLabel(*leaderboard);
    label.color = type == 1 ? kFailureOrange : kSuccessGreen;
    label.text = str;
}

void Menu2D::GetScoresDataUI(std::string) {}
void Menu2D::PostScoresDataUI() {}
void Menu2D::ClearLeaderboard() {}
void Menu2D::ShowArchieve() {}
void Menu2D::GetArchievements() {}

// Length decides whether the text is parsed: "12a" comes back as it is, "12ab" throws qv::Error,
// and "1234567" becomes "1 234 567".
std::string Menu2D::FormatNum(const std::string& str) {
    return ScoreText::FormatNum(str);
}

void Menu2D::DescribeDialogs(qv::ClassInfo<Menu2D>& c) {
    c.Method("SendScore", &Menu2D::SendScore);
    c.Method("ShowKeyboard", &Menu2D::ShowKeyboard);
    c.Method("KeyboardEnter", &Menu2D::KeyboardEnter);
    c.Method("ConfirmName", &Menu2D::ConfirmName);
    c.Method("UploadConfirmShow", &Menu2D::UploadConfirmShow);
    c.Method("UploadConfirmHide", &Menu2D::UploadConfirmHide);
    c.Method("ShowPostError", &Menu2D::ShowPostError);
    c.Method("GetScoresDataUI", &Menu2D::GetScoresDataUI);
    c.Method("PostScoresDataUI", &Menu2D::PostScoresDataUI);
    c.Method("ClearLeaderboard", &Menu2D::ClearLeaderboard);
    c.Method("ShowArchieve", &Menu2D::ShowArchieve);
    c.Method("GetArchievements", &Menu2D::GetArchievements);
    c.Method("ShareFacebook", &Menu2D::ShareFacebook);
    c.Method("ShareTwitter", &Menu2D::ShareTwitter);
    c.Method("ShareVk", &Menu2D::ShareVk);
    c.Method("ShareToWeChat", &Menu2D::ShareToWeChat);
    // The children the dialogs take by index must be there, or the first message fails.
    c.Desc().fieldChecks.push_back([](const qv::Component& comp, std::vector<qv::FieldFault>& out) {
        const auto& menu = static_cast<const Menu2D&>(comp);
        // An empty reference is not reported by this rule; only the structure behind a reference
        // that is set gets checked.
        if (const UploadWindow* w = menu.uploadWindow.Get()) {
            CheckReach(out, "uploadWindow", [&] {
                // These are the lookups the dialogs make later, run for their errors alone.
                // Testing child 2 also covers child 1, since ChildAt needs more than two children
                // to pass.
                PanelOf(*w).Require<qv::RectTransform>();
                MessageLabel(*w);
                ChildAt(PanelOf(*w), 2, "the upload window's second message element");
            });
        }
        if (const qv::SceneObject* board = menu.leaderboard.Get()) {
            CheckReach(out, "leaderboard", [&] { LeaderboardLabel(*board); });
        }
    });
}
