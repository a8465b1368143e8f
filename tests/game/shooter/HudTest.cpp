// The arena's HUD components on small worlds: the score text, the game-over
// trigger, and the HUD's hand-over of RestartLevel.
#include <gtest/gtest.h>

#include "engine/core/ContentError.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "game/shooter/GameOver.h"
#include "game/shooter/GameOverRestart.h"
#include "game/shooter/ScoreScrip.h"
#include "tests/game/shooter/ShooterRig.h"

using shooterrig::ShooterRig;

// Each test puts one HUD component on an object, changes the state it watches, and runs a frame
// before reading the text, trigger or scene. The score is a static, so it is written without an
// instance and carries over between tests until a ScoreScrip wakes and clears it. The restart test
// needs its own project on disk, so it rebuilds the rig's assets and world.
TEST(ScoreScrip, WakingSetsTheScoreToZeroAndEveryFrameShowsIt) {
    ShooterRig rig;
    game::ScoreScrip::score = 40;  // left by an earlier game
    engine::Object& o = rig.w().createObject("Score");
    o.addComponent<engine::Canvas>();
    auto& text = o.addComponent<engine::Text>();
    text.text = "Score";
    o.addComponent<game::ScoreScrip>();
    // No frame has run yet: adding the component to an active object wakes it at once.
    EXPECT_EQ(game::ScoreScrip::score, 0);
    rig.frame();
    EXPECT_EQ(text.text, "Score: 0");
    // The largest int and a negative score must be shown as they are, with no clamping.
    const int scores[] = {10, 2147483647, -5};
    for (int s : scores) {
        game::ScoreScrip::score = s;
        rig.frame();
        EXPECT_EQ(text.text, "Score: " + std::to_string(s));
    }
}

TEST(ScoreScrip, TheRegistryReachesTheOneScoreThroughAnyCopy) {
    ShooterRig rig;
    engine::Object& o = rig.w().createObject("Score");
    auto& score = o.addComponent<game::ScoreScrip>();
    const engine::TypeInfo* type = engine::TypeRegistry::global().find("ScoreScrip");
    ASSERT_NE(type, nullptr);
    const engine::FieldInfo* field = type->field("score");
    ASSERT_NE(field, nullptr);
    game::ScoreScrip::score = 35;
    // The field is reached through an instance, yet it reads the static set on the line above.
    EXPECT_EQ(field->dump(type->self(score)), 35);
    engine::LoadContext context("test", nullptr, &rig.w());
    field->set(type->self(score), 70, context, {});
    EXPECT_EQ(game::ScoreScrip::score, 70);
    EXPECT_THROW(field->set(type->self(score), "lots", context, {}), engine::ContentError);
    EXPECT_EQ(game::ScoreScrip::score, 70) << "a refused value changes nothing";
}

TEST(GameOver, TheTriggerFiresEveryFrameThePlayersHealthIsZeroOrLess) {
    ShooterRig rig;
    auto player = rig.player({0, 0, 0}, 30);
    engine::Object& hud = rig.w().createObject("HUD");
    // Kept inactive until playerHealth is set, so GameOver does not wake without it.
    hud.setActive(false);
    auto& animator = hud.addComponent<engine::Animator>();
    rig.controller(animator, "anim/HUD.controller.json");
    hud.addComponent<game::GameOver>().playerHealth = player.health;
    hud.setActive(true);
    rig.frames(10);
    EXPECT_FALSE(animator.getTrigger("GameOver"));
    player.health->TakeDamage(10);
    rig.frame();
    EXPECT_FALSE(animator.getTrigger("GameOver"));
    // 30 - 10 - 25 = -5, which covers a health below zero as well as the loss of the last point.
    player.health->TakeDamage(25);
    for (int i = 0; i < 5; ++i) {
        // A trigger stays set until it is reset, so clearing it before each frame proves that each
        // frame fires it anew.
        animator.resetTrigger("GameOver");
        rig.frame();
        EXPECT_TRUE(animator.getTrigger("GameOver")) << "frame " << i;
    }
}

TEST(GameOverRestart, RestartLevelOnTheHudLoadsTheBuildsFirstScene) {
    ShooterRig rig;
    rig.dir.write("project.json", R"({"tags": ["Untagged", "MainCamera", "Player"],
                                     "scenes": ["Front", "Arena"]})");
    rig.dir.write("scenes/Front.json", R"({"objects": [{"name": "Welcome"}]})");
    rig.dir.write("scenes/Arena.json", R"({"objects": []})");
    // The world holds a pointer to the assets, so it goes first and is made again last. The assets
    // are reopened after project.json and the scenes are written.
    rig.world.reset();
    rig.assets.emplace(rig.dir.path());
    rig.world.emplace(engine::WorldConfig{1, nullptr, &*rig.assets, &rig.log});
    // Arena is second in the scene list, so ending up in Front shows that the restart goes to the
    // first scene and does not reload the current one.
    rig.w().loadSceneNow("Arena");
    auto player = rig.player();
    auto& restart = rig.w().createObject("HUD").addComponent<game::GameOverRestart>();
    restart.playerHealth = player.health;
    rig.frame();
    restart.RestartLevel();
    EXPECT_EQ(rig.w().sceneName(), "Arena") << "at the end of the frame";
    rig.frame();
    EXPECT_EQ(rig.w().sceneName(), "Front");
    EXPECT_NE(rig.w().find("Welcome"), nullptr);
}
