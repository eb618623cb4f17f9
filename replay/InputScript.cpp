/*
 * Turns script text into checked input events, then hands them to the input queue frame by frame.
 * Parse reads the whole text first, so a bad line throws before an event is fed; it then sorts
 * indices into two lists, by frame and by time. Feed moves a cursor along each list, and Queue
 * turns what is due into queue calls. The cursors and the last pointer position stay in the object
 * and do not rewind, so one object plays once, and its frames and seconds must not go back.
 */
#include "replay/InputScript.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/OutsideText.h"
#include "replay/LineReader.h"

namespace qv {
namespace {

// The event part of a line, `w[2]` on: its kind and what it takes.
void ReadEvent(const std::vector<std::string>& w, InputEvent& e, const LineReader& in) {
    const std::string& event = w[2];
    // ReadLine has already refused fewer than three words; without that, this unsigned subtraction
    // would wrap.
    const size_t args = w.size() - 3;
    if (event == "down" || event == "up" || event == "move") {
        e.kind = event == "down" ? InputEvent::Kind::Down
                 : event == "up" ? InputEvent::Kind::Up
                                 : InputEvent::Kind::Move;
        if (args != 0 && args != 2) in.Fail(event + " takes a position X Y (pixels) or nothing");  // a known word
        if (event == "move" && args == 0) in.Fail("move needs a position X Y");
        if (args == 2) {
            double x = 0, y = 0;
            // A double such as 1e39 is finite but beyond float's range (about 3.4e38), and
            // converting it would be undefined, so the limit is tested before the casts.
            constexpr double kFloatMax = std::numeric_limits<float>::max();
            if (!ParseNumber(w[3], x) || !ParseNumber(w[4], y) || std::fabs(x) > kFloatMax ||
                std::fabs(y) > kFloatMax)
                in.Fail("expected a position X Y in pixels");
            e.hasPosition = true;
            e.position = {static_cast<float>(x), static_cast<float>(y)};
        }
    } else if (event == "axis") {
        e.kind = InputEvent::Kind::Axis;
        double v = 0;
        // The count is tested first, so w[3] is read only when it exists. ParseNumber refuses nan,
        // which both comparisons would let through.
        if (args != 1 || !ParseNumber(w[3], v) || v < -1 || v > 1) in.Fail("axis takes one value from -1 to 1");
        e.axis = static_cast<float>(v);
    } else if (event == "key") {
        e.kind = InputEvent::Kind::Key;
        if (args != 1) in.Fail("key takes one key name");
        e.key = w[3];
    } else {
        in.Fail("unknown event " + QuotedExcerpt(event) + " (down, up, move, axis, key)");
    }
}

// One line that is not blank: when (`frame N` or `time SECONDS`), then the event.
InputEvent ReadLine(const std::vector<std::string>& w, const LineReader& in) {
    InputEvent e;
    e.line = in.Number();
    if (w.size() < 3) in.Fail("expected \"frame N EVENT ...\" or \"time SECONDS EVENT ...\"");
    if (w[0] == "frame") {
        e.when = InputEvent::When::Frame;
        if (!ParseNumber(w[1], e.frame) || e.frame < 1 || e.frame > InputScript::kMaxFrame)
            in.Fail("expected a frame number from 1 to " + std::to_string(InputScript::kMaxFrame) + ", got " +
                    QuotedExcerpt(w[1]));
    } else if (w[0] == "time") {
        e.when = InputEvent::When::Time;
        if (!ParseNumber(w[1], e.seconds) || e.seconds < 0)
            in.Fail("expected seconds from 0, got " + QuotedExcerpt(w[1]));
    } else {
        in.Fail("a line starts with \"frame\" or \"time\", not " + QuotedExcerpt(w[0]));
    }
    ReadEvent(w, e, in);
    return e;
}

}  // namespace

InputScript InputScript::Parse(std::string_view text, const std::string& name) {
    InputScript script;
    for (LineReader in(text, name); in.Next();) {
        // A '#' cuts the line even inside a word. A recording's own "# ..." lines become empty
        // here and are skipped, so its text parses as a script too.
        const std::vector<std::string> w = Words(WithoutComment(in.Line()));
        if (!w.empty()) script.events_.push_back(ReadLine(w, in));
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
    // At or before, not equal: if the calls went from frame 10 to 12, an event for 11 would still
    // be fed, late.
    while (nextFrame_ < byFrame_.size() && events_[byFrame_[nextFrame_]].frame <= frame)
        due_.push_back(byFrame_[nextFrame_++]);
    // A tiny tolerance so "time 0.5" at 60 fps lands in frame 30, not 31, despite rounding.
    while (nextTime_ < byTime_.size() && seconds + 1e-9 >= events_[byTime_[nextTime_]].seconds)
        due_.push_back(byTime_[nextTime_++]);
    // due_ holds places in events_, so ascending order is script order. With "time 0.5 up" as
    // event 0 and "frame 30 down" as event 1, both due in frame 30 at 60 fps, the loops push 1,
    // then 0, and the sort gives 0, 1.
    std::sort(due_.begin(), due_.end());  // script order within the frame
    for (size_t i : due_) Queue(events_[i], queue);
}

void InputScript::Queue(const InputEvent& e, InputQueue& queue) {
    // "down 640 360" followed by a bare "up" lifts at 640 360. Axis and key events carry no
    // position, so they leave the last one as it was.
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
