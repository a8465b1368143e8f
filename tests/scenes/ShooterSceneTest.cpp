// The arena from its real files, headless: how it starts, an enemy's way
// around an obstacle to the player over the baked mesh, a whole game played
// by a bot (the pointer on the nearest enemy, the trigger held) to its game
// over and back to the menu, the pause, and the menu's way in.
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/anim/Animator.h"
#include "engine/audio/Audio.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/core/Handle.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/prefs/PrefStore.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ViewCamera.h"
#include "engine/scene/Assets.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiSystem.h"
#include "game/GameTypes.h"
#include "game/menu/UIMainScrip.h"
#include "game/run/GameAttribute.h"
#include "game/shooter/EnemyHealthClasse.h"
#include "game/shooter/EnemyManagerClasse.h"
#include "game/shooter/EnemyScripAttack.h"
#include "game/shooter/PlayerClasseShooting.h"
#include "game/shooter/PlayerScripHealth.h"
#include "game/shooter/ScoreScrip.h"
#include "support/Buttons.h"
#include "support/Run.h"

namespace {

using engine::Object;
using engine::Vec3;
using game::EnemyHealthClasse;

// One simulated step is a sixtieth of a second, so loop bounds such as 40 * 60 in the tests read
// as seconds times frames.
constexpr double kDt = 1.0 / 60;

// Owns a whole headless game for one test: it loads the Shooter scene in the constructor, after
// which the test moves time on with frame() or seconds() and reads the results through the small
// queries below. Nothing advances between those calls, so a check sees the state exactly as the
// last step left it.
class Arena {
public:
    // `before` runs on the fresh world, a frame before the scene loads.
    explicit Arena(const std::function<void(engine::World&)>& before = nullptr) {
        game::registerGameTypes();
        log.setSink([](std::string_view) {});
        log.setCapture(true);
        world = std::make_unique<engine::World>(engine::WorldConfig{5, prefs.get(), &assets, &log});
        if (before) {
            before(*world);
            frame();
        }
        world->loadSceneNow("Shooter");
    }

    // The order matters: beginFrame opens this frame's input, `feed` adds its events to it, and
    // step then acts on them. A key put down here stays held over later frames without a feed,
    // until a keyUp.
    void frame(const std::function<void(engine::Input&)>& feed = nullptr) {
        world->input().beginFrame();
        if (feed) feed(world->input());
        world->step(kDt);
    }
    // Adding 0.5 before the cut to int rounds to the nearest frame, so 2.9 s gives 174 frames even
    // if the division lands a hair below. `feed` runs on each of those frames, not just the first.
    void seconds(double s, const std::function<void(engine::Input&)>& feed = nullptr) {
        for (int i = 0; i < int(s / kDt + 0.5); ++i) frame(feed);
    }

    // Dereferenced unchecked, so this and health() may be called only while the loaded scene has a
    // tagged player, not after the game has gone back to the menu.
    Object& player() const { return *world->findWithTag("Player"); }
    game::PlayerScripHealth& health() const {
        return *player().getComponent<game::PlayerScripHealth>();
    }
    // Dead and sinking enemies are still in the list until their destruction begins; callers that
    // want living ones test dead() themselves.
    std::vector<EnemyHealthClasse*> enemies() const {
        std::vector<EnemyHealthClasse*> out;
        for (Object* o : world->objects())
            if (auto* e = o->getComponent<EnemyHealthClasse>(); e && !o->destroying())
                out.push_back(e);
        return out;
    }
    // Cancels the managers' timed calls, so a test can have just the enemies it spawns itself.
    void stopSpawners() {
        for (Object* o : world->objects())
            if (auto* m = o->getComponent<game::EnemyManagerClasse>()) m->cancelInvoke();
    }
    // `yaw` is in degrees about the vertical axis; 180 turns the copy to face the other way along
    // z.
    Object& spawn(const std::string& templ, Vec3 at, float yaw) {
        return world->instantiate(assets.templ(*world, templ), at,
                                  engine::quatFromEuler({0, yaw, 0}));
    }
    // The nearest living enemy's chest on the screen, if one is in view.
    bool aimAtNearest(engine::Vec2& out) const {
        const engine::ViewCamera* cam = engine::ViewCamera::main(*world);
        const Vec3 me = player().position();
        // The large start value doubles as "none found": if no enemy passes the tests below, the
        // result is false and `out` is left untouched.
        float best = 1e9f;
        for (EnemyHealthClasse* e : enemies()) {
            if (e->dead()) continue;
            const float d = glm::distance(e->object().position(), me);
            const Vec3 s = cam->worldToScreenPoint(e->object().position() + Vec3(0, 1.2f, 0));
            // Near is measured in the world from the player, not in pixels, and an enemy out of
            // view is passed over: with one at 3 units off the screen and one at 5 in view, the
            // one at 5 is taken. A point behind the camera has z at or below 0 and could otherwise
            // project to a plausible x and y.
            if (d < best && s.z > 0 && s.x >= 0 && s.y >= 0 && s.x < 540 && s.y < 960) {
                best = d;
                out = {s.x, s.y};
            }
        }
        return best < 1e9f;
    }
    // The path is relative to the HUD object. Null means that either the HUD or the child is not
    // there.
    engine::Object* named(std::string_view path) const {
        Object* hud = world->find("HUD");
        return hud ? hud->findChild(path) : nullptr;
    }
    // False also for a path that leads nowhere, so a false alone does not prove that a widget is
    // hidden; the whole-game test later expects the same game-over paths to be shown.
    bool shown(std::string_view path) const {
        Object* o = named(path);
        auto* g = o ? o->getComponent<engine::Graphic>() : nullptr;
        return g && g->isActiveAndEnabled();
    }
    // The count runs from the Arena's start and is not reset, so a test about a stretch of time
    // compares it with an earlier reading.
    size_t played(std::string_view clip) {
        return engine::audioOf(*world).recording()->countPlayed(clip);
    }

    // The world holds pointers to the three members before it. Members are destroyed in reverse
    // order, so `world` must stay last to go first, while its log, assets and prefs still exist.
    engine::Log log;
    engine::Assets assets{std::string(LR_SOURCE_DIR) + "/assets"};
    std::unique_ptr<engine::PrefStore> prefs = engine::makeMemoryPrefStore();
    std::unique_ptr<engine::World> world;
};

TEST(ShooterScene, StartsWithThePlayerInTheMiddleTheHudAtRestAndTheFirstZombieAfterThreeSeconds) {
    Arena a;
    a.frame();
    EXPECT_EQ(a.player().position(), Vec3(0, 0, 0));
    const auto* surface = a.world->findFirst<engine::NavMeshSurface>();
    ASSERT_NE(surface, nullptr);
    EXPECT_TRUE(surface->baked());
    EXPECT_EQ(a.named("Score")->getComponent<engine::Text>()->text, "Score: 0");
    EXPECT_EQ(a.named("Health/HealthSlider")->getComponent<engine::Slider>()->value(), 100);
    EXPECT_EQ(a.named("DamageImage")->getComponent<engine::Image>()->color.a, 0);
    EXPECT_FALSE(a.shown("GameOverPanel/Dim"));
    EXPECT_FALSE(a.shown("GameOverPanel/Menu"));
    EXPECT_TRUE(a.shown("Stick"));
    EXPECT_TRUE(a.shown("Fire"));
    EXPECT_EQ(a.played("ShooterMusic"), 1u);
    // Shots stop at the yard's walls.
    EXPECT_EQ(a.world->find("WallNorth")->layer(), *a.assets.layerByName("Shootable"));

    // With the frame already run this makes 175 frames, about 2.92 s, just short of the first
    // spawn; the 12 frames after it reach about 3.12 s, just past it.
    a.seconds(2.9);
    EXPECT_TRUE(a.enemies().empty());
    a.seconds(0.2);
    ASSERT_EQ(a.enemies().size(), 1u);
    EXPECT_EQ(a.enemies()[0]->object().name(), "Zombie(Clone)");
}

// The low wall south-west of the middle stands between an enemy and the
// player: the enemy walks round one of its ends, never across it, and comes
// into reach.
TEST(ShooterScene, AnEnemyWalksAroundAnObstacleToThePlayerOnTheArenasMesh) {
    Arena a;
    // Done before the first frame, so that no other enemy can get in the way of the one under test
    // or reach the player first.
    a.stopSpawners();
    a.frame();
    // Player, wall and zombie share x = -5.5, with the wall's z of -5.5 between -8.5 and -2.5, so
    // the straight line between the two runs through the wall's middle.
    a.player().setPosition({-5.5f, 0, -8.5f});
    Object& zombie = a.spawn("shooter/Zombie", {-5.5f, 0, -2.5f}, 180);
    const auto* attack = zombie.getComponent<game::EnemyScripAttack>();
    // The wall: 4.4 x 0.5 at (-5.5, -5.5); the agent keeps 0.5 from it.
    const float x0 = -7.7f - 0.3f, x1 = -3.3f + 0.3f, z0 = -5.75f - 0.3f, z1 = -5.25f + 0.3f;
    bool roundAnEnd = false, across = false;
    int frames = 0;
    for (; frames < 12 * 60 && !attack->inRange(); ++frames) {
        a.frame();
        const Vec3 p = zombie.position();
        // Both flags latch: a single frame inside the box fails the test, and a single frame level
        // with the wall but beyond either end is enough to count as going round.
        across |= p.x > x0 && p.x < x1 && p.z > z0 && p.z < z1;
        roundAnEnd |= p.z < -4.5f && p.z > -6.5f && (p.x < -8 || p.x > -3);
    }
    EXPECT_TRUE(attack->inRange()) << "it reached the player";
    EXPECT_FALSE(across) << "it walked through the wall";
    EXPECT_TRUE(roundAnEnd) << "it went round an end of the wall";
    // The two start 6 units apart; at 2.8 units a second that is about 2.14 s, or 128 frames, so a
    // walk that took no longer cannot have made the detour.
    EXPECT_GT(frames, int(6.0 / 2.8 * 60)) << "longer than the straight line takes";
}

TEST(ShooterScene, AWholeGameScoresKillsSinksTheDeadEndsInGameOverAndGoesBackToTheMenu) {
    Arena a;
    // Enemies by their handle: a freed copy's memory may be reused by the next.
    using Key = std::pair<uint32_t, uint32_t>;
    auto key = [](const EnemyHealthClasse* e) {
        const engine::HandleId id = e->handle();
        return Key{id.slot, id.generation};
    };
    // enemies() leaves out an object that is being destroyed, so its end cannot be seen there. The
    // Ref kept here turns false once the object is gone, which is how watch() notices.
    std::map<Key, engine::Ref<Object>> seen;
    std::set<Key> killed, sank;
    int expectedScore = 0, sunkAndGone = 0;
    // Must run after each frame in which an enemy may die, or a death could be missed. The insert
    // into `killed` succeeds once per enemy, so a zombie worth 10 that lies dead for many frames
    // adds 10 to the tally once.
    auto watch = [&] {
        for (EnemyHealthClasse* e : a.enemies()) {
            seen.emplace(key(e), engine::Ref<Object>(&e->object()));
            if (e->dead() && killed.insert(key(e)).second) expectedScore += e->scoreValue;
            if (e->sinking()) sank.insert(key(e));
        }
        for (auto it = seen.begin(); it != seen.end();)
            if (!it->second) {
                // An enemy counts only if it was seen sinking before it vanished; one removed in
                // some other way adds 0. Its key then leaves `seen`, and erase hands back the next
                // iterator, since the old one is no longer valid.
                sunkAndGone += sank.count(it->first) != 0;
                it = seen.erase(it);
            } else {
                ++it;
            }
    };

    // 40 s of the bot: the pointer on the nearest enemy, Space held.
    for (int i = 0; i < 40 * 60; ++i) {
        engine::Vec2 aim;
        const bool target = a.aimAtNearest(aim);
        a.frame([&](engine::Input& in) {
            // Pressed once and held from then on. With no enemy in view the pointer stays where it
            // last was and the shooting goes on.
            if (i == 0) in.keyDown(engine::Key::Space);
            if (target) in.pointerMove(aim);
        });
        watch();
    }
    EXPECT_GE(killed.size(), 6u);
    EXPECT_EQ(game::ScoreScrip::score, expectedScore);
    EXPECT_EQ(a.named("Score")->getComponent<engine::Text>()->text,
              "Score: " + std::to_string(expectedScore));
    EXPECT_GE(sunkAndGone, 3) << "dead enemies sink and are destroyed";
    EXPECT_GT(a.played("PlayerGunShot"), 100u);
    EXPECT_GT(a.played("EnemyHurt"), 20u);

    // The bot lets go: the enemies come in and the player falls.
    a.frame([](engine::Input& in) { in.keyUp(engine::Key::Space); });
    int waited = 0;
    // Ends at the player's death or after two minutes. watch() goes on running so that a late kill
    // still reaches the tally, which the final score is compared with below.
    for (; waited < 120 * 60 && a.health().currentHealth > 0; ++waited) {
        a.frame();
        watch();
    }
    ASSERT_LE(a.health().currentHealth, 0) << "the enemies overcame a player who stopped firing";
    EXPECT_EQ(a.played("PlayerDeath"), 1u);
    const auto* hud = a.world->find("HUD")->getComponent<engine::Animator>();
    a.frame();
    EXPECT_EQ(hud->currentStateName(), "GameOver");
    a.seconds(1);
    EXPECT_TRUE(a.shown("GameOverPanel/Dim"));
    EXPECT_TRUE(a.shown("GameOverPanel/Title"));
    EXPECT_TRUE(a.shown("GameOverPanel/Menu"));
    EXPECT_EQ(a.named("GameOverPanel/FinalScore")->getComponent<engine::Text>()->text,
              "Score: " + std::to_string(expectedScore));
    const Vec3 fallen = a.player().position();
    a.seconds(0.5, [](engine::Input& in) { in.keyDown(engine::Key::D); });
    EXPECT_EQ(a.player().position(), fallen) << "the dead stay down";
    // The later check is one-sided: corpses may disappear in the meantime, but an enemy whose key
    // is not in this set must have come after the death.
    std::set<Key> before;
    for (EnemyHealthClasse* e : a.enemies()) before.insert(key(e));
    for (EnemyHealthClasse* e : a.enemies()) {
        if (e->dead()) continue;
        EXPECT_EQ(e->object().getComponent<engine::Animator>()->currentStateName(), "Idle");
    }

    // No more come; the game-over clip goes back to the menu 5 s after it began.
    a.seconds(2.9);
    for (EnemyHealthClasse* e : a.enemies())
        EXPECT_TRUE(before.count(key(e))) << "a spawn after death";
    EXPECT_EQ(a.world->sceneName(), "Shooter");
    // Since the death, 1 + 60 + 30 + 174 = 265 frames have passed, about 4.4 s, and the arena is
    // still loaded; these 42 more make 307, about 5.1 s, past the clip's 5 s.
    a.seconds(0.7);
    EXPECT_EQ(a.world->sceneName(), "Main");
}

// Also after a run that ended on its game over, whose run state lives on
// across scenes.
TEST(ShooterScene, EscapeFreezesTheGameAndHeldFireShootsNothingUntilItIsLifted) {
    for (const bool afterARun : {false, true}) {
        SCOPED_TRACE(afterARun ? "after a run" : "first thing");
        Arena a([&](engine::World& w) {
            if (afterARun) w.createObject("GameAttribute").addComponent<game::GameAttribute>();
        });
        // Null when no run state exists, and then there is nothing to set. Otherwise it is put in
        // the state of a finished run: the pause must work even though isPlaying is false.
        if (game::GameAttribute* run = game::GameAttribute::gameAttribute.get()) {
            run->isPlaying = false;
            run->life = 0;
        }
        a.frame();
        auto* line =
            a.world->findFirst<game::PlayerClasseShooting>()->getComponent<engine::LineRenderer>();
        a.frame([](engine::Input& in) { in.keyDown(engine::Key::Escape); });
        // Released in a frame of its own, so that the second Escape below is a fresh press rather
        // than a key still held.
        a.frame([](engine::Input& in) { in.keyUp(engine::Key::Escape); });
        ASSERT_EQ(a.world->time().timeScale, 0);
        const size_t shots = a.played("PlayerGunShot");
        // Space goes down during the freeze and is never released, so the shots expected at the
        // end come from the trigger already held when the pause is lifted.
        a.frame([](engine::Input& in) { in.keyDown(engine::Key::Space); });
        a.seconds(1);
        EXPECT_EQ(a.played("PlayerGunShot"), shots);
        EXPECT_FALSE(line->enabled());
        a.frame([](engine::Input& in) { in.keyDown(engine::Key::Escape); });
        a.seconds(0.5);
        EXPECT_EQ(a.world->time().timeScale, 1);
        EXPECT_GT(a.played("PlayerGunShot"), shots);
    }
}

// The shipped binary runs the arena headless, and its harness reaches the
// static score and an enemy's TakeDamage by their names.
TEST(ShooterScene, TheBinaryPlaysItHeadlessWithTheHarnessOnTheScoreAndAnEnemy) {
    testing_support::TempDir work;
    work.write("script.txt",
               "10 set ScoreScrip.score 7\n"
               "300 call EnemyHealthClasse.TakeDamage 1000\n");
    const auto r =
        testing_support::run(testing_support::lanerunnerPath(),
                             {"--data-dir", work.file("data"), "--scene", "Shooter", "--headless",
                              "--frames", "330", "--input", work.file("script.txt"), "--watch",
                              "ScoreScrip.score", "--watch", "@Score/Text.text", "--watch",
                              "EnemyHealthClasse.isDead", "--dump", work.file("run.jsonl")});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const std::vector<std::string> lines = testing_support::readLines(work.file("run.jsonl"));
    ASSERT_EQ(lines.size(), 330u);
    // Script frames count from 1 and the dump has one line per frame, so frame 10 is lines[9]. The
    // size check above keeps the index in range.
    auto at = [&](int frame) { return nlohmann::json::parse(lines[size_t(frame - 1)]); };
    EXPECT_EQ(at(5)["ScoreScrip.score"], 0);
    EXPECT_EQ(at(10)["ScoreScrip.score"], 7);
    EXPECT_EQ(at(299)["EnemyHealthClasse.isDead"], false) << "the first zombie is out";
    // The 7 set at frame 10 plus the zombie's 10 makes 17, already visible in the dump line of the
    // frame that makes the call.
    EXPECT_EQ(at(300)["ScoreScrip.score"], 17) << "the kill adds the zombie's 10";
    EXPECT_EQ(at(330)["@Score/Text.text"], "Score: 17");
}

TEST(ShooterScene, TheMenusInfoPanelHasTheArenaButton) {
    game::registerGameTypes();
    engine::Log log;
    log.setSink([](std::string_view) {});
    engine::Assets assets{std::string(LR_SOURCE_DIR) + "/assets"};
    auto prefs = engine::makeMemoryPrefStore();
    engine::World world(engine::WorldConfig{5, prefs.get(), &assets, &log});
    world.loadSceneNow("Main");
    auto frame = [&](const std::function<void(engine::Input&)>& feed = nullptr) {
        world.input().beginFrame();
        if (feed) feed(world.input());
        world.step(kDt);
    };
    // Presses a button as a player would, by its place on the screen. An ASSERT returns from the
    // lambda it stands in, which therefore has to return void.
    auto tap = [&](const char* operation) {
        engine::Button* b = testing_support::shownButtonCalling(world, operation);
        ASSERT_NE(b, nullptr) << operation;
        const engine::Vec2 at = engine::widgetRectOf(b->object()).center();
        const engine::Graphic* top = engine::uiOf(world).graphicAt(world, at);
        ASSERT_NE(top, nullptr);
        // The topmost graphic at the button's centre must be the button or something inside it,
        // such as its label; anything else would take the press instead.
        ASSERT_TRUE(&top->object() == &b->object() || top->object().isDescendantOf(b->object()))
            << operation << " is under " << top->object().name();
        frame([at](engine::Input& in) {
            in.pointerDown(at);
            in.pointerUp();
        });
        // A second for whatever the press opened or loaded to be in place before the next lookup.
        for (int i = 0; i < 60; ++i) frame();
    };
    for (int i = 0; i < 60; ++i) frame();
    tap("clickReceiveLootBox");  // a first start offers the free box in a popup
    tap("clickInfo_Open");
    tap("LoadScene");
    EXPECT_EQ(world.sceneName(), "Shooter");
    EXPECT_NE(world.findFirst<game::PlayerScripHealth>(), nullptr);
}

}  // namespace
