// HashSet<T>.
#include "utils/HashSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <ranges>
#include <string>
#include <vector>

#include "utils/UtilsError.h"

namespace g::utils {
namespace {

TEST(HashSet, AddingTwiceReturnsTrueThenFalse) {
    HashSet<std::string> set;
    EXPECT_TRUE(set.Add("a"));
    EXPECT_FALSE(set.Add("a"));
    EXPECT_EQ(set.Count(), 1);
    EXPECT_TRUE(set.Contains("a"));
}

TEST(HashSet, ContainsOnEmptyIsFalse) {
    HashSet<int> set;
    EXPECT_FALSE(set.Contains(0));
    EXPECT_EQ(set.Count(), 0);
}

TEST(HashSet, CapacityConstructor) {
    HashSet<int> set(100);
    EXPECT_EQ(set.Count(), 0);
    // The capacity is only room: the set starts empty and each of the 100 values is still new.
    for (int i = 0; i < 100; ++i) EXPECT_TRUE(set.Add(i));
    EXPECT_EQ(set.Count(), 100);
    EXPECT_THROW(HashSet<int>(-1), UtilsError);
}

TEST(HashSet, ClearRemovesEverything) {
    HashSet<int> set;
    set.Add(1);
    set.Add(2);
    set.Clear();
    EXPECT_EQ(set.Count(), 0);
    EXPECT_FALSE(set.Contains(1));
    // A cleared value counts as new again, so nothing of it may stay behind.
    EXPECT_TRUE(set.Add(1));
}

TEST(HashSet, ValuesIsALiveView) {
    HashSet<int> set;
    set.Add(3);
    set.Add(1);
    set.Add(2);
    const auto values = set.Values();
    std::vector<int> got(values.begin(), values.end());
    // Sorted first because the test must not depend on the order in which the set yields its
    // elements.
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(values.size(), 3u);

    set.Clear();
    EXPECT_TRUE(values.empty());  // obtained before the Clear, empty afterwards
    // Walks the iterators, so an empty range is checked apart from what empty() reports.
    EXPECT_EQ(std::ranges::distance(values), 0);

    set.Add(7);
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(*values.begin(), 7);
}

TEST(HashSet, NullPointerElementIsAnError) {
    HashSet<const int*> set;
    EXPECT_THROW(set.Add(nullptr), UtilsError);
    // A lookup of null is refused too, not answered with false. The count below shows that the
    // failed Add stored nothing.
    EXPECT_THROW(set.Contains(nullptr), UtilsError);
    EXPECT_EQ(set.Count(), 0);
    const int x = 1;
    EXPECT_TRUE(set.Add(&x));
    EXPECT_TRUE(set.Contains(&x));

    HashSet<std::shared_ptr<int>> shared;
    EXPECT_THROW(shared.Add(nullptr), UtilsError);
    EXPECT_TRUE(shared.Add(std::make_shared<int>(1)));
}

TEST(HashSet, AbsentOptionalElementIsAnError) {
    HashSet<std::optional<int>> set;
    EXPECT_THROW(set.Add(std::nullopt), UtilsError);
    EXPECT_THROW(set.Contains(std::nullopt), UtilsError);
    // The plain 5 becomes an optional holding 5; only the absent value is refused.
    EXPECT_TRUE(set.Add(5));
    EXPECT_TRUE(set.Contains(5));
}

TEST(HashSet, FillObjectIsOnePerElementType) {
    EXPECT_EQ(&HashSet<int>::FillObject, &HashSet<int>::FillObject);
    // Cast to void pointers so that the two addresses compare even if the member's type differs
    // between the element types.
    EXPECT_NE(static_cast<const void*>(&HashSet<int>::FillObject),
              static_cast<const void*>(&HashSet<std::string>::FillObject));
}

TEST(HashSet, CopiesAreIndependent) {
    HashSet<int> a;
    a.Add(1);
    HashSet<int> b = a;
    // Changing the copy must leave the count of the source at 1, while the copy keeps the element
    // it started with.
    b.Add(2);
    EXPECT_EQ(a.Count(), 1);
    EXPECT_EQ(b.Count(), 2);
    EXPECT_TRUE(b.Contains(1));
}

}  // namespace
}  // namespace g::utils
