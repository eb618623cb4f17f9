// Level data from outside bytes: each input is read as a scene file and built in both passes.
// Bad data must end in the loader's error (file, JSON path, cause), never in a crash, and a
// failed build must leave no object behind.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ClassRegistry.h"
#include "engine/Engine.h"
#include "engine/JsonRead.h"
#include "engine/Log.h"
#include "engine/level/SceneBuilder.h"

namespace {

enum class Mood { Calm, Angry };

struct Probe : qv::Behaviour {
    int count = 0;
    float speed = 0;
    bool on = false;
    std::string label;
    qv::Vec3 where;
    qv::Quat turn;
    qv::Color tint;
    Mood mood = Mood::Calm;
    std::vector<int> numbers;
    qv::Ref<qv::SceneObject> other;
    qv::Ref<Probe> peer;
    std::vector<qv::EventBinding> onPoke;
    std::string method;
    qv::Ref<qv::SceneObject> methodTarget;
    qv::TemplateRef spawn;
    void Poke() {}
    static void Describe(qv::ClassInfo<Probe>& c) {
        c.Field("count", &Probe::count);
        c.Field("speed", &Probe::speed);
        c.Field("on", &Probe::on);
        c.Field("label", &Probe::label);
        c.Field("where", &Probe::where);
        c.Field("turn", &Probe::turn);
        c.Field("tint", &Probe::tint);
        c.Field("mood", &Probe::mood);
        c.Field("numbers", &Probe::numbers);
        c.Field("other", &Probe::other);
        c.Field("peer", &Probe::peer);
        c.Field("onPoke", &Probe::onPoke);
        c.MethodNameField("method", &Probe::method, &Probe::methodTarget);
        c.Field("methodTarget", &Probe::methodTarget);
        c.Field("spawn", &Probe::spawn);
        c.Method("Poke", &Probe::Poke);
    }
};

}  // namespace

template <>
struct qv::EnumNames<Mood> {
    static constexpr std::pair<const char*, Mood> values[] = {{"Calm", Mood::Calm}, {"Angry", Mood::Angry}};
};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        if (qv::ClassRegistry::Get().BeginModule("test:Probe"))
            qv::ClassRegistry::Get().Register<Probe>("Probe");
        return true;
    }();
    (void)ready;
    // The game's own reader: its nesting limit is part of what keeps a hostile scene harmless.
    std::shared_ptr<const qv::JsonDocument> doc;
    try {
        doc = qv::ParseJsonDocument(std::string(reinterpret_cast<const char*>(data), size), "fuzz.json");
    } catch (const qv::Error&) {
        return 0;
    }
    qv::LogCapture quiet;
    qv::Engine& engine = qv::Engine::Get();
    {
        qv::SceneBuilder builder;
        try {
            qv::Engine::CreationBatch batch(engine);
            builder.BuildScene(doc->Root(), "fuzz.json");
            builder.Fill();
        } catch (const std::exception&) {
            builder.Discard();
            if (!engine.Roots().empty()) std::abort();  // a failed build left objects behind
        }
    }
    engine.Shutdown();
    return 0;
}
