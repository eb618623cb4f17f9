#include "engine/level/LoadError.h"

#include "engine/JsonRead.h"
#include "engine/OutsideText.h"

namespace qv {

void ThrowLoadError(const std::string& file, const std::string& path, const std::string& cause) {
    // Keys, names and values quoted from the file may hold control bytes: the line stays printable.
    throw LoadError(Printable(file + ": " + (path.empty() ? "" : path + ": ") + cause));
}

std::string JoinPath(const std::string& base, const std::string& member) {
    if (base.empty()) return member;
    if (member.empty() || member.front() == '[') return base + member;
    return base + "." + member;
}

std::shared_ptr<const JsonDocument> ReadJsonFile(const std::filesystem::path& file, std::string_view what) {
    try {
        return ParseJsonDocument(ReadWholeFile(file, kMaxLevelFileBytes, what), file.string());
    } catch (const LoadError&) {
        throw;
    } catch (const Error& e) {
        throw LoadError(e.what());
    }
}

}  // namespace qv
