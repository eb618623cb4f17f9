#include "replay/InputScript.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "engine/Error.h"
#include "engine/OutsideText.h"

namespace qv {
namespace {

std::vector<std::string> Words(std::string_view line) {
    std::vector<std::string> words;
    std::string current;
    for (char c : line) {
        if (c == '#') break;
        if (c == ' ' || c == '\t' || c == '\r') {
            if (!current.empty()) words.push_back(std::move(current));
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty()) words.push_back(std::move(current));
    return words;
}

bool ToDouble(const std::string& s, double& out) {
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return end && *end == '\0' && !s.empty() && std::isfinite(out);
}

bool ToFrame(const std::string& s, long long& out) {
    char* end = nullptr;
    errno = 0;
    out = std::strtoll(s.c_str(), &end, 10);
    // strtoll saturates a number too long for it; that is a mistake to name, not a frame to run.
    return end && *end == '\0' && !s.empty() && errno == 0 && out >= 1 && out <= InputScript::kMaxFrame;
}

}  // namespace

InputScript InputScript::Parse(std::string_view text, const std::string& name) {
    InputScript script;
    int lineNo = 0;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        ++lineNo;
        const std::vector<std::string> w = Words(text.substr(start, end - start));
        start = end + 1;
        if (w.empty()) continue;
        auto fail = [&](const std::string& cause) {
            throw Error(name + ":" + std::to_string(lineNo) + ": " + cause);
        };
        InputEvent e;
        e.line = lineNo;
        if (w.size() < 3) fail("expected \"frame N EVENT ...\" or \"time SECONDS EVENT ...\"");
        if (w[0] == "frame") {
            e.when = InputEvent::When::Frame;
            if (!ToFrame(w[1], e.frame)) {
                fail("expected a frame number from 1 to " + std::to_string(kMaxFrame) + ", got \"" +
                     PrintableExcerpt(w[1]) + "\"");
            }
        } else if (w[0] == "time") {
            e.when = InputEvent::When::Time;
            if (!ToDouble(w[1], e.seconds) || e.seconds < 0)
                fail("expected seconds from 0, got \"" + PrintableExcerpt(w[1]) + "\"");
        } else {
            fail("a line starts with \"frame\" or \"time\", not \"" + PrintableExcerpt(w[0]) + "\"");
        }
        const std::string& event = w[2];
        const size_t args = w.size() - 3;
        if (event == "down" || event == "up" || event == "move") {
            e.kind = event == "down" ? InputEvent::Kind::Down
                     : event == "up" ? InputEvent::Kind::Up
                                     : InputEvent::Kind::Move;
            if (args != 0 && args != 2)
                fail(event + " takes a position X Y (pixels) or nothing");  // a known word
            if (event == "move" && args == 0) fail("move needs a position X Y");
            if (args == 2) {
                double x = 0, y = 0;
                constexpr double kFloatMax = std::numeric_limits<float>::max();
                if (!ToDouble(w[3], x) || !ToDouble(w[4], y) || std::fabs(x) > kFloatMax ||
                    std::fabs(y) > kFloatMax)
                    fail("expected a position X Y in pixels");
                e.hasPosition = true;
                e.position = {static_cast<float>(x), static_cast<float>(y)};
            }
        } else if (event == "axis") {
            e.kind = InputEvent::Kind::Axis;
            double v = 0;
            if (args != 1 || !ToDouble(w[3], v) || v < -1 || v > 1) fail("axis takes one value from -1 to 1");
            e.axis = static_cast<float>(v);
        } else if (event == "key") {
            e.kind = InputEvent::Kind::Key;
            if (args != 1) fail("key takes one key name");
            e.key = w[3];
        } else {
            fail("unknown event \"" + PrintableExcerpt(event) + "\" (down, up, move, axis, key)");
        }
        script.events_.push_back(std::move(e));
    }
    const auto& events = script.events_;
    for (size_t i = 0; i < events.size(); ++i)
        (events[i].when == InputEvent::When::Frame ? script.byFrame_ : script.byTime_).push_back(i);
    std::stable_sort(script.byFrame_.begin(), script.byFrame_.end(),
                     [&](size_t a, size_t b) { return events[a].frame < events[b].frame; });
    std::stable_sort(script.byTime_.begin(), script.byTime_.end(),
                     [&](size_t a, size_t b) { return events[a].seconds < events[b].seconds; });
    return script;
}

InputScript InputScript::Load(const std::filesystem::path& file) {
    return Parse(ReadWholeFile(file, kMaxFileBytes, "an input script"), file.string());
}

void InputScript::Feed(long long frame, double seconds, InputQueue& queue) {
    due_.clear();
    while (nextFrame_ < byFrame_.size() && events_[byFrame_[nextFrame_]].frame <= frame)
        due_.push_back(byFrame_[nextFrame_++]);
    // A tiny tolerance so "time 0.5" at 60 fps lands in frame 30, not 31, despite rounding.
    while (nextTime_ < byTime_.size() && seconds + 1e-9 >= events_[byTime_[nextTime_]].seconds)
        due_.push_back(byTime_[nextTime_++]);
    std::sort(due_.begin(), due_.end());  // script order within the frame
    for (size_t i : due_) Queue(events_[i], queue);
}

void InputScript::Queue(const InputEvent& e, InputQueue& queue) {
    const Vec2 at = e.hasPosition ? e.position : lastPosition_;
    lastPosition_ = at;
    switch (e.kind) {
        case InputEvent::Kind::Down:
            queue.PointerDown(at);
            break;
        case InputEvent::Kind::Up:
            queue.PointerUp(at);
            break;
        case InputEvent::Kind::Move:
            queue.PointerMove(at);
            break;
        case InputEvent::Kind::Axis:
            queue.SetAxis(e.axis);
            break;
        case InputEvent::Kind::Key:
            queue.PressKey(e.key);
            break;
    }
}

}  // namespace qv
