/*
 * Encodes an RGB picture as PNG bytes in memory, and puts finished bytes at a path or, in a
 * browser build, offers them as a download. Encode checks the image, gives libpng a pointer to
 * each row and gathers the output through AppendBytes. A libpng error jumps back into EncodeRows,
 * which returns false, and Encode throws only after libpng's structs are freed.
 */
#include "platform/PngFile.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>

#include "engine/Error.h"
#include "platform/RegularFile.h"
#ifdef __EMSCRIPTEN__
#include "platform/web/Download.h"
#endif

namespace qv {
namespace fs = std::filesystem;

namespace {
void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}
void NoFlush(png_structp) {}
// libpng requires that an error handler does not return to it.
[[noreturn]] void OnPngError(png_structp png, png_const_charp message) {
    // Leave libpng through its own longjmp; the message waits in the error pointer.
    auto* text = static_cast<std::string*>(png_get_error_ptr(png));
    *text = message;
    png_longjmp(png, 1);
}
void OnPngWarning(png_structp, png_const_charp) {}

/// Runs libpng's writer in a frame of its own, free of C++ objects, as setjmp requires.
bool EncodeRows(png_structp png, png_infop info, const FrameImage& image, std::vector<png_bytep>& rows) {
    // setjmp gives 0 on the direct call and nonzero when OnPngError jumps back here.
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_rows(png, info, rows.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    return true;
}
}  // namespace

std::vector<uint8_t> PngFile::Encode(const FrameImage& image) {
    if (image.width <= 0 || image.height <= 0) throw Error("the picture is empty");
    // Widened before multiplying, so the product is not computed in int. A 1920 x 1080 picture has
    // a stride of 5760 and must hold 6220800 bytes.
    const size_t stride = static_cast<size_t>(image.width) * 3;
    if (image.rgb.size() != stride * static_cast<size_t>(image.height)) {
        throw Error("the picture holds " + std::to_string(image.rgb.size()) + " bytes, not " +
                    std::to_string(image.width) + " x " + std::to_string(image.height) + " x 3");
    }
    std::string error;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, OnPngError, OnPngWarning);
    if (!png) throw Error("the PNG encoder could not start");
    png_infop info = png_create_info_struct(png);
    std::vector<uint8_t> out;
    std::vector<png_bytep> rows(static_cast<size_t>(image.height));
    // libpng's row type is not const, hence the cast; the rows point into the image itself, which
    // must outlive the encoding.
    for (size_t y = 0; y < rows.size(); ++y) rows[y] = const_cast<png_bytep>(image.rgb.data() + y * stride);
    bool ok = info != nullptr;
    if (ok) {
        png_set_write_fn(png, &out, AppendBytes, NoFlush);
        ok = EncodeRows(png, info, image, rows);
    }
    // Reached on success and failure alike, before any throw; `info` is null when its creation
    // failed.
    png_destroy_write_struct(&png, info ? &info : nullptr);
    // `error` stays empty when the info struct could not be allocated, as no message was reported.
    if (!ok) throw Error("PNG encoding failed: " + (error.empty() ? std::string("no memory") : error));
    return out;
}

void PngFile::Write(const fs::path& path, const std::vector<uint8_t>& bytes) {
#ifdef __EMSCRIPTEN__
    // The page's files are its storage, which the player never sees: the picture is a download.
    web::Download(path.filename().string(), bytes, "image/png");
    return;
#endif
    WriteFileWhole(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace qv
