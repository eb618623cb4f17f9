/*
 * Stores a JSON tree in blocks of memory owned by its document, reads values back out, and
 * converts trees to and from nlohmann's. Values, Members and CopyText all draw from Take, which
 * hands out raw memory from the current block and starts another when it runs out. Nothing is
 * freed before the document goes, so pointers and views into it hold for its whole life. The two
 * copying functions build a tree from the top down in a new document and then set its root. Find
 * relies on the members lying sorted by key, an order the copies keep.
 */
#include "engine/JsonDocument.h"

#include <algorithm>
#include <cstring>
#include <nlohmann/json.hpp>

namespace qv {

double JsonValue::Double() const {
    switch (kind_) {
        case Kind::Unsigned:
            return static_cast<double>(unsigned_);
        case Kind::Signed:
            return static_cast<double>(signed_);
        case Kind::Float:
            return float_;
        default:
            return 0;
    }
}

// An unsigned value above the signed range wraps: 18446744073709551615 reads as -1. Kinds that are
// not numbers give 0, so a caller that must tell them apart checks the kind first.
std::int64_t JsonValue::Signed() const {
    switch (kind_) {
        case Kind::Unsigned:
            return static_cast<std::int64_t>(unsigned_);
        case Kind::Signed:
            return signed_;
        case Kind::Float:
            return static_cast<std::int64_t>(float_);
        default:
            return 0;
    }
}

std::uint64_t JsonValue::Unsigned() const {
    switch (kind_) {
        case Kind::Unsigned:
            return unsigned_;
        case Kind::Signed:
            return static_cast<std::uint64_t>(signed_);
        case Kind::Float:
            return static_cast<std::uint64_t>(float_);
        default:
            return 0;
    }
}

// The kind is checked before the pointer because the union holds an items pointer for arrays only.
std::span<const JsonValue> JsonValue::Items() const {
    if (kind_ != Kind::Array) return {};
    return {items_, size_};
}

std::span<const JsonMember> JsonValue::Members() const {
    if (kind_ != Kind::Object) return {};
    return {members_, size_};
}

const JsonValue* JsonValue::Find(std::string_view key) const {
    if (kind_ != Kind::Object) return nullptr;
    // Sorted: a binary search, but a handful of members is quicker read in a row.
    const JsonMember* first = members_;
    const JsonMember* last = members_ + size_;
    if (size_ > 8) {
        first = std::lower_bound(first, last, key,
                                 [](const JsonMember& m, std::string_view k) { return m.key < k; });
        // The search stops at the first key not less than the one sought, which may be the end or
        // a different key, so both are ruled out before the value is returned.
        return first != last && first->key == key ? &first->value : nullptr;
    }
    // Sizes and first bytes settle most members without a call to compare the rest.
    for (; first != last; ++first) {
        const std::string_view k = first->key;
        // The empty test comes before front(), which is undefined on an empty view; the sizes
        // already match, so both keys are empty then.
        if (k.size() == key.size() && (k.empty() || (k.front() == key.front() && k == key)))
            return &first->value;
    }
    return nullptr;
}

// Returns uninitialized memory that the caller must fill before reading. Blocks are separate
// allocations, so growing the list of them moves no bytes already handed out.
void* JsonDocument::Take(std::size_t bytes, std::size_t align) {
    // Alignments are powers of two: the padding is a mask, not a division.
    std::size_t pad = (0 - reinterpret_cast<std::uintptr_t>(at_)) & (align - 1);
    if (!at_ || pad + bytes > left_) {
        // Padding is at most align - 1, so bytes + align fits the request wherever the block
        // starts, even one larger than the planned size. What was left of the previous block is
        // not used again.
        const std::size_t size = std::max(nextBlock_, bytes + align);
        // Left unfilled: every byte is written before it is read (the browser's library has no
        // make_unique_for_overwrite).
        blocks_.push_back(std::unique_ptr<std::byte[]>(new std::byte[size]));
        at_ = blocks_.back().get();
        left_ = size;
        // Planned sizes double up to 4 MiB: 4096 is followed by 8192.
        nextBlock_ = std::min<std::size_t>(size * 2, std::size_t{1} << 22);
        // The new block has its own address, so the padding is worked out again. For an address
        // ending in 5 and an alignment of 8, (0 - 5) & 7 gives 3.
        pad = (0 - reinterpret_cast<std::uintptr_t>(at_)) & (align - 1);
    }
    std::byte* p = at_ + pad;
    at_ = p + bytes;
    left_ -= pad + bytes;
    return p;
}

// Call this before making any view of the text, since a second call replaces the bytes that
// earlier views point at. A 10000-byte text plans a block of 20000 bytes; a short one keeps the
// 4096 minimum.
std::string_view JsonDocument::KeepText(std::string text) {
    text_ = std::move(text);
    // Room for the values to come in the first block: a value or member per eight bytes of text
    // is more than level data holds, so most documents fill one block.
    nextBlock_ = std::max<std::size_t>(nextBlock_, text_.size() * 2);
    return text_;
}

JsonValue* JsonDocument::Values(std::size_t count) {
    return static_cast<JsonValue*>(Take(count * sizeof(JsonValue), alignof(JsonValue)));
}

JsonMember* JsonDocument::Members(std::size_t count) {
    return static_cast<JsonMember*>(Take(count * sizeof(JsonMember), alignof(JsonMember)));
}

std::string_view JsonDocument::CopyText(std::string_view text) {
    if (text.empty()) return {};
    // Alignment 1 packs texts with no gaps; the next request for values pads itself.
    char* p = static_cast<char*>(Take(text.size(), 1));
    std::memcpy(p, text.data(), text.size());
    return {p, text.size()};
}

namespace {

// Copies a value with everything below it. An array or object reserves its whole run before its
// children are copied, so the run stays contiguous while nested storage lands after it or in
// another block.
JsonValue CopyInto(JsonDocument& doc, const JsonValue& v) {
    switch (v.GetKind()) {
        case JsonValue::Kind::Text:
            return JsonValue::MakeText(doc.CopyText(v.Text()));
        case JsonValue::Kind::Array: {
            JsonValue* items = doc.Values(v.Size());
            for (std::size_t i = 0; i < v.Size(); ++i) new (items + i) JsonValue(CopyInto(doc, v[i]));
            return JsonValue::MakeArray(items, v.Size());
        }
        case JsonValue::Kind::Object: {
            JsonMember* members = doc.Members(v.Size());
            std::size_t i = 0;
            for (const JsonMember& m : v.Members())
                new (members + i++) JsonMember{doc.CopyText(m.key), CopyInto(doc, m.value)};
            return JsonValue::MakeObject(members, v.Size());
        }
        // Null, bool and number values carry their payload inside themselves, so a plain copy
        // refers to nothing in the source document.
        default:
            return v;
    }
}

JsonValue FromLibraryInto(JsonDocument& doc, const nlohmann::json& v) {
    using Type = nlohmann::json::value_t;
    switch (v.type()) {
        case Type::boolean:
            return JsonValue::MakeBool(v.get<bool>());
        case Type::number_unsigned:
            return JsonValue::MakeUnsigned(v.get<std::uint64_t>());
        case Type::number_integer:
            return JsonValue::MakeSigned(v.get<std::int64_t>());
        case Type::number_float:
            return JsonValue::MakeFloat(v.get<double>());
        case Type::string:
            return JsonValue::MakeText(doc.CopyText(v.get_ref<const std::string&>()));
        case Type::array: {
            JsonValue* items = doc.Values(v.size());
            for (std::size_t i = 0; i < v.size(); ++i) new (items + i) JsonValue(FromLibraryInto(doc, v[i]));
            return JsonValue::MakeArray(items, v.size());
        }
        case Type::object: {
            // The library's map already holds its keys in order, each once.
            JsonMember* members = doc.Members(v.size());
            std::size_t i = 0;
            for (auto it = v.begin(); it != v.end(); ++it)
                new (members + i++) JsonMember{doc.CopyText(it.key()), FromLibraryInto(doc, it.value())};
            return JsonValue::MakeObject(members, v.size());
        }
        // Null ends up here, as do the library's binary and discarded values, which all become
        // null.
        default:
            return {};
    }
}

}  // namespace

// The result shares no memory with the source: keys and texts are copied too, so the source
// document may be released afterwards.
std::shared_ptr<const JsonDocument> JsonDocument::Copy(const JsonValue& value) {
    auto doc = std::make_shared<JsonDocument>();
    doc->SetRoot(CopyInto(*doc, value));
    return doc;
}

std::shared_ptr<const JsonDocument> JsonDocument::FromLibrary(const nlohmann::json& value) {
    auto doc = std::make_shared<JsonDocument>();
    doc->SetRoot(FromLibraryInto(*doc, value));
    return doc;
}

nlohmann::json ToLibraryJson(const JsonValue& v) {
    switch (v.GetKind()) {
        case JsonValue::Kind::Null:
            return nullptr;
        case JsonValue::Kind::Bool:
            return v.Bool();
        case JsonValue::Kind::Unsigned:
            // The cast picks the library's number kind, so an unsigned 5 stays unsigned and
            // compares by kind as it was read.
            return static_cast<nlohmann::json::number_unsigned_t>(v.Unsigned());
        case JsonValue::Kind::Signed:
            return static_cast<nlohmann::json::number_integer_t>(v.Signed());
        case JsonValue::Kind::Float:
            return v.Double();
        case JsonValue::Kind::Text:
            return std::string(v.Text());
        case JsonValue::Kind::Array: {
            // Starting from an explicit array keeps an empty one as [] where a default value would
            // be null; objects do the same below.
            nlohmann::json out = nlohmann::json::array();
            for (const JsonValue& item : v.Items()) out.push_back(ToLibraryJson(item));
            return out;
        }
        case JsonValue::Kind::Object: {
            nlohmann::json out = nlohmann::json::object();
            for (const JsonMember& m : v.Members()) out[std::string(m.key)] = ToLibraryJson(m.value);
            return out;
        }
    }
    return nullptr;
}

}  // namespace qv
