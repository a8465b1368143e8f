#pragma once
// Fixtures of the engine core and scene tests: a component that writes its
// lifecycle calls to a trace, a system that marks the frame's engine steps,
// fixed-step helpers, and a content folder (project, scenes, templates) in a
// temp dir.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/scene/Assets.h"
#include "support/Run.h"

namespace coretest {

inline constexpr double kFrame = 1.0 / 60;

using Trace = std::vector<std::string>;

// The trace the fixtures write to while a TraceScope is alive.
inline Trace* gTrace = nullptr;
inline void note(std::string line) {
    if (gTrace) gTrace->push_back(std::move(line));
}

struct TraceScope {
    Trace lines;
    TraceScope() { gTrace = &lines; }
    ~TraceScope() { gTrace = nullptr; }
    TraceScope(const TraceScope&) = delete;
    // The lines that contain `part`, in order.
    Trace with(std::string_view part) const {
        Trace out;
        for (const auto& l : lines)
            if (l.find(part) != std::string::npos) out.push_back(l);
        return out;
    }
    size_t count(std::string_view line) const {
        size_t n = 0;
        for (const auto& l : lines) n += l == line;
        return n;
    }
};

// Writes "label.hook" for every lifecycle call; update and lateUpdate only
// while traceFrames is on. "Ping" is an operation for delayed calls.
struct Tracer : engine::Component {
    std::string label = "t";
    bool traceFrames = true;
    int pings = 0;

    Tracer() = default;
    explicit Tracer(std::string name) : label(std::move(name)) {}

    void awake() override { note(label + ".awake"); }
    void onEnable() override { note(label + ".onEnable"); }
    void start() override { note(label + ".start"); }
    void update() override {
        if (traceFrames) note(label + ".update");
    }
    void lateUpdate() override {
        if (traceFrames) note(label + ".lateUpdate");
    }
    void onDisable() override { note(label + ".onDisable"); }
    void onDestroy() override { note(label + ".onDestroy"); }
    void Ping() {
        ++pings;
        note(label + ".Ping");
    }

    static void reflect(engine::TypeBuilder<Tracer>& b) {
        b.field("label", &Tracer::label).field("traceFrames", &Tracer::traceFrames);
        b.op("Ping", &Tracer::Ping);
    }
};

// Marks the engine steps that systems take part in.
struct TraceSystem : engine::System {
    void afterInput(engine::World&) override { note("input"); }
    void physicsStep(engine::World&) override { note("physics"); }
    void afterFrame(engine::World&) override { note("frameEnd"); }
};

inline void registerTracer() {
    engine::registerType<Tracer>("TestTracer");
}

inline void steps(engine::World& w, int frames, double frameSeconds = kFrame) {
    for (int i = 0; i < frames; ++i) w.step(frameSeconds);
}

// Labelled before it is added, so its awake is traced under the label.
inline Tracer& addTracer(engine::Object& o, std::string label) {
    return o.addComponent<Tracer>(std::move(label));
}

// An assets folder of its own. Files are written first; the Assets (which
// reads project.json when made) is made on first use.
class Content {
public:
    Content() {
        registerTracer();
        write("project.json", R"({"tags": ["Item", "Drop"], "layers": {"Track": 8}})");
    }
    void write(const std::string& rel, const std::string& text) const { dir_.write(rel, text); }
    void scene(const std::string& name, const std::string& text) const {
        write("scenes/" + name + ".json", text);
    }
    void templ(const std::string& name, const std::string& text) const {
        write("templates/" + name + ".json", text);
    }
    engine::Assets& assets() {
        if (!assets_) assets_.emplace(dir_.path());
        return *assets_;
    }
    engine::WorldConfig config() { return engine::WorldConfig{.assets = &assets()}; }

private:
    testing_support::TempDir dir_;
    std::optional<engine::Assets> assets_;
};

}  // namespace coretest
