#pragma once
/// SDL2_mixer and SDL2_image bring some forty libraries with them (codecs, a synthesizer, sound
/// servers) that the first picture needs none of, so the window module does not link them: they
/// are opened on another thread while the window opens, and called through these tables. The
/// browser build links them and fills the tables directly.
#include <SDL_image.h>
#include <SDL_mixer.h>

// Every function of the two libraries that the window calls.
#define QV_MIXER_FUNCTIONS(X)                                                                             \
    X(Mix_AllocateChannels)                                                                               \
    X(Mix_CloseAudio) X(Mix_FreeChunk) X(Mix_FreeMusic) X(Mix_HaltChannel) X(Mix_HaltMusic) X(Mix_LoadMUS) \
        X(Mix_LoadWAV) X(Mix_OpenAudio) X(Mix_Pause) X(Mix_PauseMusic) X(Mix_PlayChannel) X(Mix_PlayMusic)  \
            X(Mix_Playing) X(Mix_PlayingMusic) X(Mix_QuerySpec) X(Mix_Resume) X(Mix_ResumeMusic)            \
                X(Mix_SetDistance) X(Mix_SetPanning) X(Mix_SetPostMix) X(Mix_Volume) X(Mix_VolumeMusic)
#define QV_IMAGE_FUNCTIONS(X) X(IMG_Load)

namespace qv::desktop {

#define QV_LIBRARY_ENTRY(name) decltype(&::name) name = nullptr;
struct MixerLibrary {
    QV_MIXER_FUNCTIONS(QV_LIBRARY_ENTRY)
};
struct ImageLibrary {
    QV_IMAGE_FUNCTIONS(QV_LIBRARY_ENTRY)
};
#undef QV_LIBRARY_ENTRY

/// Starts opening both libraries on another thread; nothing once started.
void StartOpeningMediaLibraries();

/// The library's functions, waiting for it to be opened (started here if it was not); null when
/// it does not open, which is logged once with the reason (no sound, or no pictures).
const MixerLibrary* Mixer();
const ImageLibrary* Image();

}  // namespace qv::desktop
