/*
 * Prints trace lines for the channels in a shared set of enabled names, which Line checks before
 * it prints.
 */
#include "engine/Trace.h"

#include <cstdio>
#include <set>

#include "engine/Engine.h"

namespace qv {
namespace {
// The transparent std::less<> lets On look up a string_view without building a std::string.
std::set<std::string, std::less<>>& Channels() {
    static std::set<std::string, std::less<>> channels;
    return channels;
}
}  // namespace

void Trace::Enable(const std::string& channel, bool on) {
    if (on)
        Channels().insert(channel);
    else
        Channels().erase(channel);
}

bool Trace::On(std::string_view channel) {
    return !Channels().empty() && Channels().count(channel) != 0;
}

void Trace::Line(std::string_view channel, std::string_view text) {
    if (!On(channel)) return;
    // Views need not end in a null, hence the explicit lengths.
    std::printf("frame %llu %.*s: %.*s\n", static_cast<unsigned long long>(Engine::Get().Time().frameCount),
                static_cast<int>(channel.size()), channel.data(), static_cast<int>(text.size()), text.data());
}

}  // namespace qv
