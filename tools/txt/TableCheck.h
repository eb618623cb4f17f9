#pragma once
/// Consistency check of a folder of localisation table sources (loc_*.tsv): every language has
/// the same ids, no id appears twice, each id's placeholders agree across languages, every row
/// has an id and a text, and the files are LF-only UTF-8.
#include <filesystem>
#include <string>
#include <vector>

namespace quorvel_txt {

struct CheckResult {
    std::vector<std::string> problems;  ///< one line each: "FILE:LINE: cause" or "FILE: cause"
    int tables = 0;                     ///< tables read
    int ids = 0;                        ///< distinct ids over all tables
};

/// Checks the tables in `dir`. Throws `qv::Error` when `dir` is not a readable folder.
CheckResult CheckTables(const std::filesystem::path& dir);

}  // namespace quorvel_txt
