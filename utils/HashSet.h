#pragma once
/// HashSet<T>: a set of elements of one type, stored as the keys of a dictionary
/// whose values all point at one shared fill object per element type. Not thread-safe: `Add` is a
/// check followed by an insert, not one atomic step.
///
/// An absent element cannot exist for a value type. For element types that can be absent (raw
/// and smart pointers, anything comparable with nullptr, and std::optional), giving an absent
/// element to `Contains` or `Add` is an error (UtilsError), as a null key is for the original.
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <type_traits>
#include <unordered_map>

#include "utils/UtilsError.h"

namespace g::utils {

namespace detail {

template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {};

/// True when `t` is the absent value of its type (null pointer or empty optional).
template <typename T>
bool IsAbsent(const T& t) {
    if constexpr (IsOptional<T>::value) {
        return !t.has_value();
    } else if constexpr (requires {
                             { t == nullptr } -> std::convertible_to<bool>;
                         }) {
        return t == nullptr;
    } else {
        return false;
    }
}

}  // namespace detail

template <typename T, typename Hash = std::hash<T>, typename KeyEqual = std::equal_to<T>>
class HashSet {
    struct Fill {};

  public:
    /// One plain object per element type; the value stored for every key.
    static inline const Fill FillObject{};

    using Dictionary = std::unordered_map<T, const Fill*, Hash, KeyEqual>;
    /// A live view of the elements (the dictionary's keys, in its order): later `Add`s and
    /// `Clear`s show through. Valid while the set lives; iterating it while adding is forbidden
    /// (a rehash invalidates the iterators, as for any unordered_map).
    class KeyCollection;

    HashSet() = default;
    /// Sizes the dictionary for `capacity` elements; a negative capacity is an error.
    explicit HashSet(int32_t capacity) {
        if (capacity < 0) {
            throw UtilsError("HashSet: negative capacity " + std::to_string(capacity));
        }
        dictionary.reserve(static_cast<size_t>(capacity));
    }

    /// The number of elements.
    int32_t Count() const { return static_cast<int32_t>(dictionary.size()); }

    /// True when `t` is an element: its key is present and holds the fill object.
    bool Contains(const T& t) const {
        RefuseAbsent(t, "Contains");
        const auto it = dictionary.find(t);
        return it != dictionary.end() && it->second == &FillObject;
    }

    /// False, with no change, when `t` is already an element; otherwise stores it and returns true.
    bool Add(const T& t) {
        if (Contains(t)) return false;
        dictionary.insert_or_assign(t, &FillObject);
        return true;
    }

    /// Removes every element.
    void Clear() { dictionary.clear(); }

    /// The live key collection (see KeyCollection).
    KeyCollection Values() const { return KeyCollection(dictionary); }

  private:
    static void RefuseAbsent(const T& t, const char* op) {
        if (detail::IsAbsent(t)) {
            throw UtilsError(std::string("HashSet::") + op + ": the element is absent (null)");
        }
    }

    Dictionary dictionary;
};

/// The keys of a set's dictionary, read through at each use (a hand-written keys view: clang 14
/// cannot compile libstdc++ 12's std::views::keys).
template <typename T, typename Hash, typename KeyEqual>
class HashSet<T, Hash, KeyEqual>::KeyCollection {
  public:
    class Iterator {
      public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = const T*;
        using reference = const T&;

        Iterator() = default;
        reference operator*() const { return at->first; }
        pointer operator->() const { return &at->first; }
        Iterator& operator++() {
            ++at;
            return *this;
        }
        Iterator operator++(int) {
            Iterator before = *this;
            ++at;
            return before;
        }
        friend bool operator==(const Iterator& a, const Iterator& b) { return a.at == b.at; }

      private:
        friend class KeyCollection;
        explicit Iterator(typename Dictionary::const_iterator it) : at(it) {}
        typename Dictionary::const_iterator at;
    };

    explicit KeyCollection(const Dictionary& d) : dictionary(&d) {}
    Iterator begin() const { return Iterator(dictionary->begin()); }
    Iterator end() const { return Iterator(dictionary->end()); }
    size_t size() const { return dictionary->size(); }
    bool empty() const { return dictionary->empty(); }

  private:
    const Dictionary* dictionary;
};

}  // namespace g::utils
