// quorvel-sheet OUT.png COLUMNS TILE_WIDTH PICTURE...
// Scales every picture to TILE_WIDTH pixels across (keeping its shape; the first one sets the
// tile height) and lays them out left to right, COLUMNS a row, with a thin dark gap, into
// OUT.png. A picture that does not load is left as a red tile and named on standard error;
// the exit code is then 1, so a gallery with a missing screen does not pass unnoticed.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/PngFile.h"

namespace {

constexpr int kGap = 4;

int Usage() {
    std::fprintf(stderr, "usage: quorvel-sheet OUT.png COLUMNS TILE_WIDTH PICTURE...\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) return Usage();
    const int columns = std::atoi(argv[2]), tileW = std::atoi(argv[3]);
    if (columns <= 0 || tileW <= 0) return Usage();
    std::vector<SDL_Surface*> pictures;
    int failed = 0;
    for (int i = 4; i < argc; ++i) {
        SDL_Surface* loaded = IMG_Load(argv[i]);
        SDL_Surface* rgb = loaded ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB24, 0) : nullptr;
        if (loaded) SDL_FreeSurface(loaded);
        if (!rgb) {
            std::fprintf(stderr, "quorvel-sheet: %s does not load: %s\n", argv[i], IMG_GetError());
            ++failed;
        }
        pictures.push_back(rgb);
    }
    int tileH = tileW * 9 / 16;
    for (SDL_Surface* p : pictures)
        if (p) {
            tileH = tileW * p->h / p->w;
            break;
        }
    const int count = static_cast<int>(pictures.size());
    const int rows = (count + columns - 1) / columns;
    const int width = columns * (tileW + kGap) + kGap, height = rows * (tileH + kGap) + kGap;
    SDL_Surface* sheet = SDL_CreateRGBSurfaceWithFormat(0, width, height, 24, SDL_PIXELFORMAT_RGB24);
    if (!sheet) {
        std::fprintf(stderr, "quorvel-sheet: no room for a %dx%d sheet\n", width, height);
        return 1;
    }
    SDL_FillRect(sheet, nullptr, SDL_MapRGB(sheet->format, 24, 24, 28));
    for (int i = 0; i < count; ++i) {
        SDL_Rect to{kGap + (i % columns) * (tileW + kGap), kGap + (i / columns) * (tileH + kGap), tileW,
                    tileH};
        if (!pictures[static_cast<size_t>(i)]) {
            SDL_FillRect(sheet, &to, SDL_MapRGB(sheet->format, 200, 30, 30));
            continue;
        }
        SDL_BlitScaled(pictures[static_cast<size_t>(i)], nullptr, sheet, &to);
        SDL_FreeSurface(pictures[static_cast<size_t>(i)]);
    }
    qv::FrameImage image;
    image.width = width;
    image.height = height;
    image.rgb.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    for (int y = 0; y < height; ++y)
        std::copy_n(static_cast<const uint8_t*>(sheet->pixels) + y * sheet->pitch, width * 3,
                    &image.rgb[static_cast<size_t>(y) * static_cast<size_t>(width) * 3]);
    SDL_FreeSurface(sheet);
    try {
        qv::PngFile::Save(argv[1], image);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quorvel-sheet: %s\n", e.what());
        return 1;
    }
    return failed ? 1 : 0;
}
