#pragma once
/// Level data as read: one document's values in one arena, texts as views into the file's own
/// bytes (copied only when they hold escapes), an object's members sorted by key with the last
/// of a repeated key kept (the order and rule nlohmann's map gives, so fields fill in the same
/// order). A scene of thousands of values costs a few allocations instead of one per value.
///
///   std::shared_ptr<const JsonDocument> doc = ParseJsonDocument(text, "scene.json");
///   if (const JsonValue* objects = doc->Root().Find("objects")) ...
#include <cstddef>
#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

struct JsonMember;

/// One value of a JsonDocument; it lives as long as the document.
class JsonValue {
  public:
    /// The kinds nlohmann's parser gives: a plain whole number is unsigned, one with a minus is
    /// signed, anything with a point or an exponent (or too large) is a float.
    enum class Kind : std::uint8_t { Null, Bool, Unsigned, Signed, Float, Text, Array, Object };

    JsonValue() : unsigned_(0) {}
    static JsonValue MakeBool(bool b) {
        JsonValue v(Kind::Bool, 0);
        v.bool_ = b;
        return v;
    }
    static JsonValue MakeUnsigned(std::uint64_t u) {
        JsonValue v(Kind::Unsigned, 0);
        v.unsigned_ = u;
        return v;
    }
    static JsonValue MakeSigned(std::int64_t i) {
        JsonValue v(Kind::Signed, 0);
        v.signed_ = i;
        return v;
    }
    static JsonValue MakeFloat(double d) {
        JsonValue v(Kind::Float, 0);
        v.float_ = d;
        return v;
    }
    static JsonValue MakeText(std::string_view text) {
        JsonValue v(Kind::Text, text.size());
        v.text_ = text.data();
        return v;
    }
    static JsonValue MakeArray(const JsonValue* items, std::size_t count) {
        JsonValue v(Kind::Array, count);
        v.items_ = items;
        return v;
    }
    static JsonValue MakeObject(const JsonMember* members, std::size_t count) {
        JsonValue v(Kind::Object, count);
        v.members_ = members;
        return v;
    }

    Kind GetKind() const { return kind_; }
    bool IsNull() const { return kind_ == Kind::Null; }
    bool IsBool() const { return kind_ == Kind::Bool; }
    bool IsNumber() const { return kind_ == Kind::Unsigned || kind_ == Kind::Signed || kind_ == Kind::Float; }
    /// Unsigned or signed: a whole number as written, not a float.
    bool IsInteger() const { return kind_ == Kind::Unsigned || kind_ == Kind::Signed; }
    bool IsUnsigned() const { return kind_ == Kind::Unsigned; }
    bool IsFloat() const { return kind_ == Kind::Float; }
    bool IsText() const { return kind_ == Kind::Text; }
    bool IsArray() const { return kind_ == Kind::Array; }
    bool IsObject() const { return kind_ == Kind::Object; }

    bool Bool() const { return bool_; }
    /// A number as a double, a signed or an unsigned whole number, converted as nlohmann's
    /// get<T>() converts between its number kinds (a float truncates toward zero).
    double Double() const;
    std::int64_t Signed() const;
    std::uint64_t Unsigned() const;
    std::string_view Text() const { return {text_, size_}; }

    /// Items of an array, members of an object; 0 for any other value.
    std::size_t Size() const { return kind_ == Kind::Array || kind_ == Kind::Object ? size_ : 0; }
    /// Item `i` of an array (i < Size()).
    const JsonValue& operator[](std::size_t i) const { return items_[i]; }
    std::span<const JsonValue> Items() const;
    /// An object's members in key order; empty for any other value.
    std::span<const JsonMember> Members() const;
    /// The member `key` of an object, nullptr when absent or not an object.
    const JsonValue* Find(std::string_view key) const;
    bool Contains(std::string_view key) const { return Find(key) != nullptr; }

  private:
    JsonValue(Kind kind, std::size_t size)
        : kind_(kind), size_(static_cast<std::uint32_t>(size)), unsigned_(0) {}

    Kind kind_ = Kind::Null;
    std::uint32_t size_ = 0;
    union {
        bool bool_;
        std::uint64_t unsigned_;
        std::int64_t signed_;
        double float_;
        const char* text_;
        const JsonValue* items_;
        const JsonMember* members_;
    };
};

struct JsonMember {
    std::string_view key;
    JsonValue value;
};

/// The owner of a tree of JsonValues: the text they view and the arena they live in. Made and
/// held through a shared_ptr, since its values point into it and it never moves.
class JsonDocument {
  public:
    JsonDocument() = default;
    JsonDocument(const JsonDocument&) = delete;
    JsonDocument& operator=(const JsonDocument&) = delete;

    const JsonValue& Root() const { return root_; }
    void SetRoot(JsonValue root) { root_ = root; }

    /// The text kept for the values to view.
    std::string_view Text() const { return text_; }
    /// Keeps `text` for the values to view; returns the kept copy (stable for the document's life).
    std::string_view KeepText(std::string text);
    /// Room for `count` values or members, or `bytes` of text, that live as long as the document.
    JsonValue* Values(std::size_t count);
    JsonMember* Members(std::size_t count);
    std::string_view CopyText(std::string_view text);

    /// A document holding a copy of `value` (an inline template kept past its scene).
    static std::shared_ptr<const JsonDocument> Copy(const JsonValue& value);
    /// A document holding `value` of the library's tree (its other parser's result, tests).
    static std::shared_ptr<const JsonDocument> FromLibrary(const nlohmann::json& value);

  private:
    void* Take(std::size_t bytes, std::size_t align);

    std::string text_;
    std::vector<std::unique_ptr<std::byte[]>> blocks_;
    std::byte* at_ = nullptr;
    std::size_t left_ = 0;
    std::size_t nextBlock_ = 4096;
    JsonValue root_;
};

/// `value` as the library's tree (for dumps and for the tests' comparisons).
nlohmann::json ToLibraryJson(const JsonValue& value);

}  // namespace qv
