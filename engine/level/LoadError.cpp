#include "engine/level/LoadError.h"

#include <fstream>
#include <sstream>

namespace qv {

void ThrowLoadError(const std::string& file, const std::string& path, const std::string& cause) {
    throw LoadError(file + ": " + (path.empty() ? "" : path + ": ") + cause);
}

std::string JoinPath(const std::string& base, const std::string& member) {
    if (base.empty()) return member;
    if (member.empty() || member.front() == '[') return base + member;
    return base + "." + member;
}

nlohmann::json ReadJsonFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) ThrowLoadError(file.string(), "", "cannot be read");
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string text = buffer.str();
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        // Count lines ourselves: the library's message format differs between its versions.
        size_t line = 1, column = 1;
        const size_t end = e.byte == 0 ? 0 : std::min<size_t>(e.byte - 1, text.size());
        for (size_t i = 0; i < end; ++i) {
            if (text[i] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        std::string why = e.what();
        if (auto colon = why.rfind(": "); colon != std::string::npos) why = why.substr(colon + 2);
        ThrowLoadError(file.string(), "",
                       "invalid JSON at line " + std::to_string(line) + ", column " + std::to_string(column) +
                           ": " + why);
    }
}

}  // namespace qv
