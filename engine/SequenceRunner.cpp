/*
 * Steps coroutine sequences from the frame loop. Start links a record to its host, registers it by
 * id and resumes the coroutine at once. A timed wait inside it reaches BeginWait, which stores the
 * innermost frame and its wake condition in the current record, and ResumeWaiting or
 * ResumeEndOfFrame later resumes the records that Due accepts. Ending a sequence destroys its
 * frame but leaves its record in records_ until Compact or Clear, so pointers to it stay valid
 * during a pass.
 */
#include "engine/SequenceRunner.h"

#include "engine/Engine.h"
#include "engine/Error.h"
#include "engine/Log.h"
#include "engine/Pool.h"

namespace qv {
namespace {
thread_local SequenceRecord* currentRecord = nullptr;
SequenceRunner* activeRunner = nullptr;
}  // namespace

namespace detail {
void* TakeSequenceFrame(std::size_t size) {
    return BlockPool::Sequences().Take(size);
}
void GiveSequenceFrame(void* p, std::size_t size) noexcept {
    BlockPool::Sequences().Give(p, size);
}

void BeginWait(std::coroutine_handle<> h, WaitKind kind, double amount, std::shared_ptr<const Completion> c) {
    SequenceRecord* r = currentRecord;
    if (!r || !activeRunner) throw Error("A sequence waited outside the engine's sequence runner");
    const TimeState& t = activeRunner->Time();
    // h may belong to a nested sequence, so the next resume continues at the innermost frame; its
    // final suspend then hands control back to the awaiting parent.
    r->leaf = h;
    r->kind = kind;
    r->waitFrame = t.frameCount;
    r->completion = std::move(c);
    if (kind == WaitKind::EndOfFrame) activeRunner->NoteEndOfFrameWait();
    // wake is an absolute time: 0.5 seconds begun at time 10 gives 10.5.
    if (kind == WaitKind::Seconds)
        r->wake = t.time + amount;
    else if (kind == WaitKind::RealSeconds)
        r->wake = t.realtimeSinceStartup + amount;
}
}  // namespace detail

void* SequenceRecord::operator new(std::size_t size) {
    return BlockPool::Sequences().Take(size);
}
void SequenceRecord::operator delete(void* p, std::size_t size) noexcept {
    BlockPool::Sequences().Give(p, size);
}

bool SequenceHandle::Running() const {
    return id_ != 0 && Engine::Get().Sequences().IsRunning(id_);
}

SequenceRunner::~SequenceRunner() {
    Clear();
    if (activeRunner == this) activeRunner = nullptr;
}

SequenceRecord* SequenceRunner::Current() {
    return currentRecord;
}

SequenceHandle SequenceRunner::Start(Behaviour& host, Sequence seq, std::string name) {
    activeRunner = this;
    auto owned = std::make_unique<SequenceRecord>();
    SequenceRecord& r = *owned;
    r.id = nextId_++;
    r.host = &host;
    r.hostClass = std::string(host.ClassName());
    r.hostObject = host.Owner().Name();
    r.name = std::move(name);
    r.root = seq.Release();
    // Appended, so the host's sequences stop in the order they started. The head's prevOnHost
    // is the tail.
    if (SequenceRecord* head = host.sequences_) {
        SequenceRecord* tail = head->prevOnHost;
        tail->nextOnHost = &r;
        r.prevOnHost = tail;
        head->prevOnHost = &r;
    } else {
        host.sequences_ = &r;
        r.prevOnHost = &r;
    }
    records_.push_back(std::move(owned));
    byId_[r.id] = &r;
    // The first step runs inside Start, so a sequence that never waits has already left byId_ when
    // its handle is returned.
    Resume(r, r.root);
    return SequenceHandle(r.id);
}

void SequenceRunner::Resume(SequenceRecord& r, std::coroutine_handle<> h) {
    // A step can start another sequence, which re-enters Resume; restoring the previous record
    // lets the outer step's later waits land in its own record.
    SequenceRecord* previous = currentRecord;
    currentRecord = &r;
    r.running = true;
    // Cleared so that a step which suspends without registering a wait is not taken as due on its
    // old one.
    r.kind = WaitKind::None;
    h.resume();
    r.running = false;
    currentRecord = previous;
    if (r.root.done()) {
        if (r.root.promise().error && !r.stopRequested) {
            try {
                std::rethrow_exception(r.root.promise().error);
            } catch (const std::exception& e) {
                Log("Error in " + r.hostClass + ".sequence " + (r.name.empty() ? "(unnamed)" : r.name) +
                    " on '" + r.hostObject + "': " + e.what());
            }
        }
        End(r);
    } else if (r.stopRequested) {
        End(r);
    }
}

void SequenceRunner::Unlink(SequenceRecord& r) {
    if (!r.host) return;
    SequenceRecord*& head = r.host->sequences_;
    SequenceRecord* next = r.nextOnHost;
    SequenceRecord* prev = r.prevOnHost;
    // With A, B, C linked, A.prevOnHost is C. Removing A makes B the head with prevOnHost C;
    // removing C instead leaves no next, so A.prevOnHost becomes B.
    if (&r == head) {
        head = next;
        if (head) head->prevOnHost = prev;
    } else {
        prev->nextOnHost = next;
        (next ? next : head)->prevOnHost = prev;
    }
    r.prevOnHost = r.nextOnHost = nullptr;
    r.host = nullptr;  // the host may go now; its sequence no longer names it
}

void SequenceRunner::End(SequenceRecord& r) {
    if (r.finished) return;
    // Unlinked even while running, since StopAll loops until the host's list is empty and would
    // otherwise spin on a sequence that stops itself.
    Unlink(r);
    if (r.running) {  // stopped from inside its own step: end it when it next suspends
        r.stopRequested = true;
        return;
    }
    // Set before the frame is destroyed: destructors in it may call back into End, which then
    // returns at once.
    r.finished = true;
    hasFinished_ = true;
    byId_.erase(r.id);
    if (r.root) r.root.destroy();
    r.root = {};
    r.completion.reset();
}

void SequenceRunner::Stop(uint64_t id) {
    auto it = byId_.find(id);
    if (it != byId_.end()) End(*it->second);
}

void SequenceRunner::StopAll(const Behaviour& host) {
    // Ending a sequence unlinks it (and may, through its frame's destruction, end others).
    while (SequenceRecord* r = host.sequences_) End(*r);
}

void SequenceRunner::StopNamed(const Behaviour& host, const std::string& name) {
    // Collected first because End clears nextOnHost. An entry already ended by an earlier one's
    // destruction is still allocated, and End ignores it.
    std::vector<SequenceRecord*> named;
    for (SequenceRecord* r = host.sequences_; r; r = r->nextOnHost) {
        if (r->name == name) named.push_back(r);
    }
    for (SequenceRecord* r : named) End(*r);
}

bool SequenceRunner::IsRunning(uint64_t id) const {
    return byId_.count(id) != 0;
}

bool SequenceRunner::Due(const SequenceRecord& r, bool endOfFrame) const {
    if (r.finished || r.running || r.kind == WaitKind::None) return false;
    if (endOfFrame) return r.kind == WaitKind::EndOfFrame;
    // A wait begun in frame 7 is first eligible in frame 8, even for zero seconds; end-of-frame
    // waits were answered above.
    if (r.waitFrame >= time_.frameCount) return false;
    switch (r.kind) {
        case WaitKind::NextFrame:
            return true;
        case WaitKind::Seconds:
            return time_.time >= r.wake - kWaitTolerance;
        case WaitKind::RealSeconds:
            return time_.realtimeSinceStartup >= r.wake - kWaitTolerance;
        case WaitKind::Completion:
            return !r.completion || r.completion->Done();
        default:
            return false;
    }
}

void SequenceRunner::ResumeWaiting() {
    ResumeDue(false);
}

void SequenceRunner::ResumeEndOfFrame() {
    // Most frames nobody waits for the end of the frame: no pass over every sequence then.
    if (!endOfFrameWaits_) return;
    endOfFrameWaits_ = false;  // set again by the waits begun during the pass
    ResumeDue(true);
}

void SequenceRunner::ResumeDue(bool endOfFrame) {
    activeRunner = this;
    // Sequences started during this pass wait for the next one.
    const size_t n = records_.size();
    // Indexed because a step may append to records_ and reallocate it; the records themselves stay
    // put, and compaction waits until the loop is over.
    for (size_t i = 0; i < n; ++i) {
        SequenceRecord& r = *records_[i];
        if (!Due(r, endOfFrame)) continue;
        Resume(r, r.leaf);
    }
    Compact();
}

void SequenceRunner::Compact() {
    if (!hasFinished_) return;
    std::erase_if(records_, [](const std::unique_ptr<SequenceRecord>& r) { return r->finished; });
    hasFinished_ = false;
}

void SequenceRunner::Clear() {
    for (auto& r : records_) {
        r->running = false;
        End(*r);
    }
    records_.clear();
    byId_.clear();
}

}  // namespace qv
