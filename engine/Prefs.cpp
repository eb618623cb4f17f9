#include "engine/Prefs.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "engine/PrefsStore.h"

namespace qv {
namespace fs = std::filesystem;

namespace {

const char* const kKindNames[] = {"int", "float", "text"};

void AppendEscaped(std::string& out, std::string_view text) {
    for (char c : text) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += c;
        }
    }
}

}  // namespace

// ---- Opening and closing

Prefs::Prefs() = default;
Prefs::~Prefs() = default;

Prefs& Prefs::Get() {
    static Prefs instance;
    return instance;
}

void Prefs::OpenFile(const fs::path& file) {
    Prefs& prefs = Get();
    std::lock_guard lock(prefs.mutex_);
    // Close the old connection first so that reopening the same file sees one writer; it saves
    // what it still owes from the old mirror as it closes.
    prefs.store_.reset();
    // A new table, not a cleared one: a cleared table keeps its buckets, and a lookup among the
    // game's few keys then walks them in a slower order.
    prefs.mirror_ = PrefsMirror();
    prefs.store_ = PrefsStore::Open(file, prefs.mirror_);
}

void Prefs::OpenMemory() {
    Prefs& prefs = Get();
    std::lock_guard lock(prefs.mutex_);
    prefs.store_.reset();
    prefs.mirror_ = PrefsMirror();
}

void Prefs::Close() {
    OpenMemory();  // the file store saves what it still owes as it closes
}

// ---- Reading and writing

const Prefs::Entry* Prefs::Find(const std::string& key) const {
    auto it = mirror_.find(key);
    return it == mirror_.end() ? nullptr : &it->second;
}

int Prefs::GetInt(const std::string& key, int def) const {
    std::lock_guard lock(mutex_);
    const Entry* e = Find(key);
    return e && e->kind == Kind::Int ? e->intValue : def;
}

float Prefs::GetFloat(const std::string& key, float def) const {
    std::lock_guard lock(mutex_);
    const Entry* e = Find(key);
    return e && e->kind == Kind::Float ? e->floatValue : def;
}

std::string Prefs::GetString(const std::string& key, const std::string& def) const {
    std::lock_guard lock(mutex_);
    const Entry* e = Find(key);
    return e && e->kind == Kind::Text ? e->textValue : def;
}

void Prefs::Put(const std::string& key, Entry value) {
    auto it = mirror_.find(key);
    if (it == mirror_.end()) {
        it = mirror_.emplace(key, std::move(value)).first;
    } else {
        it->second = std::move(value);
    }
    it->second.key = key;
    if (store_) store_->SaveEntry(key, it->second);
}

void Prefs::SetInt(const std::string& key, int value) {
    Entry e;
    e.kind = Kind::Int;
    e.intValue = value;
    std::lock_guard lock(mutex_);
    Put(key, std::move(e));
}

void Prefs::SetFloat(const std::string& key, float value) {
    Entry e;
    e.kind = Kind::Float;
    e.floatValue = value;
    std::lock_guard lock(mutex_);
    Put(key, std::move(e));
}

void Prefs::SetString(const std::string& key, const std::string& value) {
    Entry e;
    e.kind = Kind::Text;
    e.textValue = value;
    std::lock_guard lock(mutex_);
    Put(key, std::move(e));
}

void Prefs::SetAll(const std::vector<Entry>& entries) {
    std::lock_guard lock(mutex_);
    for (const Entry& e : entries) mirror_.insert_or_assign(e.key, e);
    if (store_) store_->SaveEntries(entries);
}

Prefs::Entry Prefs::IntEntry(std::string key, int value) {
    Entry e;
    e.key = std::move(key);
    e.kind = Kind::Int;
    e.intValue = value;
    return e;
}

Prefs::Entry Prefs::FloatEntry(std::string key, float value) {
    Entry e;
    e.key = std::move(key);
    e.kind = Kind::Float;
    e.floatValue = value;
    return e;
}

Prefs::Entry Prefs::TextEntry(std::string key, std::string value) {
    Entry e;
    e.key = std::move(key);
    e.kind = Kind::Text;
    e.textValue = std::move(value);
    return e;
}

bool Prefs::HasKey(const std::string& key) const {
    std::lock_guard lock(mutex_);
    return Find(key) != nullptr;
}

void Prefs::DeleteKey(const std::string& key) {
    std::lock_guard lock(mutex_);
    const bool had = mirror_.erase(key) > 0;
    if (store_) store_->SaveDelete(key, had);
}

void Prefs::DeleteAll() {
    std::lock_guard lock(mutex_);
    mirror_.clear();
    if (store_) store_->SaveDeleteAll();
}

std::vector<Prefs::Entry> Prefs::All() const {
    std::lock_guard lock(mutex_);
    std::vector<Entry> entries;
    entries.reserve(mirror_.size());
    for (const auto& [key, entry] : mirror_) entries.push_back(entry);
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
    return entries;
}

fs::path Prefs::File() const {
    std::lock_guard lock(mutex_);
    return store_ ? store_->File() : fs::path();
}

// ---- Formatting

const char* Prefs::KindName(Kind kind) {
    return kKindNames[static_cast<int>(kind)];
}

std::string Prefs::FormatFloat(float value) {
    char buf[64];
    const auto result = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, result.ptr);
}

std::string Prefs::FormatEntry(const Entry& entry) {
    std::string line;
    AppendEscaped(line, entry.key);
    line += ' ';
    line += KindName(entry.kind);
    line += ' ';
    switch (entry.kind) {
        case Kind::Int:
            line += std::to_string(entry.intValue);
            break;
        case Kind::Float:
            line += FormatFloat(entry.floatValue);
            break;
        case Kind::Text:
            AppendEscaped(line, entry.textValue);
            break;
    }
    return line;
}

}  // namespace qv
