/*
 * Declares the components that the scene tests attach through JSON, and ties each field to the key
 * it is read from. A type's reflect lists its fields, registerSceneTypes gives the types the names
 * scene files use, and the check registered in Kinds throws on bad weights. Registration has to
 * run before a scene or template naming these types is read, so the test fixtures call it in
 * SetUp.
 */
#pragma once
// Component types for the scene loading tests: one with a field of every
// kind the loader reads, the component it refers to, and a checked type.
#include <string>
#include <vector>

#include "../core/Fixtures.h"
#include "engine/core/ContentError.h"
#include "engine/scene/TemplateRef.h"

namespace scenetest {

enum class Lane { Middle, Left, Right };

struct Stats {
    int hp = 0;
    float armor = 0;
    static void reflect(engine::RecordBuilder<Stats>& b) {
        b.field("hp", &Stats::hp).field("armor", &Stats::armor);
    }
};

// What a Kinds component refers to.
struct Target : engine::Component {
    int value = 0;
    static void reflect(engine::TypeBuilder<Target>& b) { b.field("value", &Target::value); }
};

struct Kinds : engine::Component {
    bool flag = false;
    int count = 1;
    float speed = 1;
    std::string title = "untitled";
    engine::Vec3 offset{0};
    engine::Color tint;
    Lane lane = Lane::Middle;
    std::vector<float> weights;
    Stats stats;
    engine::Ref<engine::Object> target;
    engine::Ref<Target> other;
    engine::TemplateRef spawn;

    static void reflect(engine::TypeBuilder<Kinds>& b) {
        b.field("flag", &Kinds::flag)
            .field("count", &Kinds::count)
            .field("speed", &Kinds::speed)
            .field("title", &Kinds::title)
            .field("offset", &Kinds::offset)
            .field("tint", &Kinds::tint)
            .field("lane", &Kinds::lane)
            .field("weights", &Kinds::weights)
            .field("stats", &Kinds::stats)
            .field("target", &Kinds::target)
            .field("other", &Kinds::other)
            .field("spawn", &Kinds::spawn);
        // Authored weights are never negative.
        b.check([](Kinds& k) {
            // Stops at the first negative weight and puts its index in the path: {0.5, -1, 2}
            // fails at "weights/1".
            for (size_t i = 0; i < k.weights.size(); ++i)
                if (k.weights[i] < 0)
                    throw engine::CheckFailure{"weights/" + std::to_string(i),
                                               "must not be negative"};
        });
    }
};

// Runs again for each test; registerType hands back the entry it already has for a type.
inline void registerSceneTypes() {
    coretest::registerTracer();
    engine::registerType<Target>("TestTarget");
    engine::registerType<Kinds>("TestKinds");
}

}  // namespace scenetest

// The numbers must agree with the enumerators' own values, since a scene may write a lane either
// way: "Right" or 2.
LR_ENUM_NAMES(scenetest::Lane, {"Middle", 0}, {"Left", 1}, {"Right", 2});
