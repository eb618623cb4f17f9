/*
 * Checks the translation tables of a folder one by one and then against each other. CheckTables
 * picks and sorts the files, ReadTable parses each one and appends what it finds to the shared
 * list of problems, and the tables are then compared id by id. The reference for an id is the
 * first table, in sorted order, that has it. A folder that cannot be listed throws, while faults
 * in rows become messages, so one run can show many of them.
 */
#include "tools/txt/TableCheck.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>

#include "engine/Error.h"
#include "localisation/CompositeFormat.h"
#include "localisation/GTXTCodec.h"
#include "localisation/GTXTStorage.h"

namespace quorvel_txt {
namespace {

namespace fs = std::filesystem;
using g::txt::GTXT;

// A row keeping every field, so rows the game would reject can still be reported.
class TsvRow : public GTXT {
  public:
    // Owned copies: the parser hands over views into the file's bytes, which ReadTable frees when
    // it returns.
    std::vector<std::string> fields;
    std::unique_ptr<GTXT> Clone() const override { return std::make_unique<TsvRow>(*this); }
};

struct Entry {
    int line = 0;
    std::optional<std::vector<int>> placeholders;  // absent when the text does not parse
};

struct Table {
    std::string file;                  // file name, for messages
    std::map<std::string, Entry> ids;  // first occurrence of each id
    // Needed beside the map, which sorts by id and so loses the file's order. Both are filled
    // together, so every id here is also in ids.
    std::vector<std::string> order;    // ids in file order
};

std::string Quote(const std::string& s) {
    return "\"" + s + "\"";
}

// Indices 0 and 2 become "{0} {2}".
std::string Braces(const std::vector<int>& indices) {
    if (indices.empty()) return "no placeholders";
    std::string out;
    for (int i : indices) out += (out.empty() ? "{" : " {") + std::to_string(i) + "}";
    return out;
}

// Returns nothing only for a file that cannot be read. An empty file gives a table without ids, so
// every id of the other tables is later reported as missing from it.
std::optional<Table> ReadTable(const fs::path& path, std::vector<std::string>& problems) {
    Table table;
    table.file = path.filename().string();
    std::vector<uint8_t> bytes;
    try {
        bytes = g::txt::GTXTCodec::ReadFile(path);
    } catch (const qv::Error& e) {
        // A source that cannot be read is a problem of the folder, not a table with no ids.
        problems.push_back(table.file + ": cannot be read (" + e.what() + ")");
        return std::nullopt;
    }
    if (bytes.empty()) {
        problems.push_back(table.file + ": empty file (no header line)");
        return table;
    }
    // Borrows from bytes, which must stay unchanged while the text is parsed.
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (const std::size_t valid = g::txt::GTXTCodec::ValidUtf8Prefix(bytes); valid != bytes.size()) {
        const auto line = 1 + std::count(text.begin(), text.begin() + static_cast<long>(valid), '\n');
        problems.push_back(table.file + ":" + std::to_string(line) + ": not valid UTF-8 (byte " +
                           std::to_string(valid) + ")");
    }
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) {
        problems.push_back(table.file + ":1: starts with a byte order mark");
    }
    // Covers the header line only; the loop below tests the last field of each row. Without any
    // line end, find gives npos and the whole text is taken.
    if (text.substr(0, text.find('\n')).ends_with('\r')) {
        problems.push_back(table.file + ":1: line ends with CR (save the file with LF line ends)");
    }
    const TsvRow templateRow;
    const auto rows = g::txt::GTXTStorage::ParseRows(
        text, templateRow,
        [](GTXT& row, std::span<const std::string_view>, std::span<const std::string_view> data) {
            // The cast relies on every row being a TsvRow, which is why the class overrides Clone
            // to copy its full type.
            auto& tsv = static_cast<TsvRow&>(row);
            tsv.fields.assign(data.begin(), data.end());
        },
        table.file);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const auto& fields = static_cast<const TsvRow&>(*rows[r]).fields;
        const int line = static_cast<int>(r) + 2;  // line 1 is the header; every later line is a row
        const std::string where = table.file + ":" + std::to_string(line) + ": ";
        if (!fields.empty() && fields.back().ends_with('\r')) {
            problems.push_back(where + "line ends with CR (save the file with LF line ends)");
        }
        if (fields.size() < 2) {
            problems.push_back(where + "row has " + std::to_string(fields.size()) +
                               " field(s), needs an id and a text" +
                               (fields[0].empty() ? " (an empty line)" : ""));
            continue;
        }
        const std::string& id = fields[0];
        if (id.empty()) {
            problems.push_back(where + "empty id");
            continue;
        }
        // The first row with an id wins. A repeat is reported and dropped, so its placeholders are
        // never compared with other tables.
        if (const auto first = table.ids.find(id); first != table.ids.end()) {
            problems.push_back(where + "duplicate id " + Quote(id) + " (first on line " +
                               std::to_string(first->second.line) + ")");
            continue;
        }
        Entry entry;
        entry.line = line;
        // When the text does not parse, placeholders stays unset but the id is still recorded
        // below; otherwise the same row would also be reported as a missing id.
        try {
            entry.placeholders = CompositeFormat::Placeholders(fields[1]);
        } catch (const qv::Error& e) {
            problems.push_back(where + "id " + Quote(id) + ": " + e.what());
        }
        table.ids.emplace(id, std::move(entry));
        table.order.push_back(id);
    }
    return table;
}

}  // namespace

CheckResult CheckTables(const fs::path& dir) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) throw qv::Error(dir.string() + ": not a folder");
    std::vector<fs::path> files;
    // If the folder cannot be opened, the loop has nothing to visit and ec is tested after it, so
    // the failure is not mistaken for a folder without tables.
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        const std::string name = entry.path().filename().string();
        // Whatever carries a table's name counts, a folder or a dangling link too: it is reported
        // as unreadable instead of being left out of an "OK".
        if (name.starts_with("loc_") && name.ends_with(".tsv")) {
            files.push_back(entry.path());
        }
    }
    if (ec) throw qv::Error(dir.string() + ": cannot list the folder: " + ec.message());
    // Directory order is unspecified. Sorting fixes which table becomes the reference and keeps
    // the messages in the same order from run to run.
    std::sort(files.begin(), files.end());

    CheckResult result;
    if (files.empty()) {
        result.problems.push_back(dir.string() + ": no tables (loc_*.tsv)");
        return result;
    }
    std::vector<Table> tables;
    for (const fs::path& file : files) {
        // An unreadable file is left out here, so it is not counted and does not bring a
        // missing-id message for every id.
        if (auto table = ReadTable(file, result.problems)) tables.push_back(std::move(*table));
    }
    result.tables = static_cast<int>(tables.size());

    // Every id of any table, in the order the tables first name them.
    std::vector<std::string> allIds;
    std::map<std::string, std::size_t> owner;  // id -> first table that has it
    for (std::size_t t = 0; t < tables.size(); ++t) {
        for (const std::string& id : tables[t].order) {
            // emplace succeeds only the first time an id is seen. If the first table has x and the
            // second has x and y, x belongs to table 0 and y to table 1.
            if (owner.emplace(id, t).second) allIds.push_back(id);
        }
    }
    result.ids = static_cast<int>(allIds.size());

    for (const std::string& id : allIds) {
        const Table& reference = tables[owner[id]];
        const Entry& ref = reference.ids.at(id);
        // Visits earlier tables as well as later ones: an id that first appears in the second
        // table is reported as missing from the first.
        for (const Table& table : tables) {
            if (&table == &reference) continue;
            const auto found = table.ids.find(id);
            if (found == table.ids.end()) {
                result.problems.push_back(table.file + ": missing id " + Quote(id) + " (present in " +
                                          reference.file + ")");
                continue;
            }
            const Entry& other = found->second;
            // Compared only when both texts parsed, since one that did not has already been
            // reported by ReadTable.
            if (ref.placeholders && other.placeholders && *ref.placeholders != *other.placeholders) {
                result.problems.push_back(table.file + ":" + std::to_string(other.line) + ": id " +
                                          Quote(id) + " uses " + Braces(*other.placeholders) + " but " +
                                          reference.file + ":" + std::to_string(ref.line) + " uses " +
                                          Braces(*ref.placeholders));
            }
        }
    }
    return result;
}

}  // namespace quorvel_txt
