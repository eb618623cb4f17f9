// The process's services: installed, found, replaced for a scope, kept by a user who shares one,
// and the error or stand-in when nothing is installed.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/Error.h"
#include "engine/Service.h"

namespace qv::test {
namespace {

struct Greeter {
    virtual ~Greeter() = default;
    virtual std::string Hello() const = 0;
};
struct Named final : Greeter {
    explicit Named(std::string n) : name(std::move(n)) {}
    std::string Hello() const override { return "hello " + name; }
    std::string name;
};

// A service with a stand-in: counts how often one was made.
struct Clock {
    static inline int made = 0;
    explicit Clock(int t) : now(t) {}
    static std::unique_ptr<Clock> Fallback() {
        ++made;
        return std::make_unique<Clock>(0);
    }
    int now;
};

TEST(Service, WithNothingInstalledGetNamesTheTypeAndFindIsNone) {
    Service<Greeter>::Reset();
    EXPECT_EQ(Service<Greeter>::Find(), nullptr);
    try {
        Service<Greeter>::Get();
        FAIL() << "no error";
    } catch (const Error& e) {
        // The message holds the full type name, so renaming Greeter or moving it to another
        // namespace changes the text to match.
        EXPECT_NE(std::string(e.what()).find("no qv::test::(anonymous namespace)::Greeter is installed"),
                  std::string::npos)
            << e.what();
    }
    EXPECT_THROW(Service<Greeter>::Share(), Error);
}

TEST(Service, InstallEmplaceAndResetReplaceTheOneEveryUserFinds) {
    Service<Greeter>::Install(std::make_unique<Named>("a"));
    EXPECT_EQ(Service<Greeter>::Get().Hello(), "hello a");
    Named& b = Service<Greeter>::Emplace<Named>("b");
    EXPECT_EQ(&Service<Greeter>::Get(), &b);
    // Installing null empties the slot as Reset() does. Nothing shares the old object, so b must
    // not be used from here on.
    Service<Greeter>::Install(nullptr);
    EXPECT_EQ(Service<Greeter>::Find(), nullptr);
    Service<Greeter>::Emplace<Named>("c");
    Service<Greeter>::Reset();
    EXPECT_EQ(Service<Greeter>::Find(), nullptr);
}

TEST(Service, TheFallbackIsMadeOnFirstUseAndKeptUntilReplacedOrReset) {
    Service<Clock>::Reset();
    // The counter is static and survives repeated runs in one process, so it has to start from
    // zero here.
    Clock::made = 0;
    Clock& first = Service<Clock>::Get();
    EXPECT_EQ(&Service<Clock>::Get(), &first);
    EXPECT_EQ(Clock::made, 1);
    Service<Clock>::Emplace(7);
    EXPECT_EQ(Service<Clock>::Get().now, 7);
    EXPECT_EQ(Clock::made, 1);
    Service<Clock>::Reset();
    EXPECT_EQ(Service<Clock>::Get().now, 0);
    EXPECT_EQ(Clock::made, 2);
}

TEST(Service, AScopePutsBackWhateverWasInstalledBeforeItNothingIncluded) {
    Service<Greeter>::Reset();
    {
        // Scopes unwind in reverse: the end of inner brings outer back, then the end of outer
        // restores the empty slot left by Reset().
        Service<Greeter>::Scope outer(std::make_unique<Named>("outer"));
        {
            Service<Greeter>::Scope inner(std::make_unique<Named>("inner"));
            EXPECT_EQ(Service<Greeter>::Get().Hello(), "hello inner");
        }
        EXPECT_EQ(Service<Greeter>::Get().Hello(), "hello outer");
    }
    EXPECT_EQ(Service<Greeter>::Find(), nullptr);
}

TEST(Service, ASharedServiceOutlivesItsReplacement) {
    Service<Greeter>::Emplace<Named>("first");
    const std::shared_ptr<Greeter> kept = Service<Greeter>::Share();
    Service<Greeter>::Emplace<Named>("second");
    EXPECT_EQ(kept->Hello(), "hello first");
    EXPECT_EQ(Service<Greeter>::Get().Hello(), "hello second");
    // Without this "second" would stay installed, and the next test would find it after its own
    // scope ends.
    Service<Greeter>::Reset();
}

TEST(Service, ABorrowedServiceIsFoundButNotOwned) {
    Named local("local");
    {
        // The loan must end before local does, so local is declared outside this block.
        Service<Greeter>::Scope lent(Service<Greeter>::Borrowed(local));
        EXPECT_EQ(&Service<Greeter>::Get(), &local);
    }
    EXPECT_EQ(Service<Greeter>::Find(), nullptr);
    EXPECT_EQ(local.Hello(), "hello local");  // still whole: the scope's end freed nothing
}

}  // namespace
}  // namespace qv::test
