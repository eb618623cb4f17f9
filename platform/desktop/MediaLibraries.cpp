#include "platform/desktop/MediaLibraries.h"

#include <future>
#include <mutex>
#include <string>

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

struct Libraries {
    Opened<MixerLibrary> mixer;
    Opened<ImageLibrary> image;
};

#ifdef __EMSCRIPTEN__
Libraries Open() {
    Libraries l;
#define QV_TAKE(name) l.mixer.table.name = &::name;
    QV_MIXER_FUNCTIONS(QV_TAKE)
#undef QV_TAKE
#define QV_TAKE(name) l.image.table.name = &::name;
    QV_IMAGE_FUNCTIONS(QV_TAKE)
#undef QV_TAKE
    return l;
}
#else
/// Never closed: sounds and pictures from it live until the process ends.
void* OpenLibrary(const char* soname, std::string& problem) {
    void* library = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* why = dlerror();
        problem = why ? why : std::string(soname) + " does not open";
    }
    return library;
}

template <typename Entry>
void Find(void* library, const char* name, Entry& entry, std::string& problem) {
    if (!library || !problem.empty()) return;
    entry = reinterpret_cast<Entry>(dlsym(library, name));
    if (!entry) problem = std::string(name) + " is missing from its library";
}

Libraries Open() {
    Libraries l;
    void* mixer = OpenLibrary("libSDL2_mixer-2.0.so.0", l.mixer.problem);
#define QV_FIND(name) Find(mixer, #name, l.mixer.table.name, l.mixer.problem);
    QV_MIXER_FUNCTIONS(QV_FIND)
#undef QV_FIND
    void* image = OpenLibrary("libSDL2_image-2.0.so.0", l.image.problem);
#define QV_FIND(name) Find(image, #name, l.image.table.name, l.image.problem);
    QV_IMAGE_FUNCTIONS(QV_FIND)
#undef QV_FIND
    return l;
}
#endif

std::mutex& OpeningMutex() {
    static std::mutex m;
    return m;
}

std::shared_future<Libraries>& Opening() {
    static std::shared_future<Libraries> opening;
    return opening;
}

const Libraries& Wait() {
    StartOpeningMediaLibraries();
    std::shared_future<Libraries> opening;
    {
        const std::lock_guard<std::mutex> lock(OpeningMutex());
        opening = Opening();
    }
    return opening.get();
}

template <typename Table>
const Table* Usable(const Opened<Table>& opened, const char* without, std::once_flag& logged) {
    if (opened.problem.empty()) return &opened.table;
    std::call_once(logged, [&] { Log(std::string(without) + " (" + opened.problem + ")"); });
    return nullptr;
}

}  // namespace

void StartOpeningMediaLibraries() {
    const std::lock_guard<std::mutex> lock(OpeningMutex());
    if (!Opening().valid()) Opening() = std::async(std::launch::async, Open).share();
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
