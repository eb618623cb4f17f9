#pragma once
/// `quorvel check`: loads every scene and template of the first asset root with the level
/// loader (without running any hook) and verifies the wiring: every reference resolves, and
/// every method name held in a binding or a method-name field exists on its target (an object
/// target: on one of its behaviours; a component target: on that component's class); then the
/// checks each class adds for its own values (ClassInfo::RequiredField, ClassInfo::Check) and
/// the file rules the libraries add (CheckRules.h).
#include <string>
#include <vector>

namespace qv {

struct CheckReport {
    int scenes = 0;                     ///< scene files read
    int templates = 0;                  ///< template resources read (inline templates are not counted)
    std::vector<std::string> problems;  ///< one line each, "FILE: PATH: cause"
    /// Legal but suspicious values (the warnings of ClassInfo::Check), one line each,
    /// "FILE: PATH: warning: cause"; they do not fail the check.
    std::vector<std::string> warnings;
};

/// Checks the assets of Resources::Roots().front() (set the roots first). Objects are built
/// inside a creation batch and destroyed before it closes, so no created hook runs.
CheckReport CheckAssets();

}  // namespace qv
