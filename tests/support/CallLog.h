#pragma once
/// What a fake, a stand-in behaviour or a bound method was asked to do, one text per call in
/// the order received ("Ping@3", "Door:Open"). Read like the list it holds (gtest and gmock
/// compare and print it as one), counted per call, and cleared between steps of a case.
#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qv::test {

class CallLog {
  public:
    using value_type = std::string;
    using const_iterator = std::vector<std::string>::const_iterator;

    void Add(std::string call) { calls_.push_back(std::move(call)); }
    void clear() { calls_.clear(); }

    /// How many calls were exactly `call`.
    int Count(std::string_view call) const {
        return static_cast<int>(std::count(calls_.begin(), calls_.end(), call));
    }
    bool Has(std::string_view call) const { return Count(call) > 0; }
    const std::vector<std::string>& Calls() const { return calls_; }

    bool empty() const { return calls_.empty(); }
    std::size_t size() const { return calls_.size(); }
    const std::string& operator[](std::size_t i) const { return calls_[i]; }
    const std::string& back() const { return calls_.back(); }
    const_iterator begin() const { return calls_.begin(); }
    const_iterator end() const { return calls_.end(); }

    friend bool operator==(const CallLog& log, const std::vector<std::string>& calls) {
        return log.calls_ == calls;
    }

  private:
    std::vector<std::string> calls_;
};

}  // namespace qv::test
