#pragma once
/// Counts the objects a scene or template tree will create, placed templates included, before
/// anything is built. A chain of small templates that each place the next twice asks for 2^n
/// objects; that must be refused while it still costs nothing, with the chain named.
#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/JsonDocument.h"

namespace qv {

class JsonTemplate;

class LoadWeight {
  public:
    /// Counting stops once it passes `limit` (the result is then limit + 1).
    explicit LoadWeight(size_t limit) : limit_(limit) {}

    struct Result {
        size_t objects = 0;
        /// The placed templates that weigh most, outermost first (resource paths).
        std::vector<std::string> chain;
    };
    /// The weight of one object tree (a scene's root object, or a template's). Broken data
    /// counts as nothing: the build reports it where it is.
    Result Weigh(const JsonValue& object);

  private:
    struct Heaviest {
        size_t objects = 0;
        std::string path;
        const JsonTemplate* t = nullptr;
    };
    struct Memo {
        size_t objects = 0;
        Heaviest heaviest;
        bool busy = false;  // being weighed: a template that places itself weighs nothing more
    };
    size_t Object(const JsonValue& o, size_t level, size_t chain, Heaviest& heaviest);
    size_t Template(const std::string& path, size_t level, size_t chain, const JsonTemplate*& t);
    size_t Add(size_t a, size_t b) const { return a + b > limit_ ? limit_ + 1 : a + b; }

    size_t limit_;
    std::unordered_map<const JsonTemplate*, Memo> memo_;
};

}  // namespace qv
