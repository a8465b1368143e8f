// How the follow camera frames the run, from the real "GamePlay" files: the
// runner stands in the lower part of the picture and the road of its own lane
// stays in view 30 units ahead, at a run's first speed and at its top speed,
// on a phone held upright, a narrow phone and a wide window. An obstacle put
// 30 units ahead in the runner's lane must be drawn, and drawn whole: neither
// the runner's own pixels nor the head-up display may cover it.
#include <gtest/gtest.h>

#include "SceneShot.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Canvas.h"
#include "game/run/GameAttribute.h"
#include "game/runner/ControlleScrip.h"
#include "game/track/PatternystemScrip.h"
#include "support/RequireGl.h"

using engine::Object;
using engine::ScreenRect;
using engine::Vec2;
using engine::Vec3;
using namespace sceneshot;

namespace {

struct Case {
    int width, height;
    float speed;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.width << "x" << c.height << " at speed " << c.speed;
}

// Pixels that differ between two pictures of one size, as a mask.
std::vector<bool> difference(const Picture& a, const Picture& b) {
    std::vector<bool> mask(size_t(a.width) * a.height, false);
    a.each(a.whole(), [&](int x, int y) {
        const Rgb p = a.at(x, y), q = b.at(x, y);
        if (std::abs(p.r - q.r) > 24 || std::abs(p.g - q.g) > 24 || std::abs(p.b - q.b) > 24)
            mask[size_t(y) * a.width + x] = true;
    });
    return mask;
}

long countOf(const std::vector<bool>& m) {
    return long(std::count(m.begin(), m.end(), true));
}

// The highest row (y up) of a mask, or -1 when it is empty.
int topRow(const std::vector<bool>& m, int width) {
    for (size_t i = m.size(); i-- > 0;)
        if (m[i]) return int(i / size_t(width));
    return -1;
}

void setDrawn(Object& root, bool on) {
    std::vector<engine::MeshRenderer*> renderers;
    root.getComponentsInChildren(renderers, true);
    for (engine::MeshRenderer* r : renderers) r->setEnabled(on);
}

class Framing : public ::testing::TestWithParam<Case> {};

TEST_P(Framing, TheRunnersLaneIsInViewThirtyUnitsAheadAndTheRunnerStandsLow) {
    const Case c = GetParam();
    RunScene scene(Profile::Core33, c.width, c.height);
    if (!scene.unavailable().empty()) LR_NO_GL(scene.unavailable());
    engine::World& world = scene.world();
    ASSERT_TRUE(scene.stepUntil([] { return bool(game::ControlleScrip::instace); }, 3000));
    game::ControlleScrip& runner = *game::ControlleScrip::instace;
    game::GameAttribute& run = *game::GameAttribute::gameAttribute;
    run.ageless = true;
    // An empty road ahead, so only the runner can stand in front of the probe.
    std::vector<Object*> items;
    world.findAllWithTag("Item", items);
    for (Object* o : items) o->setActive(false);
    ASSERT_TRUE(scene.stepUntil([&] { return runner.object().position().z > 2; }, 300));
    run.speed = c.speed;
    scene.step(45);  // the camera settles behind the runner at this speed
    const Vec3 feet = runner.object().position();
    ASSERT_GT(feet.z, 7) << "the runner never ran";

    Object* ui = world.find("UI");
    ASSERT_NE(ui, nullptr);
    // The runner's own pixels.
    setDrawn(runner.object(), false);
    ui->setActive(false);
    const Picture bare = scene.draw();
    setDrawn(runner.object(), true);
    const std::vector<bool> runnerMask = difference(scene.draw(), bare);
    ui->setActive(true);

    // 30 ahead, and close enough that at top speed it is under half a second away.
    for (const float ahead : {30.0f, 8.0f}) {
        SCOPED_TRACE(testing::Message() << "an obstacle " << ahead << " units ahead");
        Object& probe =
            world.instantiate(world.assets().templ(world, "track/items/Barrier"),
                              Vec3(feet.x, 0, feet.z + ahead), engine::Quat(1, 0, 0, 0));
        // As the player sees it, everything else drawn.
        const Picture with = scene.draw();
        if (ahead == 30)
            with.write(shotPath("framing-" + std::to_string(c.width) + "x" +
                                std::to_string(c.height) + "-speed" + std::to_string(int(c.speed)) +
                                ".png"));
        probe.setActive(false);
        const std::vector<bool> seen = difference(with, scene.draw());
        // Alone: no runner, no screens.
        setDrawn(runner.object(), false);
        ui->setActive(false);
        probe.setActive(true);
        const std::vector<bool> whole = difference(scene.draw(), bare);
        setDrawn(runner.object(), true);
        ui->setActive(true);
        probe.setActive(false);  // destroyed at the end of a frame, and none comes
        world.destroy(probe);

        const long probePixels = countOf(whole);
        EXPECT_GT(probePixels, 0.0002 * c.height * c.height) << "not drawn";
        EXPECT_GT(double(countOf(seen)), 0.95 * double(probePixels))
            << "the runner or the screens cover it";
        long behindRunner = 0;
        for (size_t i = 0; i < whole.size(); ++i) behindRunner += whole[i] && runnerMask[i];
        EXPECT_LT(behindRunner, 0.02 * probePixels) << "it lies behind the runner";
    }

    // The runner in the lower part of the picture, its feet on it.
    const int runnerTop = topRow(runnerMask, c.width);
    ASSERT_GE(runnerTop, 0) << "the runner is not drawn";
    EXPECT_LT(runnerTop, 0.42 * c.height) << "the runner stands too high in the picture";
    long lowest = c.height;
    for (size_t i = 0; i < runnerMask.size(); ++i)
        if (runnerMask[i]) lowest = std::min(lowest, long(i / size_t(c.width)));
    EXPECT_GT(lowest, 0.04 * c.height) << "the runner's feet are cut off";
}

INSTANTIATE_TEST_SUITE_P(Sizes, Framing,
                         ::testing::Values(Case{540, 960, 5}, Case{540, 960, 20}, Case{360, 800, 5},
                                           Case{360, 800, 20}, Case{1280, 720, 5},
                                           Case{1280, 720, 20}),
                         [](const auto& test) {
                             return std::to_string(test.param.width) + "x" +
                                    std::to_string(test.param.height) + "_speed" +
                                    std::to_string(int(test.param.speed));
                         });

}  // namespace
