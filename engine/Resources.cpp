/*
 * Turns a resource path into a file by trying the asset roots in order and taking the first match.
 * Locate checks the text of the path, searches, then has the match resolved through symbolic links
 * before returning it; LoadBytes builds on Locate. The roots are one process-wide list without a
 * lock, so SetRoots must not run beside lookups.
 */
#include "engine/Resources.h"

#include "engine/Error.h"
#include "engine/OutsideText.h"

namespace qv {
namespace fs = std::filesystem;
namespace {
std::vector<fs::path>& RootList() {
    static std::vector<fs::path> roots;
    return roots;
}

// Compares whole path components, so `/data/assets2` is not within `/data/assets`, though a string
// prefix test would accept it.
bool IsWithin(const fs::path& file, const fs::path& root) {
    auto f = file.begin();
    for (auto r = root.begin(); r != root.end(); ++r, ++f) {
        if (r->empty()) continue;  // a trailing separator
        if (f == file.end() || *f != *r) return false;
    }
    return true;
}

bool IsFile(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}
}  // namespace

void Resources::SetRoots(std::vector<fs::path> roots) {
    RootList() = std::move(roots);
}
const std::vector<fs::path>& Resources::Roots() {
    return RootList();
}

void Resources::CheckPath(const std::string& path) {
    const bool bad = path.empty() || path.front() == '/' || path.find("..") != std::string::npos ||
                     path.find('\0') != std::string::npos;
    if (bad) throw Error("Resource not found: " + path + " (a resource path is relative, without '..')");
}

void Resources::RefuseOutsideRoots(const fs::path& file, const std::string& shown) {
    std::error_code ec;
    const fs::path real = fs::canonical(file, ec);
    if (!ec) {
        for (const fs::path& root : RootList()) {
            std::error_code rootEc;
            // The root is resolved too: one reached through a link would otherwise never match the
            // resolved file.
            const fs::path realRoot = fs::canonical(root, rootEc);
            if (!rootEc && IsWithin(real, realRoot)) return;
        }
    }
    throw Error("Resource refused: " + shown + " leads outside the assets folders");
}

fs::path Resources::Locate(const std::string& path, const std::string& extension) {
    CheckPath(path);
    for (const fs::path& root : RootList()) {
        fs::path base = root / "resources" / path;
        fs::path found;
        if (!extension.empty()) {
            found = base;
            // `+=` extends the last component, where `/` would start a new one.
            found += extension;
            if (!IsFile(found)) continue;
        } else {
            std::error_code ec;
            const fs::path dir = base.parent_path();
            if (!fs::is_directory(dir, ec)) continue;
            const std::string stem = base.filename().string();
            for (const auto& entry : fs::directory_iterator(dir, ec)) {
                if (!IsFile(entry.path())) continue;
                // Directory order is unspecified, so the smallest path wins: of `a.png` and
                // `a.txt`, `a.png` is taken. Only the last extension is dropped, so `a.b.txt`
                // answers to `a.b`.
                if (entry.path().stem().string() == stem && (found.empty() || entry.path() < found)) {
                    found = entry.path();
                }
            }
            if (found.empty()) continue;
        }
        // A match that leads outside throws here; later roots are not tried.
        RefuseOutsideRoots(found, path);
        return found;
    }
    throw Error("Resource not found: " + path);
}

std::vector<uint8_t> Resources::LoadBytes(const std::string& path) {
    const fs::path file = Locate(path);
    std::string bytes;
    try {
        bytes = ReadWholeFile(file, kMaxBytes, "a resource");
    } catch (const Error& e) {
        throw Error("Resource unreadable: " + path + " (" + e.what() + ")");
    }
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

}  // namespace qv
