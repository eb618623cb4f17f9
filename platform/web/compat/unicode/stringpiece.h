// ICU's byte-string view, for the browser build.
#pragma once
#include <cstdint>

namespace icu {
class StringPiece {
  public:
    StringPiece(const char* data, int32_t size) : data_(data), size_(size) {}
    const char* data() const { return data_; }
    int32_t size() const { return size_; }

  private:
    const char* data_;
    int32_t size_;
};
}  // namespace icu
