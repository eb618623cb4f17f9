#pragma once
/// TXTFactory: reads two-column localisation tables (id, text) into a storage. Field 0 of each row
/// is the id, field 1 the text; further fields and the header's names are ignored. A row with
/// fewer than two fields is a format error that ends the read.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "localisation/GTXT.h"
#include "localisation/GTXTStorage.h"
#include "localisation/ReadRowExecuter.h"

namespace g::txt {

class TXTFactory {
  public:
    /// One localisation row.
    class TXTloc : public GTXT {
      public:
        std::string id;   ///< the string id
        std::string val;  ///< the localised text, as written in the table
        std::unique_ptr<GTXT> Clone() const override;
    };

    /// Reads the table file at file-system `path` into `storage`, rows cloned from `gtxt`.
    static void Load(const std::filesystem::path& path, GTXTStorage& storage, const TXTloc& gtxt);

    /// Reads the resource `resourcePath` (written without an extension, e.g. "loc/loc_en") into
    /// `storage`; the loaded bytes are released before this returns. A missing resource throws.
    static void ResourcesLoad(const std::string& resourcePath, GTXTStorage& storage, const TXTloc& gtxt);

    /// What `ResourcesLoad` does once it holds the bytes: reads the table file in `fileData`.
    /// `tableName` names the table in error messages.
    static void ReadBytes(std::span<const uint8_t> fileData, std::string_view tableName, GTXTStorage& storage,
                          const TXTloc& gtxt);

  private:
    // One cached row callback per entry point, made on first use and kept for the process.
    static const ReadRowExecuter& LoadExecuter();
    static const ReadRowExecuter& ResourcesExecuter();
};

}  // namespace g::txt
