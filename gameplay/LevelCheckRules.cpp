/*
 * Checks a loaded file for the objects and settings that the run relies on and reports what is
 * missing as text. Four independent rules cover the level basics, the goal, the level names and
 * the HUD. Each walks the object trees through ForEachObject, directly or through All and
 * FindActive, and appends its findings to the problem list. A rule whose subject does not occur in
 * the file adds nothing.
 */
#include "gameplay/LevelCheckRules.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/ClassRegistry.h"
#include "engine/SceneObject.h"
#include "engine/anim/Animation.h"
#include "engine/level/CheckRules.h"
#include "engine/ui/Graphics.h"
#include "gameplay/CharacterMover.h"
#include "gameplay/Checkpoint.h"
#include "gameplay/GameScript.h"
#include "gameplay/NextLevel.h"
#include "gameplay/Persistency.h"
#include "gameplay/Quorvel.h"
#include "gameplay/RightButton.h"
#include "interface/EndGame.h"
#include "interface/InGameScript.h"

namespace {

// Visits parents before their children and siblings in order, without filtering by active state.
// The explicit stack keeps deep trees off the call stack.
void ForEachObject(const std::vector<qv::SceneObject*>& roots,
                   const std::function<void(qv::SceneObject&)>& fn) {
    // Filled in reverse because the stack pops from its back: roots A, B go in as B, A, and A is
    // visited first.
    std::vector<qv::SceneObject*> stack(roots.rbegin(), roots.rend());
    while (!stack.empty()) {
        qv::SceneObject* o = stack.back();
        stack.pop_back();
        fn(*o);
        // With 3 children i runs 2, 1, 0, which leaves child 0 on top. With none the body is
        // skipped, although the index is unsigned.
        for (size_t i = o->ChildCount(); i-- > 0;) stack.push_back(o->Child(i));
    }
}

// Collects in visiting order, with several components on one object each listed and inactive
// objects not filtered out.
template <class T>
std::vector<T*> All(const std::vector<qv::SceneObject*>& roots) {
    std::vector<T*> out;
    ForEachObject(roots, [&](qv::SceneObject& o) {
        for (T* t : o.GetComponents<T>()) out.push_back(t);
    });
    return out;
}

/// The first object of that name that is active, as the game's lookup by name sees it.
qv::SceneObject* FindActive(const std::vector<qv::SceneObject*>& roots, const std::string& name) {
    qv::SceneObject* found = nullptr;
    ForEachObject(roots, [&](qv::SceneObject& o) {
        // The walk cannot stop early, so `!found` keeps the first match. ActiveInHierarchy also
        // rules out an active object below an inactive parent.
        if (!found && o.Name() == name && o.ActiveInHierarchy()) found = &o;
    });
    return found;
}

std::string Quoted(const std::string& s) {
    return "\"" + s + "\"";
}

bool Listed(const qv::CheckedFile& f, const std::string& name) {
    return std::find(f.buildList.begin(), f.buildList.end(), name) != f.buildList.end();
}

/// A level scene: one that holds any part of the run.
bool IsLevel(const qv::CheckedFile& f) {
    // One of these parts is enough, so a level that lacks its knight, for example, is still
    // recognised and reported.
    return !All<GameScript>(f.roots).empty() || !All<Persistency>(f.roots).empty() ||
           !All<CharacterMover>(f.roots).empty() || !All<NextLevel>(f.roots).empty() ||
           !All<Quorvel>(f.roots).empty();
}

void CheckLevel(const qv::CheckedFile& f, qv::CheckProblems& out) {
    if (!f.scene || !IsLevel(f)) return;
    const qv::SceneObject* knight = FindActive(f.roots, "Knight");
    // Only the first active "Knight" counts: a second one that has the component does not satisfy
    // the rule.
    if (!knight || !knight->GetComponent<CharacterMover>())
        out.push_back(f.file + ": a level needs an active \"Knight\" with CharacterMover");
    const qv::SceneObject* statue = FindActive(f.roots, "Checkpoint");
    if (!statue || !statue->GetComponent<Checkpoint>())
        out.push_back(f.file +
                      ": a level needs an active \"Checkpoint\" statue with Checkpoint (the respawn point "
                      "after a death)");
    // Unlike the knight and the statue, this one is found by component alone, under whatever name.
    if (All<Persistency>(f.roots).empty())
        out.push_back(f.file + ": a level needs an object with Persistency");
}

void CheckGoal(const qv::CheckedFile& f, qv::CheckProblems& out) {
    if (All<Quorvel>(f.roots).empty()) return;
    // The knight's victory uses these objects by name, so a missing one would otherwise show only
    // once a run is won.
    const qv::SceneObject* ending = FindActive(f.roots, "EndingText");
    if (!ending || !ending->GetComponent<qv::Animation>())
        out.push_back(f.file + ": the goal needs an active \"EndingText\" with an Animation");
    for (const char* label : {"DeathText", "DeathTextShadow"}) {
        const qv::SceneObject* o = FindActive(f.roots, label);
        if (!o || !o->GetComponent<qv::Text>())
            out.push_back(f.file + ": the goal needs an active " + Quoted(label) + " with a Text label");
    }
    const qv::SceneObject* canvas = FindActive(f.roots, "Canvas");
    const EndGame* end = canvas ? canvas->GetComponent<EndGame>() : nullptr;
    // A missing "Canvas" and one without EndGame share this message; m_GameEnd is read only when
    // `end` is set.
    if (!end)
        out.push_back(f.file + ": the goal needs an active \"Canvas\" with EndGame");
    else if (!end->m_GameEnd)
        out.push_back(f.file + ": EndGame on \"Canvas\" has no m_GameEnd");
}

void CheckLevelNames(const qv::CheckedFile& f, qv::CheckProblems& out) {
    for (const NextLevel* exit : All<NextLevel>(f.roots)) {
        if (!Listed(f, exit->nextLevelName))
            out.push_back(f.file + ": NextLevel on " + Quoted(exit->Owner().Name()) + ": nextLevelName " +
                          Quoted(exit->nextLevelName) + " is not in the build list");
    }
    for (const RightButton* start : All<RightButton>(f.roots)) {
        if (!Listed(f, start->firstLevel))
            out.push_back(f.file + ": RightButton on " + Quoted(start->Owner().Name()) + ": firstLevel " +
                          Quoted(start->firstLevel) + " is not in the build list");
    }
}

/// Whether some binding or method-name field of the file calls `method` on `hud`.
bool Bound(const std::vector<qv::SceneObject*>& roots, const InGameScript& hud, const std::string& method) {
    bool bound = false;
    std::vector<qv::Wiring> wiring;
    ForEachObject(roots, [&](qv::SceneObject& o) {
        for (const auto& c : o.Components()) {
            // After a match the remaining components are skipped; a component without class
            // information has no wiring to collect.
            if (bound || !c->Class()) continue;
            // The vector is reused for the whole walk, so the entries of the previous component
            // must go first.
            wiring.clear();
            c->Class()->CollectWiring(*c, wiring);
            for (const qv::Wiring& w : wiring) {
                // Wiring that names a component must name this very HUD; wiring with only an
                // object counts when that object owns the HUD.
                const bool reaches = w.component ? w.component == &hud : w.object == &hud.Owner();
                if (reaches && w.method == method) bound = true;
            }
        }
    });
    return bound;
}

void CheckHud(const qv::CheckedFile& f, qv::CheckProblems& out) {
    for (const GameScript* boot : All<GameScript>(f.roots)) {
        if (!boot->inGameHud)
            out.push_back(f.file + ": GameScript on " + Quoted(boot->Owner().Name()) + " has no inGameHud");
    }
    for (const InGameScript* hud : All<InGameScript>(f.roots)) {
        const std::string where = f.file + ": InGameScript on " + Quoted(hud->Owner().Name());
        if (!hud->inGameHud) out.push_back(where + " has no inGameHud (the play screen)");
        if (!hud->pauseHud) out.push_back(where + " has no pauseHud (the pause screen)");
        // Handlers are matched as text, so these strings must follow any renaming of the bound
        // methods.
        for (const char* handler : {"OnPauseClicked", "OnResumeClicked", "MainClicked"}) {
            if (!Bound(f.roots, *hud, handler))
                out.push_back(where + ": no button is bound to " + Quoted(handler));
        }
    }
}

}  // namespace

void RegisterLevelCheckRules() {
    // Each rule goes in under its own name, and adding it again replaces it instead of reporting
    // problems twice.
    qv::AddCheckRule("gameplay.level", CheckLevel);
    qv::AddCheckRule("gameplay.goal", CheckGoal);
    qv::AddCheckRule("gameplay.levelNames", CheckLevelNames);
    qv::AddCheckRule("gameplay.hud", CheckHud);
}
