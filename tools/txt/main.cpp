// quorvel-txt: the developer tool for the game's localisation text tables.
//   pack IN.tsv OUT.xtxt [--mask K0 K1]   TSV source -> masked gzip table
//   unpack IN.xtxt                        table -> its TSV text on stdout, byte for byte
//   check DIR                             consistency of the loc_*.tsv sources in DIR
// Exit codes: 0 ok, 1 problems found or a file error, 2 bad usage.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "engine/Error.h"
#include "engine/OutsideText.h"
#include "localisation/GTXTCodec.h"
#include "tools/txt/TableCheck.h"

namespace {

namespace fs = std::filesystem;
using g::txt::GTXTCodec;

// Default mask bytes: one below and one above 0x80, so both masking paths are used by every
// shipped table.
constexpr uint8_t kDefaultK0 = 0x5A;
constexpr uint8_t kDefaultK1 = 0xA7;

constexpr int kExitOk = 0;
constexpr int kExitProblems = 1;
constexpr int kExitUsage = 2;

struct UsageError {
    std::string message;
};

uint8_t ParseMaskByte(const std::string& text) {
    std::size_t used = 0;
    unsigned long value = 0;
    try {
        value = std::stoul(text, &used, 0);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used != text.size() || text.empty() || text[0] == '-' || value > 0xFF) {
        throw UsageError{"--mask: \"" + text + "\" is not a byte (0..255, decimal or 0x hex)"};
    }
    return static_cast<uint8_t>(value);
}

int Pack(const std::string& in, const std::string& out, const std::vector<std::string>& mask) {
    uint8_t k0 = kDefaultK0, k1 = kDefaultK1;
    if (!mask.empty()) {
        k0 = ParseMaskByte(mask.at(0));
        k1 = ParseMaskByte(mask.at(1));
    }
    const std::vector<uint8_t> source = GTXTCodec::ReadFile(in);
    const std::vector<uint8_t> table = GTXTCodec::Pack(source, k0, k1);
    // The game must read back exactly what was packed; refuse to write anything else.
    if (GTXTCodec::Unpack(table, out) != source) {
        throw qv::Error("Text table " + out + ": packed table does not read back as its source");
    }
    const fs::path outPath(out);
    if (outPath.has_parent_path()) fs::create_directories(outPath.parent_path());
    GTXTCodec::WriteFile(outPath, table);
    return kExitOk;
}

int Unpack(const std::string& in) {
    const std::vector<uint8_t> table = GTXTCodec::ReadFile(in);
    const std::vector<uint8_t> text = GTXTCodec::Unpack(table, in);
    if (!text.empty() && std::fwrite(text.data(), 1, text.size(), stdout) != text.size()) {
        throw qv::Error("stdout: write error");
    }
    if (std::fflush(stdout) != 0) throw qv::Error("stdout: write error");
    return kExitOk;
}

int Check(const std::string& dir) {
    const quorvel_txt::CheckResult result = quorvel_txt::CheckTables(dir);
    // Problems quote ids and texts of the tables: their control bytes must not reach the terminal.
    for (const std::string& problem : result.problems) std::cout << qv::Printable(problem) << '\n';
    if (!result.problems.empty()) {
        std::cout << result.problems.size() << " problem(s) found\n";
        return kExitProblems;
    }
    std::cout << "OK: " << result.tables << " table(s), " << result.ids << " id(s)\n";
    return kExitOk;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"quorvel-txt: packs, unpacks and checks the game's localisation text tables"};
    app.require_subcommand(1);

    std::string packIn, packOut;
    std::vector<std::string> mask;
    CLI::App* pack = app.add_subcommand("pack", "Pack a UTF-8 TSV source into a masked gzip table");
    pack->add_option("IN", packIn, "source table (.tsv)")->required();
    pack->add_option("OUT", packOut, "packed table (.xtxt)")->required();
    pack->add_option("--mask", mask, "the two mask bytes K0 K1 (0..255; default 0x5A 0xA7)")->expected(2);

    std::string unpackIn;
    CLI::App* unpack = app.add_subcommand("unpack", "Print a packed table's TSV text to stdout");
    unpack->add_option("IN", unpackIn, "packed table (.xtxt)")->required();

    std::string checkDir;
    CLI::App* check =
        app.add_subcommand("check",
                           "Check the loc_*.tsv sources of a folder: same ids in every language, no "
                           "duplicates, matching placeholders, an id and a text on every row");
    check->add_option("DIR", checkDir, "folder of loc_*.tsv files")->required();

    try {
        app.parse(argc, argv);
    } catch (const CLI::Success& e) {
        return app.exit(e);  // --help
    } catch (const CLI::ParseError& e) {
        app.exit(e);
        return kExitUsage;
    }

    try {
        if (*pack) return Pack(packIn, packOut, mask);
        if (*unpack) return Unpack(unpackIn);
        if (*check) return Check(checkDir);
    } catch (const UsageError& e) {
        std::cerr << "quorvel-txt: " << qv::Printable(e.message) << '\n';
        return kExitUsage;
    } catch (const std::exception& e) {
        std::cerr << "quorvel-txt: " << qv::Printable(e.what()) << '\n';
        return kExitProblems;
    }
    return kExitUsage;
}
