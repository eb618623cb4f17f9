/*
 * Turns a field value into a shared asset. An inline object goes straight to the kind's reader
 * with the caller's context, while a text is looked up in a process-wide cache and, on a miss,
 * located, read, parsed and handed to the same reader under a FileContext. Failures of these
 * stages are caught and passed on through the caller's ctx.Fail with the kind in front, and the
 * steps after each one count on Fail not returning.
 */
#include "engine/AssetFile.h"

#include <map>
#include <utility>
#include <vector>

#include "engine/Error.h"
#include "engine/JsonRead.h"
#include "engine/OutsideText.h"
#include "engine/Resources.h"

namespace qv {
namespace {

// The kind is part of the key because the stored pointer is untyped: one path read as two kinds
// gives two separate assets.
std::map<std::pair<std::string, std::string>, std::shared_ptr<const void>>& Cache() {
    static std::map<std::pair<std::string, std::string>, std::shared_ptr<const void>> cache;
    return cache;
}

// The same limit as the scenes and templates that name these files.
constexpr std::uintmax_t kMaxAssetFileBytes = std::uintmax_t{64} << 20;

// Carries a failure from FileContext::Fail up to LoadInlineOrFile; where is empty when the fault
// lies at the root object.
struct FileFailure {
    std::string where;
    std::string cause;
};

// Reads one asset file. Its errors are reported against the file itself, then handed to the
// level's context, so a designer sees both the scene field and the line of the clip file.
class FileContext final : public LoadContext {
  public:
    explicit FileContext(const char* kind) : kind_(kind) {}
    SceneObject* ResolveObject(const JsonValue&) override { Refuse(); }
    Component* ResolveComponent(const JsonValue&, const char*, bool (*)(const Component*)) override {
        Refuse();
    }
    TemplateRef ResolveTemplate(const JsonValue&) override { Refuse(); }
    std::shared_ptr<const void> ResolveAsset(const std::string&, const JsonValue&) override { Refuse(); }
    // Segments are joined with no separator, so each brings its own: ".keys", "[2]" and ".time"
    // give "keys[2].time" once the leading dot is dropped.
    [[noreturn]] void Fail(const std::string& cause) override {
        std::string where;
        for (const auto& s : path_) where += s;
        if (!where.empty() && where.front() == '.') where.erase(0, 1);
        throw FileFailure{where, cause};
    }
    // Both parts go into one entry, so a single PopPath undoes a single PushPath.
    void PushPath(std::string_view segment, std::string_view more) override {
        path_.emplace_back(segment).append(more);
    }
    void PopPath() override { path_.pop_back(); }

  private:
    [[noreturn]] void Refuse() { Fail(std::string("a ") + kind_ + " file holds no references"); }
    const char* kind_;
    std::vector<std::string> path_;
};

}  // namespace

std::shared_ptr<const void> LoadInlineOrFile(const char* kind, const JsonValue& value, LoadContext& ctx,
                                             ReadAsset read) {
    if (value.IsObject()) return read(value, ctx);
    if (!value.IsText()) detail::FailType(ctx, "a resource path or an inline object", value);

    const std::string path(value.Text());
    auto key = std::make_pair(std::string(kind), path);
    // A hit returns before the disk is touched, so an edited file is seen only after
    // ClearAssetFileCache.
    if (auto it = Cache().find(key); it != Cache().end()) return it->second;

    std::filesystem::path file;
    try {
        file = Resources::Locate(path, ".json");
    } catch (const Error& e) {
        ctx.Fail(std::string(kind) + " " + e.what());
    }
    // Read under the level data's limits: size checked before reading, nesting bounded.
    std::shared_ptr<const JsonDocument> doc;
    std::string text;
    try {
        text = ReadWholeFile(file, kMaxAssetFileBytes, "an asset file");
    } catch (const Error& e) {
        ctx.Fail(std::string(kind) + " file unreadable: " + e.what());
    }
    try {
        doc = ParseJsonDocument(std::move(text), file.string());
    } catch (const Error& e) {
        std::string why = e.what();  // "FILE: invalid JSON at line L, column C: cause"
        // The file is named again below, so its prefix is cut here; the 2 covers the colon and the
        // space.
        if (why.rfind(file.string() + ": ", 0) == 0) why.erase(0, file.string().size() + 2);
        ctx.Fail(std::string(kind) + " file " + file.string() + " is not valid JSON (" + why + ")");
    }
    if (!doc->Root().IsObject())
        ctx.Fail(std::string(kind) + " file " + file.string() + " must hold one object");

    std::shared_ptr<const void> asset;
    try {
        FileContext fileCtx(kind);
        asset = read(doc->Root(), fileCtx);
    } catch (const FileFailure& f) {
        ctx.Fail(std::string(kind) + " file " + file.string() + (f.where.empty() ? "" : " at " + f.where) +
                 ": " + f.cause);
    }
    // Reached only when the read succeeded, so a failed file is tried again on the next request.
    Cache().emplace(std::move(key), asset);
    return asset;
}

void ClearAssetFileCache() {
    // Assets already handed out live on through their own shared pointers.
    Cache().clear();
}

}  // namespace qv
