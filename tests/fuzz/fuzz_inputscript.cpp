// Fuzzes the readers of input scripts and recordings: any text must end in a script and a
// recording, or in qv::Error naming the line; feeding the script's events frame by frame must
// hold up too.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/Error.h"
#include "engine/Input.h"
#include "replay/InputScript.h"
#include "replay/Recording.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        qv::InputScript script = qv::InputScript::Parse(text, "fuzz.txt");
        const qv::Recording recording = qv::Recording::Parse(text, "fuzz.txt");
        (void)recording.LastFrame();
        qv::InputQueue queue;
        for (long long frame = 1; frame <= 8; ++frame) script.Feed(frame, frame / 60.0, queue);
    } catch (const qv::Error&) {
        // a bad line is reported by name and number, never a crash
    }
    return 0;
}
