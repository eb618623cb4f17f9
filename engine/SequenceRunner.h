#pragma once
/// Runs the timed sequences of every behaviour. A wait begun during a frame never resumes in
/// that same frame (except an end-of-frame wait, which resumes at that frame's end).
#include <coroutine>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Clock.h"
#include "engine/Sequence.h"

namespace qv {

class Behaviour;

struct SequenceRecord {
    // What each frame's pass reads comes first, in one cache line.
    std::coroutine_handle<> leaf;  // the innermost frame waiting now
    double wake = 0;
    uint64_t waitFrame = 0;
    WaitKind kind = WaitKind::None;
    bool running = false;
    bool stopRequested = false;
    bool finished = false;
    Sequence::Handle root;
    std::shared_ptr<const Completion> completion;
    uint64_t id = 0;
    // The host, while the sequence runs; a host that goes stops its sequences first, so this
    // never points at a destroyed behaviour.
    Behaviour* host = nullptr;
    // The host's sequences in start order, linked through their records, so stopping them
    // never scans the others. The first one's prevOnHost is the last one.
    SequenceRecord* prevOnHost = nullptr;
    SequenceRecord* nextOnHost = nullptr;
    std::string hostClass;
    std::string hostObject;
    std::string name;

    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;
};

class SequenceRunner {
  public:
    explicit SequenceRunner(const TimeState& time) : time_(time) {}
    ~SequenceRunner();

    SequenceHandle Start(Behaviour& host, Sequence seq, std::string name);
    void Stop(uint64_t id);
    void StopAll(const Behaviour& host);
    void StopNamed(const Behaviour& host, const std::string& name);
    bool IsRunning(uint64_t id) const;
    /// Step 8: frame, time and completion waits.
    void ResumeWaiting();
    /// Step 14: end-of-frame waits.
    void ResumeEndOfFrame();
    size_t Count() const { return byId_.size(); }
    /// Ends every sequence at once (shutdown).
    void Clear();

    /// The record being resumed right now (for awaiters), or nullptr.
    static SequenceRecord* Current();
    const TimeState& Time() const { return time_; }
    void NoteEndOfFrameWait() { endOfFrameWaits_ = true; }

  private:
    void Resume(SequenceRecord& r, std::coroutine_handle<> h);
    void End(SequenceRecord& r);
    void Unlink(SequenceRecord& r);
    bool Due(const SequenceRecord& r, bool endOfFrame) const;
    void ResumeDue(bool endOfFrame);
    void Compact();

    const TimeState& time_;
    std::vector<std::unique_ptr<SequenceRecord>> records_;
    std::unordered_map<uint64_t, SequenceRecord*> byId_;
    uint64_t nextId_ = 1;
    bool hasFinished_ = false;
    bool endOfFrameWaits_ = false;  // some sequence may be waiting for the end of the frame
};

}  // namespace qv
