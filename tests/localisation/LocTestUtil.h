#pragma once
// Helpers shared by the localisation tests: tables from text, a storage that records what it is
// given, a generic row that keeps every field, a temporary folder, and a fixture for the cases
// that start from the process-wide text state of a new process.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "localisation/GTXTCodec.h"
#include "localisation/GTXTStorage.h"
#include "tests/support/FreshProcess.h"
#include "tests/support/TempFolder.h"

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

/// The test's temporary folder, written with bytes as the tables hold them.
class TempDir : public qv::test::TempFolder {
  public:
    using TempFolder::Write;
    std::filesystem::path Write(const std::string& relative, const Bytes& bytes) const {
        return TempFolder::Write(relative, {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
    }
};

/// No text manager, store or chosen language and no language override, before and after the case.
class FreshLocalisation : public ::testing::Test {
  protected:
    void SetUp() override { qv::test::ResetProcessStateUpTo<qv::test::Classes::Localisation>(); }
    void TearDown() override { qv::test::ResetProcessStateUpTo<qv::test::Classes::Localisation>(); }
};

inline Bytes ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace loctest
