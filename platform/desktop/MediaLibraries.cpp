/*
 * Fills tables of function pointers for the three SDL companion libraries, at run time through
 * dlopen and dlsym or, in the browser build, from linked symbols. Ttf opens its library on the
 * calling thread at first use; the mixer and image libraries share one future that Mixer and Image
 * wait on. Wait starts that future itself, so an early StartOpeningSoundAndPictures only saves
 * time. A failure travels as text in Opened::problem and ends as a null table.
 */
#include "platform/desktop/MediaLibraries.h"

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>

#include "engine/Log.h"

#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#endif

namespace qv::desktop {
namespace {

template <typename Table>
struct Opened {
    Table table;
    std::string problem;  ///< empty: every function was found
};

#ifdef __EMSCRIPTEN__
void* OpenLibrary(const char*, std::string&) {
    return nullptr;
}
#define QV_TAKE(name) o.table.name = &::name;
#else
/// Never closed: fonts, sounds and pictures from it live until the process ends.
void* OpenLibrary(const char* soname, std::string& problem) {
    // RTLD_NOW resolves the library's undefined functions here, so an unmet dependency fails at
    // opening and not in the middle of a later call.
    void* library = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* why = dlerror();
        // The fallback text keeps problem non-empty even if dlerror returns null, because an empty
        // problem means success.
        problem = why ? why : std::string(soname) + " does not open";
    }
    return library;
}

template <typename Entry>
void Find(void* library, const char* name, Entry& entry, std::string& problem) {
    // The first failure sticks: later lookups are skipped, so problem names the first missing
    // function, or why the library did not open.
    if (!library || !problem.empty()) return;
    entry = reinterpret_cast<Entry>(dlsym(library, name));
    if (!entry) problem = std::string(name) + " is missing from its library";
}
#define QV_TAKE(name) Find(library, #name, o.table.name, o.problem);
#endif

Opened<TtfLibrary> OpenTtf() {
    Opened<TtfLibrary> o;
    [[maybe_unused]] void* library = OpenLibrary("libSDL2_ttf-2.0.so.0", o.problem);
    QV_TTF_FUNCTIONS(QV_TAKE)
    return o;
}

Opened<MixerLibrary> OpenMixer() {
    Opened<MixerLibrary> o;
    [[maybe_unused]] void* library = OpenLibrary("libSDL2_mixer-2.0.so.0", o.problem);
    QV_MIXER_FUNCTIONS(QV_TAKE)
    return o;
}

Opened<ImageLibrary> OpenImage() {
    Opened<ImageLibrary> o;
    [[maybe_unused]] void* library = OpenLibrary("libSDL2_image-2.0.so.0", o.problem);
    QV_IMAGE_FUNCTIONS(QV_TAKE)
    return o;
}
#undef QV_TAKE

struct SoundAndPictures {
    Opened<MixerLibrary> mixer;
    Opened<ImageLibrary> image;
};

std::shared_future<SoundAndPictures>& Opening() {
    static std::shared_future<SoundAndPictures> opening;  // its end is waited for at exit
    return opening;
}

std::atomic<bool>& Started() {
    static std::atomic<bool> started{false};
    return started;
}

const SoundAndPictures& Wait() {
    StartOpeningSoundAndPictures();
    return Opening().get();
}

template <typename Table>
const Table* Usable(const Opened<Table>& opened, const char* without, std::once_flag& logged) {
    if (opened.problem.empty()) return &opened.table;
    std::call_once(logged, [&] { Log(std::string(without) + " (" + opened.problem + ")"); });
    return nullptr;
}

}  // namespace

const TtfLibrary* Ttf(std::string& why) {
    // A static local is initialized once even with concurrent callers, so a failed open is not
    // retried and each later call reports the same reason.
    static const Opened<TtfLibrary> opened = OpenTtf();
    why = opened.problem;
    return why.empty() ? &opened.table : nullptr;
}

void StartOpeningSoundAndPictures() {
    static std::once_flag started;
    // Concurrent callers block here until the future is assigned, which is why Wait can call get
    // right afterwards.
    std::call_once(started, [] {
#ifdef __EMSCRIPTEN__
        // Deferred work runs inside the first Wait, on the caller's thread; until then
        // SoundAndPicturesOpened returns false.
        constexpr std::launch kHow = std::launch::deferred;  // the page runs one thread; linked anyway
#else
        constexpr std::launch kHow = std::launch::async;
#endif
        Opening() = std::async(kHow, [] { return SoundAndPictures{OpenMixer(), OpenImage()}; });
        // Stored after the assignment and paired with the acquire load in SoundAndPicturesOpened:
        // a thread that reads true also sees a valid future, and wait_for needs one.
        Started().store(true, std::memory_order_release);
    });
}

bool SoundAndPicturesOpened() {
    return Started().load(std::memory_order_acquire) &&
           Opening().wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

const MixerLibrary* Mixer() {
    static std::once_flag logged;
    return Usable(Wait().mixer, "No SDL2_mixer: the game runs silent", logged);
}

const ImageLibrary* Image() {
    static std::once_flag logged;
    return Usable(Wait().image, "No SDL2_image: pictures are not drawn", logged);
}

}  // namespace qv::desktop
