/*
 * Makes a uniquely named folder for a test and, at the end, removes it with its content or keeps
 * it for inspection. The name joins the running case and the label, each reduced to plain
 * characters, and mkdtemp makes it unique.
 */
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace qv::test {
namespace {

// Parameterised cases are named "Prefix/Suite" and "Case/3": keep names one path component.
std::string FileNamePart(std::string_view name) {
    std::string part(name);
    for (char& c : part) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '_' || c == '.';
        if (!plain) c = '_';
    }
    return part;
}

// Suite "P/S", case "C/3" and label "db" give quorvel-P_S-C_3-db-XXXXXX; outside a case and
// without a label it is quorvel-XXXXXX.
std::string FolderName(std::string_view label) {
    std::string name = "quorvel";
    if (const auto* info = ::testing::UnitTest::GetInstance()->current_test_info()) {
        name += "-" + FileNamePart(info->test_suite_name()) + "-" + FileNamePart(info->name());
    }
    if (!label.empty()) name += "-" + FileNamePart(label);
    return name + "-XXXXXX";
}

}  // namespace

TempFolder::TempFolder(std::string_view label) {
    std::string pattern = (std::filesystem::temp_directory_path() / FolderName(label)).string();
    // mkdtemp needs the trailing six X and overwrites them in place, so `pattern` holds the real
    // path afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::system_error(errno, std::generic_category(), "cannot make a folder like " + pattern);
    }
    path_ = pattern;
}

TempFolder::~TempFolder() {
    // A failure counts only while a case is running; outside one, only the environment variable
    // keeps the folder.
    const bool failed =
        ::testing::UnitTest::GetInstance()->current_test_info() != nullptr && ::testing::Test::HasFailure();
    if (failed || std::getenv("QUORVEL_KEEP_TEMP") != nullptr) {
        std::fprintf(stderr, "kept the test's folder %s\n", path_.c_str());
        return;
    }
    // The error code overload reports a failed removal without throwing, which in a destructor
    // would end the test program.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path TempFolder::Write(const std::filesystem::path& relative, std::string_view bytes) const {
    const auto file = path_ / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + file.string());
    return file;
}

std::string TempFolder::Read(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace qv::test
