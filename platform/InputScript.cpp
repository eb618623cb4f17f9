/*
 * Turns a text of timed input lines into events and hands each one to an input queue when its
 * frame or time has come. Parse splits a line into words, checks them and appends one event, or
 * throws an Error that gives the name and line number; Load does the same for a file's contents.
 * Feed then takes the current frame and seconds, marks in fed_ what has gone out, and uses
 * firstUnfed_ to skip the finished front of the list.
 */
#include "platform/InputScript.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>

#include "engine/Error.h"

namespace qv {
namespace {

// A '#' ends the line even inside a word, so "key a#b" gives "key" and "a". '\r' counts as a
// blank, which lets files with CRLF line ends parse the same.
std::vector<std::string> Words(std::string_view line) {
    std::vector<std::string> words;
    std::string current;
    for (char c : line) {
        if (c == '#') break;
        if (c == ' ' || c == '\t' || c == '\r') {
            if (!current.empty()) words.push_back(std::move(current));
            // A moved-from string has an unspecified value, so it is emptied before the next word
            // starts.
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty()) words.push_back(std::move(current));
    return words;
}

// The whole word must be a number: "1.5x" fails because `end` stops at the x. The finite check
// turns away "inf", "nan" and overflows such as "1e999".
bool ToDouble(const std::string& s, double& out) {
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return end && *end == '\0' && !s.empty() && std::isfinite(out);
}

bool ToFrame(const std::string& s, long long& out) {
    char* end = nullptr;
    out = std::strtoll(s.c_str(), &end, 10);
    return end && *end == '\0' && !s.empty() && out >= 1;
}

}  // namespace

InputScript InputScript::Parse(std::string_view text, const std::string& name) {
    InputScript script;
    int lineNo = 0;
    size_t start = 0;
    // With `<=`, a text ending in '\n' yields one last empty line, which is skipped; `start` then
    // becomes size + 1 and ends the loop.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        ++lineNo;
        const std::vector<std::string> w = Words(text.substr(start, end - start));
        // Advanced before the blank-line `continue`, which would otherwise loop on the same line
        // forever.
        start = end + 1;
        if (w.empty()) continue;
        auto fail = [&](const std::string& cause) {
            throw Error(name + ":" + std::to_string(lineNo) + ": " + cause);
        };
        InputEvent e;
        e.line = lineNo;
        // `fail` throws, so from here on w[0], w[1] and w[2] exist.
        if (w.size() < 3) fail("expected \"frame N EVENT ...\" or \"time SECONDS EVENT ...\"");
        if (w[0] == "frame") {
            e.when = InputEvent::When::Frame;
            if (!ToFrame(w[1], e.frame)) fail("expected a frame number from 1, got \"" + w[1] + "\"");
        } else if (w[0] == "time") {
            e.when = InputEvent::When::Time;
            if (!ToDouble(w[1], e.seconds) || e.seconds < 0)
                fail("expected seconds from 0, got \"" + w[1] + "\"");
        } else {
            fail("a line starts with \"frame\" or \"time\", not \"" + w[0] + "\"");
        }
        const std::string& event = w[2];
        const size_t args = w.size() - 3;
        if (event == "down" || event == "up" || event == "move") {
            e.kind = event == "down" ? InputEvent::Kind::Down
                     : event == "up" ? InputEvent::Kind::Up
                                     : InputEvent::Kind::Move;
            // A down or up without a position is fed at the last position used; a move has no
            // meaning without one.
            if (args != 0 && args != 2) fail(event + " takes a position X Y (pixels) or nothing");
            if (event == "move" && args == 0) fail("move needs a position X Y");
            if (args == 2) {
                double x = 0, y = 0;
                constexpr double kFloatMax = std::numeric_limits<float>::max();
                // The range is checked while the values are still doubles, since converting one
                // beyond float's range is undefined.
                if (!ToDouble(w[3], x) || !ToDouble(w[4], y) || std::fabs(x) > kFloatMax ||
                    std::fabs(y) > kFloatMax)
                    fail("expected a position X Y in pixels");
                e.hasPosition = true;
                e.position = {static_cast<float>(x), static_cast<float>(y)};
            }
        } else if (event == "axis") {
            e.kind = InputEvent::Kind::Axis;
            double v = 0;
            // The count is tested first, so w[3] is not read when it is missing.
            if (args != 1 || !ToDouble(w[3], v) || v < -1 || v > 1) fail("axis takes one value from -1 to 1");
            e.axis = static_cast<float>(v);
        } else if (event == "key") {
            e.kind = InputEvent::Kind::Key;
            if (args != 1) fail("key takes one key name");
            e.key = w[3];
        } else {
            fail("unknown event \"" + event + "\" (down, up, move, axis, key)");
        }
        script.events_.push_back(std::move(e));
    }
    script.fed_.assign(script.events_.size(), false);
    return script;
}

InputScript InputScript::Load(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw Error(file.string() + ": cannot be read");
    std::stringstream buffer;
    buffer << in.rdbuf();
    return Parse(buffer.str(), file.string());
}

void InputScript::Feed(long long frame, double seconds, InputQueue& queue) {
    // Lines need not be in time order, so the scan goes on past events that are not due. With
    // "frame 10" before "frame 5", the second goes out at frame 5 while firstUnfed_ stays on the
    // first. Events due in the same call go out in script order.
    for (size_t i = firstUnfed_; i < events_.size(); ++i) {
        if (fed_[i]) continue;
        const InputEvent& e = events_[i];
        // A tiny tolerance so "time 0.5" at 60 fps lands in frame 30, not 31, despite rounding.
        const bool due = e.when == InputEvent::When::Frame ? frame >= e.frame : seconds + 1e-9 >= e.seconds;
        if (!due) continue;
        fed_[i] = true;
        // An event without a position, axis and key included, leaves lastPosition_ as it was.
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
    while (firstUnfed_ < events_.size() && fed_[firstUnfed_]) ++firstUnfed_;
}

}  // namespace qv
