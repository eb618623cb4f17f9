#pragma once
/// Events of the platform's services (advert loaded, closed ...). `Connect` returns a
/// `Connection` that undoes itself when destroyed, so a behaviour holding its connections is
/// unsubscribed with it, also when the signal's owner outlives it (the SDK's rewarded video) or
/// dies first (a destroyed banner). Frame loop only: neither side is locked.
#include <functional>
#include <memory>
#include <vector>

namespace qv {

namespace detail {
struct SlotBase {
    bool live = true;
};
}  // namespace detail

class Connection {
  public:
    Connection() = default;
    explicit Connection(std::weak_ptr<detail::SlotBase> slot) : slot_(std::move(slot)) {}
    Connection(Connection&&) noexcept = default;
    Connection& operator=(Connection&& o) noexcept {
        if (this != &o) {
            Disconnect();
            slot_ = std::move(o.slot_);
        }
        return *this;
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() { Disconnect(); }

    void Disconnect() {
        if (auto s = slot_.lock()) s->live = false;
        slot_.reset();
    }
    bool Connected() const {
        auto s = slot_.lock();
        return s && s->live;
    }

  private:
    std::weak_ptr<detail::SlotBase> slot_;
};

template <class... Args>
class Signal {
  public:
    [[nodiscard]] Connection Connect(std::function<void(Args...)> fn) {
        auto slot = std::make_shared<Slot>();
        slot->fn = std::move(fn);
        slots_.push_back(slot);
        return Connection(slot);
    }
    /// Calls every live slot in connection order. A slot may disconnect itself or others, or
    /// destroy the signal's owner: the call list is a copy, and a slot disconnected meanwhile
    /// is skipped.
    void Emit(Args... args) {
        std::erase_if(slots_, [](const std::shared_ptr<Slot>& s) { return !s->live; });
        const std::vector<std::shared_ptr<Slot>> calls = slots_;
        for (const auto& s : calls) {
            if (s->live) s->fn(args...);
        }
    }
    size_t Count() const {
        size_t n = 0;
        for (const auto& s : slots_) n += s->live ? 1 : 0;
        return n;
    }

  private:
    struct Slot : detail::SlotBase {
        std::function<void(Args...)> fn;
    };
    std::vector<std::shared_ptr<Slot>> slots_;
};

}  // namespace qv
