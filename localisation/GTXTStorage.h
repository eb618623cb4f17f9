#pragma once
/// GTXTStorage: the consumer of a text table, and the two readers that feed it. A read turns the
/// table's lines into rows (clones of a template row filled by a row callback) and hands the whole
/// list to `TxtComplete` once, synchronously, before the reader returns.
///
/// Table text: lines separated by LF alone (a CR stays in the line's last field); line 0 is the
/// header; fields are separated by TAB, adjacent tabs giving empty fields; an empty last line (the
/// text ends with LF) is ignored, any other empty line is a row with one empty field.
///
/// A failed read throws `qv::Error` naming the table and the cause; `TxtComplete` is then not
/// called and the rows built so far are dropped.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "localisation/GTXT.h"
#include "localisation/ReadRowExecuter.h"

namespace g::txt {

class GTXTStorage {
  public:
    GTXTStorage() = default;
    GTXTStorage(const GTXTStorage&) = delete;
    GTXTStorage& operator=(const GTXTStorage&) = delete;
    virtual ~GTXTStorage() = default;

    /// Receives every row of the table in file order (possibly none) and takes ownership of them.
    virtual void TxtComplete(std::vector<std::unique_ptr<GTXT>> dataList) = 0;

    /// Reads the table file at `path` (the whole file at once) into `storage`.
    static void ReadTXT(const std::filesystem::path& path, GTXTStorage& storage, const GTXT& gtxt,
                        const ReadRowExecuter& executer);

    /// Reads the table file held in `fileData` into `storage`. `tableName` (a resource path or a
    /// file name) only goes into error messages.
    static void ReadTXT(std::span<const uint8_t> fileData, GTXTStorage& storage, const GTXT& gtxt,
                        const ReadRowExecuter& executer, std::string_view tableName = "(bytes)");

    /// The rows of already decoded table `text`, each a clone of `gtxt` filled by `executer`.
    static std::vector<std::unique_ptr<GTXT>> ParseRows(std::string_view text, const GTXT& gtxt,
                                                        const ReadRowExecuter& executer,
                                                        std::string_view tableName);
};

}  // namespace g::txt
