#include "engine/AssetFile.h"

#include <map>
#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

#include "engine/Error.h"
#include "engine/JsonRead.h"
#include "engine/OutsideText.h"
#include "engine/Resources.h"

namespace qv {
namespace {

std::map<std::pair<std::string, std::string>, std::shared_ptr<const void>>& Cache() {
    static std::map<std::pair<std::string, std::string>, std::shared_ptr<const void>> cache;
    return cache;
}

// The same limit as the scenes and templates that name these files.
constexpr std::uintmax_t kMaxAssetFileBytes = std::uintmax_t{64} << 20;

struct FileFailure {
    std::string where;
    std::string cause;
};

// Reads one asset file. Its errors are reported against the file itself, then handed to the
// level's context, so a designer sees both the scene field and the line of the clip file.
class FileContext final : public LoadContext {
  public:
    explicit FileContext(const char* kind) : kind_(kind) {}
    SceneObject* ResolveObject(const nlohmann::json&) override { Refuse(); }
    Component* ResolveComponent(const nlohmann::json&, const char*, bool (*)(const Component*)) override {
        Refuse();
    }
    TemplateRef ResolveTemplate(const nlohmann::json&) override { Refuse(); }
    std::shared_ptr<const void> ResolveAsset(const std::string&, const nlohmann::json&) override { Refuse(); }
    [[noreturn]] void Fail(const std::string& cause) override {
        std::string where;
        for (const auto& s : path_) where += s;
        if (!where.empty() && where.front() == '.') where.erase(0, 1);
        throw FileFailure{where, cause};
    }
    void PushPath(const std::string& segment) override { path_.push_back(segment); }
    void PopPath() override { path_.pop_back(); }

  private:
    [[noreturn]] void Refuse() { Fail(std::string("a ") + kind_ + " file holds no references"); }
    const char* kind_;
    std::vector<std::string> path_;
};

}  // namespace

std::shared_ptr<const void> LoadInlineOrFile(const char* kind, const nlohmann::json& value, LoadContext& ctx,
                                             ReadAsset read) {
    if (value.is_object()) return read(value, ctx);
    if (!value.is_string()) detail::FailType(ctx, "a resource path or an inline object", value);

    const std::string path = value.get<std::string>();
    auto key = std::make_pair(std::string(kind), path);
    if (auto it = Cache().find(key); it != Cache().end()) return it->second;

    std::filesystem::path file;
    try {
        file = Resources::Locate(path, ".json");
    } catch (const Error& e) {
        ctx.Fail(std::string(kind) + " " + e.what());
    }
    // Read under the level data's limits: size checked before reading, nesting bounded.
    nlohmann::json doc;
    std::string text;
    try {
        text = ReadWholeFile(file, kMaxAssetFileBytes, "an asset file");
    } catch (const Error& e) {
        ctx.Fail(std::string(kind) + " file unreadable: " + e.what());
    }
    try {
        doc = ParseJson(text, file.string());
    } catch (const Error& e) {
        std::string why = e.what();  // "FILE: invalid JSON at line L, column C: cause"
        if (why.rfind(file.string() + ": ", 0) == 0) why.erase(0, file.string().size() + 2);
        ctx.Fail(std::string(kind) + " file " + file.string() + " is not valid JSON (" + why + ")");
    }
    if (!doc.is_object()) ctx.Fail(std::string(kind) + " file " + file.string() + " must hold one object");

    std::shared_ptr<const void> asset;
    try {
        FileContext fileCtx(kind);
        asset = read(doc, fileCtx);
    } catch (const FileFailure& f) {
        ctx.Fail(std::string(kind) + " file " + file.string() + (f.where.empty() ? "" : " at " + f.where) +
                 ": " + f.cause);
    }
    Cache().emplace(std::move(key), asset);
    return asset;
}

void ClearAssetFileCache() {
    Cache().clear();
}

}  // namespace qv
