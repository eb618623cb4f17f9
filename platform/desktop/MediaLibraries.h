#pragma once
/// SDL2_ttf, SDL2_mixer and SDL2_image bring some sixty libraries with them (text shaping,
/// codecs, a synthesizer, sound servers) that opening the window needs none of, so the window
/// module does not link them and calls them through these tables. SDL2_ttf is opened by the
/// text atlas, which is made while the window opens; the sound and picture libraries after the
/// first picture, on another thread. The browser build links them and fills the tables directly.
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>

#include <string>

// Every function of the three libraries that the window calls.
// clang-format off
#define QV_MIXER_FUNCTIONS(X)                                                                   \
    X(Mix_AllocateChannels) X(Mix_CloseAudio) X(Mix_FreeChunk) X(Mix_FreeMusic)                 \
    X(Mix_HaltChannel) X(Mix_HaltMusic) X(Mix_LoadMUS) X(Mix_LoadWAV) X(Mix_OpenAudio)          \
    X(Mix_Pause) X(Mix_PauseMusic) X(Mix_PlayChannel) X(Mix_PlayMusic) X(Mix_Playing)           \
    X(Mix_PlayingMusic) X(Mix_QuerySpec) X(Mix_Resume) X(Mix_ResumeMusic) X(Mix_SetDistance)    \
    X(Mix_SetPanning) X(Mix_SetPostMix) X(Mix_Volume) X(Mix_VolumeMusic)
#define QV_IMAGE_FUNCTIONS(X) X(IMG_Load)
#define QV_TTF_FUNCTIONS(X)                                                                     \
    X(TTF_WasInit) X(TTF_Init) X(TTF_OpenFontIndex) X(TTF_CloseFont) X(TTF_SetFontSize)         \
    X(TTF_FontLineSkip) X(TTF_FontAscent) X(TTF_FontDescent) X(TTF_GlyphIsProvided32)           \
    X(TTF_GlyphMetrics32) X(TTF_RenderGlyph32_Blended)
// clang-format on

namespace qv::desktop {

#define QV_LIBRARY_ENTRY(name) decltype(&::name) name = nullptr;
struct MixerLibrary {
    QV_MIXER_FUNCTIONS(QV_LIBRARY_ENTRY)
};
struct ImageLibrary {
    QV_IMAGE_FUNCTIONS(QV_LIBRARY_ENTRY)
};
struct TtfLibrary {
    QV_TTF_FUNCTIONS(QV_LIBRARY_ENTRY)
};
#undef QV_LIBRARY_ENTRY

/// SDL2_ttf's functions, opened on the first call; null with `why` set when it does not open.
const TtfLibrary* Ttf(std::string& why);

/// Starts opening SDL2_mixer and SDL2_image on another thread; nothing once started.
void StartOpeningSoundAndPictures();
/// True once both were opened (or failed to open): Mixer and Image then wait for nothing.
bool SoundAndPicturesOpened();
/// The library's functions, waiting for it to be opened (started here if it was not); null when
/// it does not open, which is logged once with the reason (no sound, or no pictures).
const MixerLibrary* Mixer();
const ImageLibrary* Image();

}  // namespace qv::desktop
