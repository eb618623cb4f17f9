#pragma once
/// Check rules that the libraries above the engine add to `quorvel check`: each rule looks at
/// one built scene or template resource (objects made, fields filled, no hook run) and reports
/// what the game needs of it that the loader cannot know (a level's knight, an exit's target).
///
///   qv::AddCheckRule("gameplay.levels", [](const qv::CheckedFile& f, qv::CheckProblems& out) {
///       if (f.scene && !FindIn(f.roots, "Knight")) out.push_back(f.file + ": no \"Knight\"");
///   });
#include <functional>
#include <string>
#include <vector>

namespace qv {

class SceneObject;

/// What a rule sees of one file. Valid during the rule's call only.
struct CheckedFile {
    const std::string& file;                    ///< the file's path, to start each problem line with
    bool scene = false;                         ///< a scene (true) or a template resource
    int buildIndex = -1;                        ///< the scene's index in the build list, or -1
    const std::vector<std::string>& buildList;  ///< the scene names of the build list, in order
    const std::vector<SceneObject*>& roots;     ///< the objects built from the file, in file order
};

/// One line per problem, "FILE: cause".
using CheckProblems = std::vector<std::string>;
using CheckRule = std::function<void(const CheckedFile&, CheckProblems&)>;

/// Adds `rule` under `name`; a rule added again under the same name replaces the first, so a
/// library's registration may run more than once. Rules run in the order first added.
void AddCheckRule(const std::string& name, CheckRule rule);
/// Runs every rule on `file`, appending their problems to `out`.
void RunCheckRules(const CheckedFile& file, CheckProblems& out);

}  // namespace qv
