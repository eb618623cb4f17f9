#include "localisation/GTXTStorage.h"

#include <cstring>
#include <string>

#include "engine/Error.h"
#include "localisation/GTXTCodec.h"

namespace g::txt {
namespace {

// Splits `line` at every TAB into `fields`, keeping empty pieces (reuses the vector's storage).
void SplitFields(std::string_view line, std::vector<std::string_view>& fields) {
    fields.clear();
    const char* p = line.data();
    const char* end = p + line.size();
    for (;;) {
        const void* tab = p == end ? nullptr : std::memchr(p, '\t', static_cast<std::size_t>(end - p));
        if (tab == nullptr) {
            fields.emplace_back(p, static_cast<std::size_t>(end - p));
            return;
        }
        const char* t = static_cast<const char*>(tab);
        fields.emplace_back(p, static_cast<std::size_t>(t - p));
        p = t + 1;
    }
}

}  // namespace

void GTXTStorage::ReadTXT(const std::filesystem::path& path, GTXTStorage& storage, const GTXT& gtxt,
                          const ReadRowExecuter& executer) {
    const std::vector<uint8_t> fileData = GTXTCodec::ReadFile(path);
    ReadTXT(fileData, storage, gtxt, executer, path.string());
}

void GTXTStorage::ReadTXT(std::span<const uint8_t> fileData, GTXTStorage& storage, const GTXT& gtxt,
                          const ReadRowExecuter& executer, std::string_view tableName) {
    const std::string text = GTXTCodec::DecodeUtf8(GTXTCodec::Unpack(fileData, tableName));
    storage.TxtComplete(ParseRows(text, gtxt, executer, tableName));
}

std::vector<std::unique_ptr<GTXT>> GTXTStorage::ParseRows(std::string_view text, const GTXT& gtxt,
                                                          const ReadRowExecuter& executer,
                                                          std::string_view tableName) {
    std::vector<std::unique_ptr<GTXT>> rows;
    std::vector<std::string_view> fieldsName;
    std::vector<std::string_view> fields;
    const char* p = text.data();
    const char* end = p + text.size();
    // An empty text is one empty line, the last one: no header, no rows.
    for (std::size_t lineIndex = 0;; ++lineIndex) {
        const void* lf = p == end ? nullptr : std::memchr(p, '\n', static_cast<std::size_t>(end - p));
        const char* lineEnd = lf != nullptr ? static_cast<const char*>(lf) : end;
        const std::string_view line(p, static_cast<std::size_t>(lineEnd - p));
        const bool last = lf == nullptr;
        if (line.empty() && last) break;
        if (lineIndex == 0) {
            SplitFields(line, fieldsName);
        } else {
            SplitFields(line, fields);
            std::unique_ptr<GTXT> row = gtxt.Clone();
            try {
                executer(*row, fieldsName, fields);
            } catch (const qv::Error& e) {
                throw qv::Error("Text table " + std::string(tableName) + ", line " +
                                std::to_string(lineIndex + 1) + ": " + e.what());
            }
            rows.push_back(std::move(row));
        }
        if (last) break;
        p = lineEnd + 1;
    }
    return rows;
}

}  // namespace g::txt
