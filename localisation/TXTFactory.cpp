/*
 * Both entry points end in GTXTStorage::ReadTXT: Load passes a path on, while ResourcesLoad
 * fetches the bytes first and continues through ReadBytes. Each supplies a template row and a
 * callback that fills one row from the fields of one line. The callback casts without a check, so
 * the template's type and Clone must agree with it.
 */
#include "localisation/TXTFactory.h"

#include <vector>

#include "engine/Error.h"
#include "engine/Resources.h"

namespace g::txt {
namespace {

ReadRowExecuter MakeLocExecuter() {
    return [](GTXT& row, std::span<const std::string_view> /*fieldsName*/,
              std::span<const std::string_view> data) {
        if (data.size() < 2) {
            throw qv::Error("format error: the row has " + std::to_string(data.size()) +
                            " field(s), a localisation row needs an id and a text");
        }
        // The template handed to the factory is a TXTloc, so every clone is one.
        auto& loc = static_cast<TXTFactory::TXTloc&>(row);
        loc.id.assign(data[0]);
        loc.val.assign(data[1]);
    };
}

}  // namespace

// Copying through TXTloc keeps the row's dynamic type, which the cast in the row callback depends
// on and which GTXTStorageLoc::TxtComplete tests for.
std::unique_ptr<GTXT> TXTFactory::TXTloc::Clone() const {
    return std::make_unique<TXTloc>(*this);
}

const ReadRowExecuter& TXTFactory::LoadExecuter() {
    // A local static is initialised once, so the returned reference stays valid for later reads.
    static const ReadRowExecuter executer = MakeLocExecuter();
    return executer;
}

const ReadRowExecuter& TXTFactory::ResourcesExecuter() {
    static const ReadRowExecuter executer = MakeLocExecuter();
    return executer;
}

void TXTFactory::Load(const std::filesystem::path& path, GTXTStorage& storage, const TXTloc& gtxt) {
    GTXTStorage::ReadTXT(path, storage, gtxt, LoadExecuter());
}

void TXTFactory::ResourcesLoad(const std::string& resourcePath, GTXTStorage& storage, const TXTloc& gtxt) {
    // ReadBytes gets only a view, so this vector has to stay alive until the read is over.
    const std::vector<uint8_t> bytes = qv::Resources::LoadBytes(resourcePath);
    ReadBytes(bytes, resourcePath, storage, gtxt);
}

void TXTFactory::ReadBytes(std::span<const uint8_t> fileData, std::string_view tableName,
                           GTXTStorage& storage, const TXTloc& gtxt) {
    GTXTStorage::ReadTXT(fileData, storage, gtxt, ResourcesExecuter(), tableName);
}

}  // namespace g::txt
