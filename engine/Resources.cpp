#include "engine/Resources.h"

#include <fstream>
#include <iterator>

#include "engine/Error.h"

namespace qv {
namespace {
std::vector<std::filesystem::path>& RootList() {
    static std::vector<std::filesystem::path> roots;
    return roots;
}
}  // namespace

void Resources::SetRoots(std::vector<std::filesystem::path> roots) {
    RootList() = std::move(roots);
}
const std::vector<std::filesystem::path>& Resources::Roots() {
    return RootList();
}

std::filesystem::path Resources::Locate(const std::string& path, const std::string& extension) {
    namespace fs = std::filesystem;
    if (path.empty() || path.find("..") != std::string::npos || path.front() == '/') {
        throw Error("Resource not found: " + path + " (a resource path is relative, without '..')");
    }
    for (const fs::path& root : RootList()) {
        fs::path base = root / "resources" / path;
        if (!extension.empty()) {
            fs::path file = base;
            file += extension;
            if (fs::is_regular_file(file)) return file;
            continue;
        }
        std::error_code ec;
        fs::path dir = base.parent_path();
        if (!fs::is_directory(dir, ec)) continue;
        const std::string stem = base.filename().string();
        fs::path best;
        for (const auto& entry : fs::directory_iterator(dir, ec)) {
            if (!entry.is_regular_file()) continue;
            if (entry.path().stem().string() == stem && (best.empty() || entry.path() < best)) {
                best = entry.path();
            }
        }
        if (!best.empty()) return best;
    }
    throw Error("Resource not found: " + path);
}

std::vector<uint8_t> Resources::LoadBytes(const std::string& path) {
    const std::filesystem::path file = Locate(path);
    std::ifstream in(file, std::ios::binary);
    if (!in) throw Error("Resource unreadable: " + path + " (" + file.string() + ")");
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace qv
