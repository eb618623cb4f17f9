#pragma once
/// Timed sequences as C++20 coroutines. A behaviour method returning `Sequence` may
/// `co_await NextFrame{}`, `Seconds{t}` (scaled time), `RealSeconds{t}`, `EndOfFrame{}`,
/// `Await(completion)` (a platform completion, e.g. an HTTP reply), or another Sequence
/// (runs it nested and continues when it ends). Start it with Behaviour::StartSequence; it
/// ends when it returns, when its host's object is deactivated or destroyed, or when stopped.
#include <atomic>
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>

namespace qv {

struct SequenceRecord;

namespace detail {
/// Coroutine frames of sequences come from a pool, so a frame's resumes walk them in order.
void* TakeSequenceFrame(std::size_t size);
void GiveSequenceFrame(void* p, std::size_t size) noexcept;
}  // namespace detail

class Sequence {
  public:
    struct promise_type {
        Sequence get_return_object() {
            return Sequence(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
                auto next = h.promise().continuation;
                return next ? next : std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
        static void* operator new(std::size_t size) { return detail::TakeSequenceFrame(size); }
        static void operator delete(void* p, std::size_t size) noexcept {
            detail::GiveSequenceFrame(p, size);
        }

        std::coroutine_handle<> continuation;
        std::exception_ptr error;
    };
    using Handle = std::coroutine_handle<promise_type>;

    Sequence() = default;
    explicit Sequence(Handle h) : handle_(h) {}
    Sequence(Sequence&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
    Sequence& operator=(Sequence&& o) noexcept {
        if (this != &o) {
            Reset();
            handle_ = o.handle_;
            o.handle_ = {};
        }
        return *this;
    }
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;
    ~Sequence() { Reset(); }

    bool Valid() const { return static_cast<bool>(handle_); }
    /// Hands the frame over (the scheduler owns it from then on).
    Handle Release() {
        Handle h = handle_;
        handle_ = {};
        return h;
    }

    // Awaiting a Sequence runs it nested inside the awaiting one.
    bool await_ready() const noexcept { return !handle_ || handle_.done(); }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<> parent) noexcept {
        handle_.promise().continuation = parent;
        return handle_;
    }
    void await_resume() const {
        if (handle_ && handle_.promise().error) std::rethrow_exception(handle_.promise().error);
    }

  private:
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

/// Identifies one started sequence, to stop it. Harmless once the sequence has ended.
class SequenceHandle {
  public:
    SequenceHandle() = default;
    explicit SequenceHandle(uint64_t id) : id_(id) {}
    uint64_t Id() const { return id_; }
    explicit operator bool() const { return id_ != 0; }
    /// True while the sequence has neither finished nor been stopped.
    bool Running() const;

  private:
    uint64_t id_ = 0;
};

/// Set from any thread when a platform operation finishes; a sequence awaiting it resumes on
/// the frame loop in the first frame that sees it done.
class Completion {
  public:
    void MarkDone() { done_.store(true, std::memory_order_release); }
    bool Done() const { return done_.load(std::memory_order_acquire); }

  private:
    std::atomic<bool> done_{false};
};

enum class WaitKind { None, NextFrame, Seconds, RealSeconds, EndOfFrame, Completion };

namespace detail {
/// Registers the wait of the sequence being resumed now; false when called outside one.
void BeginWait(std::coroutine_handle<> h, WaitKind kind, double amount,
               std::shared_ptr<const Completion> completion = nullptr);
}  // namespace detail

struct WaitAwaiter {
    WaitKind kind;
    double amount = 0;
    std::shared_ptr<const Completion> completion;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const { detail::BeginWait(h, kind, amount, completion); }
    void await_resume() const noexcept {}
};

struct NextFrame {
    WaitAwaiter operator co_await() const { return {WaitKind::NextFrame, 0, nullptr}; }
};
struct EndOfFrame {
    WaitAwaiter operator co_await() const { return {WaitKind::EndOfFrame, 0, nullptr}; }
};
/// Waits this many seconds of scaled time (never resumes in the frame the wait began).
struct Seconds {
    double seconds;
    WaitAwaiter operator co_await() const { return {WaitKind::Seconds, seconds, nullptr}; }
};
/// Waits this many seconds of real time; keeps running at time scale 0.
struct RealSeconds {
    double seconds;
    WaitAwaiter operator co_await() const { return {WaitKind::RealSeconds, seconds, nullptr}; }
};
inline WaitAwaiter Await(std::shared_ptr<const Completion> c) {
    return {WaitKind::Completion, 0, std::move(c)};
}

}  // namespace qv
