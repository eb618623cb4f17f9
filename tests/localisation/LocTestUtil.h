#pragma once
// Helpers shared by the localisation tests: tables from text, a storage that records what it is
// given, a generic row that keeps every field, and a temporary folder.
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "localisation/GTXTCodec.h"
#include "localisation/GTXTStorage.h"

namespace loctest {

using Bytes = std::vector<uint8_t>;

inline Bytes ToBytes(std::string_view s) {
    return Bytes(s.begin(), s.end());
}

/// A table file holding `text`, masked with `k0`, `k1`.
inline Bytes Table(std::string_view text, uint8_t k0 = 0x5A, uint8_t k1 = 0xA7) {
    return g::txt::GTXTCodec::Pack(ToBytes(text), k0, k1);
}

/// A row keeping the header and every field it was given, plus a value preset in the template.
class AnyRow : public g::txt::GTXT {
  public:
    std::vector<std::string> header;
    std::vector<std::string> fields;
    std::string preset;
    std::unique_ptr<g::txt::GTXT> Clone() const override { return std::make_unique<AnyRow>(*this); }
};

inline void CopyAll(g::txt::GTXT& row, std::span<const std::string_view> names,
                    std::span<const std::string_view> data) {
    auto& any = static_cast<AnyRow&>(row);
    any.header.assign(names.begin(), names.end());
    any.fields.assign(data.begin(), data.end());
}

/// Counts its TxtComplete calls and keeps the rows of the last one.
class RecordingStorage : public g::txt::GTXTStorage {
  public:
    int completions = 0;
    std::vector<std::unique_ptr<g::txt::GTXT>> rows;
    void TxtComplete(std::vector<std::unique_ptr<g::txt::GTXT>> dataList) override {
        ++completions;
        rows = std::move(dataList);
    }
    const AnyRow& Row(std::size_t i) const { return static_cast<const AnyRow&>(*rows.at(i)); }
};

/// A fresh folder under the system's temp folder, removed with its content at the end.
class TempDir {
  public:
    TempDir() {
        std::random_device rd;
        path_ = std::filesystem::temp_directory_path() /
                ("quorvel-loc-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& Path() const { return path_; }

    std::filesystem::path Write(const std::string& relative, const Bytes& bytes) const {
        const auto file = path_ / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return file;
    }

  private:
    std::filesystem::path path_;
};

inline Bytes ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace loctest
