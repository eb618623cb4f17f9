#include "app/Program.h"

#include "app/AssetPlaces.h"
#include "app/CommandLine.h"
#include "app/FailureReport.h"
#include "app/GameRun.h"
#include "app/Paths.h"
#include "app/Registration.h"
#include "app/RunTeardown.h"
#include "engine/ClassRegistry.h"
#include "engine/Engine.h"
#include "engine/OutsideText.h"
#include "engine/Resources.h"
#include "engine/Trace.h"
#include "engine/level/AssetChecker.h"
#include "engine/level/LevelSchema.h"
#include "engine/level/Levels.h"
#include "engine/ui/UiDump.h"
#include "platform/QuitRequest.h"
#include "platform/SystemLanguage.h"
#include "platform/UrlOpener.h"

namespace qv {
namespace {
namespace fs = std::filesystem;

/// A run starts at frame 0 with no input and every class registered, also when called twice in
/// a process; the traces asked for are on and the assets folder chosen.
void PrepareEngine(const Options& o) {
    Engine::Reset();
    RegisterAllClasses(ClassRegistry::Get());
    if (o.tracePhysics) Trace::Enable("physics");
    if (o.traceUi) Trace::Enable("ui");
    if (o.traceLevels) Trace::Enable("levels");
    if (o.dumpUi) Trace::Enable(UiDumper::kChannel);
    Resources::SetRoots(FindAssetRoots(o.checkDir.empty() ? o.assets : o.checkDir, !o.check));
    InstallLevelModule();
}

/// The process's services that outlast a run: its language, its URL opener, no quit asked for.
void InstallProcessServices(const Options& o) {
    if (!o.language.empty()) Service<SystemLanguage>::Emplace<ChosenLanguage>(LocaleForOption(o.language));
    QuitRequest::Clear();
    // Only a run with a player opens pages; a headless run records the addresses it was asked for.
    if (o.headless)
        Service<UrlOpener>::Reset();
    else
        Service<UrlOpener>::Emplace<XdgUrlOpener>();
}

// Needs the asset roots to be set, since it reads the first of them. Warnings are listed and
// counted but leave the exit code at 0; a single problem makes it 1.
int RunCheck(std::ostream& out) {
    const CheckReport report = CheckAssets();
    for (const std::string& line : report.problems) out << Printable(line) << "\n";
    for (const std::string& line : report.warnings) out << Printable(line) << "\n";
    out << "check " << Resources::Roots().front().string() << ": " << report.scenes << " scenes, "
        << report.templates << " templates, " << report.problems.size()
        << (report.problems.size() == 1 ? " problem" : " problems");
    if (!report.warnings.empty())
        out << ", " << report.warnings.size() << (report.warnings.size() == 1 ? " warning" : " warnings");
    out << "\n";
    return report.problems.empty() ? 0 : 1;
}

/// `quorvel schema`: needs the classes, not the assets.
int WriteSchema(std::ostream& out) {
    RegisterAllClasses(ClassRegistry::Get());
    out << LevelSchema(ClassRegistry::Get()).dump(2) << "\n";
    return 0;
}

}  // namespace

int RunProgram(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    Options o;
    if (const std::optional<int> done = ParseCommandLine(argc, argv, o, out, err)) return *done;
    if (o.paths) return PrintPaths(o.dataDir, out);
    if (o.schema) return WriteSchema(out);
    try {
        PrepareEngine(o);
        InstallProcessServices(o);
        if (o.check) return RunCheck(out);
    } catch (const std::exception& e) {
        RunTeardown().EndAfterError();  // before any run: no store or lock of one to close
        ReportRunFailure(err, e.what(), !o.headless && !o.check);
        return 1;
    }
    return RunGame(o, out, err);
}

}  // namespace qv
