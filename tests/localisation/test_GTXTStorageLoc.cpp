// The localised string store: duplicates, misses, line-break cleaning and formatting on lookup.
#include "localisation/GTXTStorageLoc.h"

#include <gtest/gtest.h>

#include "engine/Error.h"
#include "engine/Log.h"
#include "tests/localisation/LocTestUtil.h"

using namespace loctest;
using g::txt::TXTFactory;

namespace {

// Returns the store by pointer because the read sets Instance to its address, so the store must
// stay where it is until the test is done.
std::unique_ptr<GTXTStorageLoc> StoreOf(std::string_view tsv) {
    auto store = std::make_unique<GTXTStorageLoc>();
    TXTFactory::ReadBytes(Table(tsv), "test", *store, TXTFactory::TXTloc{});
    return store;
}

}  // namespace

TEST(GTXTStorageLoc, KeepsTheFirstOfDuplicateIdsAndLogsEachLaterOne) {
    // Duplicates are logged while the table is read, so the capture has to start before the store
    // is built.
    qv::LogCapture log;
    auto store = StoreOf("id\ttext\nx\tfirst\ny\tother\nx\tsecond\nx\tthird\n");
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"Found DUPLICATE id: x", "Found DUPLICATE id: x"}));
    EXPECT_EQ(store->Get("x"), "first");
    // Four rows hold two distinct ids, and both later rows for x are dropped.
    EXPECT_EQ(store->mDataDic.size(), 2u);
    EXPECT_EQ(GTXTStorageLoc::Instance, store.get());
}

TEST(GTXTStorageLoc, MissingIdComesBackAsItselfWithOneLogLine) {
    auto store = StoreOf("id\ttext\nknown\tK\n");
    // Created after the load, so the expected lines below can come only from lookups.
    qv::LogCapture log;
    EXPECT_EQ(store->Get("nope"), "nope");
    EXPECT_EQ(store->Get("nope", FormatArgs{int64_t{7}}), "nope");
    // Neither cleaned nor formatted, whatever it holds.
    EXPECT_EQ(store->Get("a\\nb {0} {{", FormatArgs{}), "a\\nb {0} {{");
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"Not found loc string for id = nope",
                                                     "Not found loc string for id = nope",
                                                     "Not found loc string for id = a\\nb {0} {{"}));
}

TEST(GTXTStorageLoc, FormatsOnlyWhenAnArgumentListIsPresent) {
    auto store = StoreOf("id\ttext\nbraces\t{{x}} and }}\ndead_times\tDeaths: {0}\nshare_desc\t{1}: {0}!\n");
    // An empty list still counts as a list: formatting runs and turns {{ into { and }} into }.
    // Without a list the doubled braces stay.
    EXPECT_EQ(store->Get("braces", FormatArgs{}), "{x} and }");
    EXPECT_EQ(store->Get("braces"), "{{x}} and }}");
    EXPECT_EQ(store->Get("braces", std::nullopt), "{{x}} and }}");
    EXPECT_EQ(store->Get("dead_times", FormatArgs{int64_t{7}}), "Deaths: 7");
    EXPECT_EQ(store->Get("dead_times"), "Deaths: {0}");
    // Placeholders pick arguments by index, so {1} puts the second argument first in the result.
    EXPECT_EQ(store->Get("share_desc", FormatArgs{"1,234", "Quorvel"}), "Quorvel: 1,234!");
}

TEST(GTXTStorageLoc, RestoresLineBreaksInTheTextButNotInArguments) {
    // In these literals \\n is a backslash and an n inside the text, while a bare \n ends the row.
    auto store = StoreOf("id\ttext\ntwo\tone\\ntwo\\n\nslash\ta\\\\nb \\t\narg\t[{0}]\\n\n");
    EXPECT_EQ(store->Get("two"), "one\ntwo\n");
    // The text holds a, two backslashes, n and b. The second backslash joins the n to become a
    // line break and the first one stays.
    EXPECT_EQ(store->Get("slash"), "a\\\nb \\t");  // only backslash + n changes
    // The argument keeps its backslash and n, so breaks must be restored before arguments are
    // inserted, not on the finished string.
    EXPECT_EQ(store->Get("arg", FormatArgs{"x\\ny"}), "[x\\ny]\n");
}

TEST(GTXTStorageLoc, BadFormatsAreErrorsForTheCallerNamingTheId) {
    auto store = StoreOf("id\ttext\ntwo_args\t{0} {1}\nlone\tit { breaks\n");
    EXPECT_EQ(store->Get("lone"), "it { breaks");  // no list, no formatting, no error
    // Too few arguments, none at all, and a lone brace that fails once any list, even an empty
    // one, asks for formatting.
    for (const auto& [id, args] : std::vector<std::pair<std::string, FormatArgs>>{
             {"two_args", FormatArgs{int64_t{1}}}, {"two_args", FormatArgs{}}, {"lone", FormatArgs{}}}) {
        try {
            store->Get(id, args);
            ADD_FAILURE() << "no error for " << id;
        } catch (const qv::Error& e) {
            EXPECT_NE(std::string(e.what()).find("\"" + id + "\""), std::string::npos) << e.what();
        }
    }
}

TEST(GTXTStorageLoc, SkipsRowsThatAreNotLocalisationRowsAndClearsInstanceWhenGone) {
    std::vector<std::unique_ptr<g::txt::GTXT>> rows;
    rows.push_back(nullptr);
    rows.push_back(std::make_unique<AnyRow>());
    auto loc = std::make_unique<TXTFactory::TXTloc>();
    loc->id = "k";
    loc->val = "v";
    rows.push_back(std::move(loc));
    {
        // The inner scope destroys the store before the last check, which needs Instance to be
        // null again.
        GTXTStorageLoc store;
        EXPECT_EQ(GTXTStorageLoc::Instance, nullptr);  // not before its table is complete
        store.TxtComplete(std::move(rows));
        EXPECT_EQ(store.mDataDic.size(), 1u);
        EXPECT_EQ(store.Get("k"), "v");
        EXPECT_EQ(GTXTStorageLoc::Instance, &store);
    }
    EXPECT_EQ(GTXTStorageLoc::Instance, nullptr);
}

TEST(GTXTStorageLoc, AFailedReadLeavesInstanceUnset) {
    GTXTStorageLoc store;
    // The row "short" has one field where an id and a text are needed, so the read throws before
    // the store receives any rows.
    EXPECT_THROW(TXTFactory::ReadBytes(Table("id\ttext\nshort\n"), "t", store, TXTFactory::TXTloc{}),
                 qv::Error);
    EXPECT_EQ(GTXTStorageLoc::Instance, nullptr);
    EXPECT_TRUE(store.mDataDic.empty());
}
