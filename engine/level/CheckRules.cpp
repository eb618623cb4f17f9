/*
 * Holds one process-wide list of named check rules and runs them in turn over a file.
 */
#include "engine/level/CheckRules.h"

#include <utility>

namespace qv {
namespace {
// Created on first use, so a rule may be added even during static initialization.
std::vector<std::pair<std::string, CheckRule>>& Rules() {
    static std::vector<std::pair<std::string, CheckRule>> rules;
    return rules;
}
}  // namespace

void AddCheckRule(const std::string& name, CheckRule rule) {
    for (auto& [n, r] : Rules()) {
        if (n == name) {
            r = std::move(rule);
            return;
        }
    }
    Rules().emplace_back(name, std::move(rule));
}

void RunCheckRules(const CheckedFile& file, CheckProblems& out) {
    for (const auto& [name, rule] : Rules()) rule(file, out);
}

}  // namespace qv
