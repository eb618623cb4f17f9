#pragma once
// Running the game's program in-process from a test: a fresh folder per test case and the
// program's standard output and error kept for the assertions.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/Program.h"
#include "tests/support/TempFolder.h"

namespace qv::test {

class ProgramHarness : public ::testing::Test {
  protected:
    /// Runs the program with `args` (without the program's name); returns its exit code.
    int Run(std::vector<std::string> args) {
        args.insert(args.begin(), "quorvel");
        std::vector<const char*> argv;
        for (const auto& a : args) argv.push_back(a.c_str());
        out_.str("");
        err_.str("");
        return RunProgram(static_cast<int>(argv.size()), argv.data(), out_, err_);
    }
    /// The last line the program wrote to its standard output.
    std::string LastLine() const {
        std::string text = out_.str();
        if (!text.empty() && text.back() == '\n') text.pop_back();
        return text.substr(text.rfind('\n') == std::string::npos ? 0 : text.rfind('\n') + 1);
    }
    /// Writes `text` to the file `name` in the test's folder; returns its path.
    std::string Write(const std::string& name, const std::string& text) const {
        std::ofstream(dir_ / name, std::ios::binary) << text;
        return (dir_ / name).string();
    }
    static std::string Read(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    /// The data folder of the program's runs in this test.
    std::string DataDir() const { return (dir_ / "data").string(); }

    TempFolder folder_;
    std::filesystem::path dir_ = folder_.Path();
    std::ostringstream out_, err_;
};

}  // namespace qv::test
