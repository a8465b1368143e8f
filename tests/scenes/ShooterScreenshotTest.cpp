// Pictures of the arena from its real files, on desktop GL 3.3 and OpenGL ES
// 3.0 at a phone's 540 x 960: mid-fight (enemies walking in, a shot's line,
// the HUD) and at game over (the panel over a dimmed yard). The HUD's parts
// and the enemies are each drawn where they stand; the shot's line is drawn;
// the game-over panel dims the yard and shows its title and buttons.
// Pictures are left under screens/.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SceneShot.h"
#include "engine/core/Object.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ViewCamera.h"
#include "game/shooter/EnemyHealthClasse.h"
#include "game/shooter/EnemyManagerClasse.h"
#include "game/shooter/PlayerClasseShooting.h"
#include "game/shooter/PlayerScripHealth.h"
#include "support/RequireGl.h"

using engine::Object;
using engine::ScreenRect;
using engine::Vec2;
using engine::Vec3;
using namespace sceneshot;

namespace {

class ShooterScreens : public ::testing::TestWithParam<Screen> {
protected:
    void SetUp() override {
        scene = std::make_unique<RunScene>(GetParam().profile, GetParam().width, GetParam().height,
                                           "Shooter");
        if (!scene->unavailable().empty()) LR_NO_GL(scene->unavailable());
    }
    engine::World& world() { return scene->world(); }
    Picture shot(const std::string& state) {
        Picture p = scene->draw();
        p.write(shotPath("shooter-" + screenName(GetParam()) + "-" + state + ".png"));
        return p;
    }
    std::vector<game::EnemyHealthClasse*> livingOnScreen() {
        std::vector<game::EnemyHealthClasse*> out;
        const engine::ViewCamera* cam = engine::ViewCamera::main(world());
        for (Object* o : world().objects())
            if (auto* e = o->getComponent<game::EnemyHealthClasse>(); e && !e->dead()) {
                const Vec3 s = cam->worldToScreenPoint(o->position() + Vec3(0, 1, 0));
                if (s.z > 0 && s.x > 40 && s.y > 260 && s.x < GetParam().width - 40 &&
                    s.y < GetParam().height - 120)
                    out.push_back(e);
            }
        return out;
    }
    // A frame of the bot: the pointer on the nearest living enemy, Space held.
    void play() {
        engine::Input& in = world().input();
        const engine::ViewCamera* cam = engine::ViewCamera::main(world());
        const Vec3 me = world().findWithTag("Player")->position();
        float best = 1e9f;
        Vec2 aim{0};
        for (Object* o : world().objects())
            if (auto* e = o->getComponent<game::EnemyHealthClasse>(); e && !e->dead()) {
                const float d = glm::distance(o->position(), me);
                if (d < best) {
                    best = d;
                    const Vec3 s = cam->worldToScreenPoint(o->position() + Vec3(0, 1.2f, 0));
                    aim = {s.x, s.y};
                }
            }
        in.beginFrame();
        in.setScreenSize(Vec2(float(GetParam().width), float(GetParam().height)));
        if (!in.getKey(engine::Key::Space)) in.keyDown(engine::Key::Space);
        if (best < 1e9f) in.pointerMove(aim);
        world().step(RunScene::kDt);
    }
    Object& hud(const char* path) { return *world().find("HUD")->findChild(path); }

    std::unique_ptr<RunScene> scene;
};

TEST_P(ShooterScreens, MidFightAndGameOver) {
    // A busier yard than the timers alone make in a few seconds.
    std::vector<game::EnemyManagerClasse*> managers;
    for (Object* o : world().objects())
        if (auto* m = o->getComponent<game::EnemyManagerClasse>()) managers.push_back(m);
    for (int i = 0; i < 8 * 30; ++i) {
        if (i % 20 == 0 && i < 120)
            for (game::EnemyManagerClasse* m : managers) m->Spawn();
        play();
    }
    auto* line =
        world().findFirst<game::PlayerClasseShooting>()->getComponent<engine::LineRenderer>();
    for (int i = 0; i < 30 && (!line->enabled() || livingOnScreen().size() < 2); ++i) play();
    ASSERT_TRUE(line->enabled()) << "a shot in this frame";
    const std::vector<game::EnemyHealthClasse*> near = livingOnScreen();
    ASSERT_GE(near.size(), 2u) << "enemies in view";

    const Picture fight = shot("fight");
    EXPECT_GT(fight.lumaSpread(fight.whole()), 25) << "the yard is drawn, not a flat colour";
    const float scale = GetParam().height / 960.0f;
    for (const char* part : {"Score", "Health", "Stick", "Fire"}) {
        SCOPED_TRACE(part);
        expectDrawnInPlace(*scene, fight, hud(part), 6 * scale + 1, 0.02);
    }
    expectAllOnScreen(world(), {float(GetParam().width), float(GetParam().height)}, "fight");

    // Each enemy in view is drawn where it stands.
    const engine::ViewCamera* cam = engine::ViewCamera::main(world());
    for (game::EnemyHealthClasse* e : near) {
        const Vec3 s = cam->worldToScreenPoint(e->object().position() + Vec3(0, 0.8f, 0));
        const ScreenRect around{{s.x - 30 * scale, s.y - 45 * scale}, {60 * scale, 90 * scale}};
        e->object().setActive(false);
        const Picture without = scene->draw();
        e->object().setActive(true);
        EXPECT_GT(changed(fight, without, around), 0.08) << e->object().name();
    }
    // The shot's line.
    line->setEnabled(false);
    const Picture noLine = scene->draw();
    line->setEnabled(true);
    EXPECT_GT(changedCount(fight, noLine, fight.whole()), 30 * scale) << "the shot's line is drawn";

    // Game over: the panel over the dimmed yard.
    world().findFirst<game::PlayerScripHealth>()->TakeDamage(1000);
    scene->step(45);
    const Picture over = shot("gameover");
    const ScreenRect middle{{0, GetParam().height * 0.25f},
                            {float(GetParam().width), GetParam().height * 0.5f}};
    EXPECT_LT(over.mean(over.whole()).luma(), fight.mean(fight.whole()).luma() * 0.6)
        << "the yard is dimmed";
    for (const char* part : {"GameOverPanel/Title", "GameOverPanel/FinalScore",
                             "GameOverPanel/PlayAgain", "GameOverPanel/Menu"}) {
        SCOPED_TRACE(part);
        expectDrawnInPlace(*scene, over, hud(part), 6 * scale + 1, 0.04);
    }
    EXPECT_GT(over.lumaSpread(middle), 10);
    expectAllOnScreen(world(), {float(GetParam().width), float(GetParam().height)}, "gameover");
}

INSTANTIATE_TEST_SUITE_P(
    Screens, ShooterScreens,
    ::testing::Values(Screen{Profile::Core33, 540, 960}, Screen{Profile::Es30, 540, 960},
                      Screen{Profile::Core33, 540, 960, engine::RenderQuality::Fast}),
    [](const auto& test) { return screenName(test.param, '_'); });

}  // namespace
