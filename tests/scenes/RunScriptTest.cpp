// Whole runs of the real run scene, headless at a fixed frame time and seed:
// loading, the runner's spawn, lane changes, jumps, a roll, coins, the four
// power-ups, a hit, the game over that banks the coins and the record, a
// restart in place and a second run; the way out to the menu and back; and a
// run driven from the command line with its watches.
//
// The road is kept free of pattern items (the patterns have tests of their
// own): the script puts copies of the scene's own item templates where it
// wants them, so it does not hang on which pattern the seed draws. Numbers
// are read from the content, panels and buttons from the screens' fields and
// bindings, so the art may change under it.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/prefs/PrefStore.h"
#include "engine/scene/Assets.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRect.h"
#include "game/audio/Soundbug.h"
#include "game/menu/UIMainScrip.h"
#include "game/run/GameAttribute.h"
#include "game/run/GameControllerScrip.h"
#include "game/runner/Camera.h"
#include "game/runner/ControlleScrip.h"
#include "game/track/Item.h"
#include "game/track/PatternystemScrip.h"
#include "game/ui/run/GUIManager_Scrip.h"
#include "support/Buttons.h"
#include "support/Run.h"

using nlohmann::json;

namespace {

using engine::Key;
using engine::Object;
using engine::Vec3;
using game::ControlleScrip;
using game::GameAttribute;
using game::GUIManager_Scrip;
using game::Item;
using game::PatternystemScrip;
using Pos = ControlleScrip::Position;
using TypeItem = Item::TypeItem;

constexpr double kDt = 1.0 / 60;
constexpr int kBanked = 100;  // coins in the store before the first run
constexpr float kOldRecord = 5.5f;

float laneX(Pos p) {
    return p == Pos::Left ? -1.8f : p == Pos::Right ? 1.8f : 0.0f;
}

std::string whole(float v) {
    return std::to_string(static_cast<long long>(std::trunc(v)));
}

// A power-up as the HUD shows it.
struct PowerUpBar {
    const char* what;
    float ControlleScrip::*timer;
    engine::Ref<Object> GUIManager_Scrip::*indicator;
    engine::Ref<engine::Slider> GUIManager_Scrip::*bar;
};

const PowerUpBar kBars[] = {
    {"double jump", &ControlleScrip::timeJump, &GUIManager_Scrip::obj_PU_Shoe,
     &GUIManager_Scrip::PU_Shoe},
    {"sprint", &ControlleScrip::timeSprint, &GUIManager_Scrip::obj_PU_Sprint,
     &GUIManager_Scrip::PU_Sprint},
    {"magnet", &ControlleScrip::timeMagnet, &GUIManager_Scrip::obj_PU_Magnet,
     &GUIManager_Scrip::PU_Magnet},
    {"multiplier", &ControlleScrip::timeMultiply, &GUIManager_Scrip::obj_PU_Star2x,
     &GUIManager_Scrip::PU_Star2x},
};

// The real run scene over a memory store, stepped by hand.
class Session {
public:
    Session() {
        log.setSink([](std::string_view) {});
        log.setCapture(true);
        prefs->setInt("Coin", kBanked);
        prefs->setFloat("record", kOldRecord);
        world = std::make_unique<engine::World>(engine::WorldConfig{7, prefs.get(), nullptr, &log});
        world->loadSceneNow("GamePlay");
        bind();
    }

    // The scene's parts (again after a scene load).
    void bind() {
        gen = world->findFirst<PatternystemScrip>();
        gui = world->findFirst<GUIManager_Scrip>();
        sounds = world->findFirst<game::Soundbug>();
        driver = world->findFirst<game::GameControllerScrip>();
        camera = world->findFirst<game::Camera>();
    }

    // ---- frames

    void frame(const std::function<void(engine::Input&)>& feed = nullptr) {
        // The HUD shows what its update step sees, before the frame's routines
        // move the run on: these are the values it is checked against.
        if (GameAttribute::gameAttribute) distanceBefore = state().distance;
        if (ControlleScrip::instace)
            for (size_t i = 0; i < std::size(kBars); ++i)
                timersBefore[i] = runner().*kBars[i].timer;
        world->input().beginFrame();
        if (feed) feed(world->input());
        world->step(kDt);
        if (observe) observe();
    }
    void steps(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    // Steps until `done` holds after a frame; false if it does not within `limit` frames.
    bool until(const std::function<bool()>& done, int limit) {
        for (int i = 0; i < limit; ++i) {
            frame();
            if (done()) return true;
        }
        return false;
    }
    // An arrow key pressed for one frame.
    void press(Key k) {
        frame([k](engine::Input& in) { in.keyDown(k); });
        frame([k](engine::Input& in) { in.keyUp(k); });
    }
    // A tap on the button under `panel` whose click calls the screens' `operation`.
    void tap(Object& panel, const std::string& operation) {
        engine::Button* button = buttonUnder(panel, operation);
        if (!button) {
            ADD_FAILURE() << "no button under " << panel.name() << " calls " << operation;
            return;
        }
        const engine::Vec2 at = engine::widgetRectOf(button->object()).center();
        frame([at](engine::Input& in) {
            in.pointerDown(at);
            in.pointerUp();
        });
    }
    engine::Button* buttonUnder(Object& panel, const std::string& operation) const {
        return testing_support::shownButtonCalling(*world, operation, &panel);
    }

    // ---- the run

    GameAttribute& state() const { return *GameAttribute::gameAttribute; }
    ControlleScrip& runner() const { return *ControlleScrip::instace; }
    Vec3 at() const { return runner().object().position(); }
    bool grounded() const {
        return runner().characterController && runner().characterController->isGrounded();
    }

    // The road keeps only what the script puts on it.
    void clearItemPatterns() { gen->patternItem.assign(1, PatternystemScrip::SetItem{}); }

    // A copy of the scene's own template of that kind, on the road `ahead` of the runner.
    Item& place(TypeItem type, Pos lane, float ahead) {
        Object& o = world->instantiate(templateOf(type), Vec3(laneX(lane), 0, at().z + ahead),
                                       engine::Quat(1, 0, 0, 0));
        placed.push_back(&o);
        return *o.getComponent<Item>();
    }
    // The template of a kind, told by the pooled copies (kind number k is item_Pref[k - 1]).
    const engine::Template& templateOf(TypeItem type) const {
        for (const engine::Ref<Object>& o : gen->item_Obj)
            if (const Item* item = o ? o->getComponent<Item>() : nullptr;
                item && item->typeItem == type)
                return *gen->item_Pref.at(static_cast<size_t>(item->itemID - 1));
        throw std::runtime_error("the scene's track has no item of that kind");
    }
    // The script's own copies are no part of the pools: it clears them away
    // itself, as the track's reset does with the pooled ones.
    void clearPlaced() {
        for (const engine::Ref<Object>& o : placed)
            if (o) world->destroy(*o);
        placed.clear();
    }
    bool hidden(const Item& item) const { return item.object().position().y < -50; }
    // Runs until the runner is past `item` (or `limit` frames).
    bool passes(const Item& item, int limit = 240) {
        const float z = item.object().position().z;
        return until([&] { return at().z > z + 1.5f || hidden(item); }, limit);
    }

    // ---- sounds, by the names the game plays them under

    size_t played(const std::string& soundName) const {
        for (const game::Soundbug::SoundGroup& g : sounds->sound_List)
            if (g.soundName == soundName && g.audioClip)
                return recording().countPlayed(g.audioClip->name());
        ADD_FAILURE() << "no sound named " << soundName;
        return 0;
    }
    size_t musicStarts() const { return recording().countPlayed(sounds->bgmSound->clip->name()); }
    engine::RecordingAudioBackend& recording() const {
        return *engine::audioOf(*world).recording();
    }

    // ---- screens

    bool shown(const engine::Ref<Object>& panel) const {
        return panel && panel->activeInHierarchy();
    }

    engine::Log log;
    std::unique_ptr<engine::PrefStore> prefs = engine::makeMemoryPrefStore();
    std::unique_ptr<engine::World> world;
    PatternystemScrip* gen = nullptr;
    GUIManager_Scrip* gui = nullptr;
    game::Soundbug* sounds = nullptr;
    game::GameControllerScrip* driver = nullptr;
    game::Camera* camera = nullptr;
    std::vector<engine::Ref<Object>> placed;
    std::function<void()> observe;  // after every frame
    float distanceBefore = 0;
    float timersBefore[4] = {};
};

// Loads the track with an item-free road; the runner exists and is about to run.
void loadAndSpawn(Session& s) {
    ASSERT_NE(s.gen, nullptr);
    ASSERT_NE(s.gui, nullptr);
    s.steps(2);  // the pools are sized from the real patterns first
    ASSERT_FALSE(s.gen->amountItemSpawn.empty());
    s.clearItemPatterns();
    ASSERT_TRUE(s.until([&] { return s.gen->loadingComplete; }, 2000));
    ASSERT_TRUE(s.until([&] { return static_cast<bool>(ControlleScrip::instace); }, 5))
        << "the runner comes in the frames after loading";
}

// Runs until the runner has crossed the start line and stands on the road.
void runOnTrack(Session& s) {
    ASSERT_TRUE(s.until([&] { return s.at().z > 1 && s.grounded(); }, 300));
}

}  // namespace

// ---------------------------------------------------------------- the whole run

TEST(RunScript, TwoRunsFromLoadingToGameOverWithARestartInPlace) {
    Session s;
    ASSERT_NE(s.gen, nullptr);
    ASSERT_NE(s.gui, nullptr);
    ASSERT_NE(s.sounds, nullptr);
    ASSERT_NE(s.driver, nullptr);
    ASSERT_NE(s.camera, nullptr);
    GUIManager_Scrip& gui = *s.gui;

    // ---- loading: the loading panel fills its bar; no runner yet, no music
    {
        SCOPED_TRACE("loading");
        s.steps(2);
        ASSERT_FALSE(s.gen->amountItemSpawn.empty());
        s.clearItemPatterns();
        EXPECT_TRUE(s.shown(gui.UI_Loading));
        for (const auto& panel : {gui.UI_Game, gui.UI_Pause, gui.UI_GameOver})
            EXPECT_FALSE(s.shown(panel));
        float lastFill = 0;
        int frames = 0;
        while (!s.gen->loadingComplete && frames++ < 2000) {
            s.frame();
            const float fill = gui.imgLoading->fillAmount();
            EXPECT_GE(fill, lastFill) << "frame " << frames;
            lastFill = fill;
            EXPECT_FALSE(ControlleScrip::instace);
        }
        ASSERT_TRUE(s.gen->loadingComplete);
        EXPECT_GT(lastFill, 0.5f) << "the bar trails the track's percentage";
        EXPECT_EQ(s.musicStarts(), 0u);
        EXPECT_EQ(s.state().distance, 0);
    }

    // ---- spawn: the runner at the start position, followed by the camera
    {
        SCOPED_TRACE("spawn");
        ASSERT_TRUE(s.until([&] { return static_cast<bool>(ControlleScrip::instace); }, 5));
        s.frame();
        EXPECT_FALSE(s.shown(gui.UI_Loading));
        EXPECT_TRUE(s.shown(gui.UI_Game));
        EXPECT_TRUE(s.shown(gui.obj_Pause));
        Object& body = s.runner().object();
        EXPECT_EQ(body.position(), s.driver->posStart);
        EXPECT_EQ(s.camera->target.get(), &body);
        EXPECT_TRUE(s.state().isPlaying);
        EXPECT_EQ(s.state().speed, s.state().starterSpeed);
        EXPECT_EQ(s.state().life, s.state().starterLife);
        ASSERT_TRUE(s.until([&] { return s.musicStarts() == 1; }, 60)) << "the music begins";
    }

    // ---- the start: no distance behind the line, then distance as run
    {
        SCOPED_TRACE("start line");
        ASSERT_TRUE(s.until([&] { return s.at().z > s.driver->posStart.z; }, 30))
            << "the runner sets off 0.2 s after it came";
        s.observe = [&] {
            if (s.at().z <= 0) {
                EXPECT_EQ(s.state().distance, 0) << "z " << s.at().z;
            }
        };
        ASSERT_TRUE(s.until([&] { return s.at().z > 3; }, 300));
        s.observe = nullptr;
        const float perFrame = s.state().speed * static_cast<float>(kDt);
        EXPECT_NEAR(s.state().distance, s.at().z, 2 * perFrame);
        EXPECT_NEAR(s.camera->object().position().z, s.at().z + s.camera->distance, 1e-3f);
        EXPECT_EQ(gui.txtDistance->text, whole(s.distanceBefore));
    }

    // ---- lane changes: each key a lane, a step sound each
    {
        SCOPED_TRACE("lanes");
        const struct {
            Key key;
            Pos lane;
        } moves[] = {{Key::Left, Pos::Left},
                     {Key::Left, Pos::Left},  // no lane beyond: nothing happens
                     {Key::Right, Pos::Middle},
                     {Key::Right, Pos::Right},
                     {Key::Left, Pos::Middle}};
        Pos from = Pos::Middle;
        for (const auto& m : moves) {
            const size_t steps = s.played("Step");
            s.press(m.key);
            EXPECT_EQ(s.runner().positionStandNow(), m.lane);
            EXPECT_EQ(s.played("Step"), steps + (m.lane != from ? 1 : 0));
            EXPECT_TRUE(s.until([&] { return std::abs(s.at().x - laneX(m.lane)) < 0.01f; }, 40))
                << "x " << s.at().x;
            from = m.lane;
        }
    }

    // ---- a jump: up by about v^2 / 2g and down again, one jump sound
    const float jumpApex = s.runner().jumpValue * s.runner().jumpValue / (2 * s.runner().gravity);
    {
        SCOPED_TRACE("jump");
        const size_t jumps = s.played("Jump");
        float top = 0;
        s.observe = [&] { top = std::max(top, s.at().y); };
        s.press(Key::Up);
        EXPECT_TRUE(s.until([&] { return s.grounded() && s.at().y < 0.05f; }, 90));
        s.observe = nullptr;
        EXPECT_NEAR(top, jumpApex, 0.1f * jumpApex);
        EXPECT_EQ(s.played("Jump"), jumps + 1);
        s.steps(2);
    }

    // ---- a roll under a roll bar: no harm, no hit sound; the roll ends on its own
    {
        SCOPED_TRACE("roll");
        const Item& bar = s.place(TypeItem::Obstacle_Roll, Pos::Middle, 5);
        const float barZ = bar.object().position().z;
        ASSERT_TRUE(s.until([&] { return s.at().z >= barZ - 1.5f; }, 120));
        const size_t rolls = s.played("Roll");
        const size_t hits = s.played("HitOBJ");
        s.press(Key::Down);
        EXPECT_TRUE(s.runner().isRoll);
        EXPECT_EQ(s.played("Roll"), rolls + 1);
        EXPECT_TRUE(s.passes(bar));
        EXPECT_EQ(s.state().life, s.state().starterLife);
        EXPECT_EQ(s.played("HitOBJ"), hits);
        EXPECT_TRUE(s.until([&] { return !s.runner().isRoll; }, 60)) << "the roll clip ends it";
    }

    // ---- coins: those in the runner's lane are taken, one sound each
    float coins = 0;
    {
        SCOPED_TRACE("coins");
        std::vector<Item*> lane;
        for (float ahead : {3.0f, 4.5f, 6.0f})
            lane.push_back(&s.place(TypeItem::Coin, Pos::Middle, ahead));
        Item& aside = s.place(TypeItem::Coin, Pos::Left, 4.5f);
        const size_t sounds = s.played("GetCoin");
        EXPECT_TRUE(s.passes(*lane.back()));
        for (const Item* c : lane) {
            EXPECT_TRUE(s.hidden(*c));
            coins += c->scoreAdd;
        }
        EXPECT_FALSE(s.hidden(aside)) << "a coin in another lane stays";
        EXPECT_EQ(s.state().coin, coins);
        EXPECT_EQ(s.played("GetCoin"), sounds + lane.size());
        s.frame();
        char shown[32];
        std::snprintf(shown, sizeof shown, "%g", static_cast<double>(coins));
        EXPECT_EQ(gui.txtCoin->text, shown);
    }

    // The power-ups' bars on the HUD: shown while their timer runs, with the
    // time left, over a range of the item's duration.
    auto checkBars = [&] {
        for (size_t i = 0; i < std::size(kBars); ++i) {
            const PowerUpBar& b = kBars[i];
            const float left = s.timersBefore[i];
            EXPECT_EQ(s.shown(gui.*b.indicator), left > 0) << b.what;
            if (left > 0) {
                EXPECT_FLOAT_EQ((gui.*b.bar)->value(), left) << b.what;
            }
        }
    };
    auto takePowerUp = [&](TypeItem type, float ControlleScrip::*timer) -> const Item& {
        const Item& item = s.place(type, Pos::Middle, 3);
        const size_t got = s.played("GetItem");
        EXPECT_TRUE(s.until([&] { return s.runner().*timer > 0; }, 90));
        EXPECT_TRUE(s.hidden(item));
        EXPECT_EQ(s.played("GetItem"), got + 1);
        EXPECT_NEAR(s.runner().*timer, item.duration, 2 * kDt);
        s.frame();
        checkBars();
        for (const PowerUpBar& b : kBars)
            if (b.timer == timer) {
                EXPECT_EQ((gui.*b.bar)->maxValue(), item.duration)
                    << b.what << ": the bar's range is the power-up's duration";
            }
        return item;
    };

    // ---- the multiplier: coins count its value times
    {
        SCOPED_TRACE("multiplier");
        const Item& x = takePowerUp(TypeItem::ItemMultiply, &ControlleScrip::timeMultiply);
        EXPECT_TRUE(s.runner().isMultiply);
        EXPECT_EQ(s.state().multiplyValue, x.itemEffectValue);
        Item& coin = s.place(TypeItem::Coin, Pos::Middle, 3);
        EXPECT_TRUE(s.passes(coin));
        coins += coin.scoreAdd * x.itemEffectValue;
        EXPECT_EQ(s.state().coin, coins);
    }

    // ---- the magnet: a coin in the next lane is pulled in and taken once
    {
        SCOPED_TRACE("magnet");
        takePowerUp(TypeItem::ItemMagnet, &ControlleScrip::timeMagnet);
        ASSERT_TRUE(s.runner().magnet);
        EXPECT_TRUE(s.runner().magnet->activeInHierarchy());
        const float before = s.state().coin;
        const size_t sounds = s.played("GetCoin");
        Item& coin = s.place(TypeItem::Coin, Pos::Left, 5);
        EXPECT_TRUE(s.until([&] { return s.state().coin > before; }, 120));
        s.steps(30);
        ASSERT_TRUE(s.runner().isMultiply) << "the multiplier still runs";
        coins += coin.scoreAdd * s.state().multiplyValue;
        EXPECT_EQ(s.state().coin, coins);
        EXPECT_EQ(s.played("GetCoin"), sounds + 1);
        EXPECT_EQ(s.runner().positionStandNow(), Pos::Middle);
    }

    // ---- the double jump: a second jump in the air, without a sound of its own
    {
        SCOPED_TRACE("double jump");
        takePowerUp(TypeItem::ItemJump, &ControlleScrip::timeJump);
        EXPECT_TRUE(s.runner().isDoubleJump);
        const size_t jumps = s.played("Jump");
        float top = 0, lastY = 0;
        bool falling = false;
        s.observe = [&] {
            falling = s.at().y < lastY;
            lastY = s.at().y;
            top = std::max(top, lastY);
        };
        s.press(Key::Up);
        ASSERT_TRUE(s.until([&] { return falling; }, 60));
        s.press(Key::Up);
        EXPECT_TRUE(s.until([&] { return s.grounded() && s.at().y < 0.05f; }, 200));
        s.observe = nullptr;
        const float second = 1.15f * s.runner().jumpValue;
        EXPECT_GT(top, jumpApex + 0.8f * second * second / (2 * s.runner().gravity));
        EXPECT_EQ(s.played("Jump"), jumps + 1);
    }

    // ---- the sprint: its speed, obstacles knocked away without harm
    {
        SCOPED_TRACE("sprint");
        const Item& sprint = takePowerUp(TypeItem::ItemSprint, &ControlleScrip::timeSprint);
        EXPECT_EQ(s.state().speed, sprint.itemEffectValue);
        Item& barrier = s.place(TypeItem::Obstacle, Pos::Middle, 8);
        const size_t hits = s.played("HitOBJ");
        EXPECT_TRUE(s.passes(barrier));
        EXPECT_TRUE(s.hidden(barrier));
        EXPECT_EQ(s.state().life, s.state().starterLife);
        EXPECT_EQ(s.played("HitOBJ"), hits + 1);
        ASSERT_TRUE(s.until([&] { return s.runner().timeSprint <= 0; }, 1000));
        s.frame();
        // The run speed comes back one speed step above the steps counted.
        EXPECT_FLOAT_EQ(s.state().speed, s.state().starterSpeed +
                                             s.driver->speedAdd * (s.driver->countAddSpeed + 1));
    }

    // ---- every power-up ends: effects off, bars hidden
    {
        SCOPED_TRACE("power-ups end");
        s.observe = checkBars;
        EXPECT_TRUE(s.until(
            [&] {
                return s.runner().timeJump <= 0 && s.runner().timeMagnet <= 0 &&
                       s.runner().timeMultiply <= 0;
            },
            1200));
        s.frame();
        s.observe = nullptr;
        EXPECT_FALSE(s.runner().isMultiply);
        EXPECT_FALSE(s.runner().isDoubleJump);
        EXPECT_FALSE(s.runner().magnet->activeInHierarchy());
        for (const PowerUpBar& b : kBars) EXPECT_FALSE(s.shown(gui.*b.indicator)) << b.what;
        EXPECT_EQ(s.state().life, s.state().starterLife);
        EXPECT_TRUE(s.state().isPlaying);
    }

    // ---- the hit, and 2 s later the game over, which banks the coins and the record
    float firstDistance = 0;
    {
        SCOPED_TRACE("hit and game over");
        // In a side lane, so the restart has a lane to take back.
        s.press(Key::Right);
        ASSERT_TRUE(s.until([&] { return std::abs(s.at().x - laneX(Pos::Right)) < 0.01f; }, 40));
        Item& barrier = s.place(TypeItem::Obstacle, Pos::Right, 4);
        const size_t hits = s.played("HitOBJ");
        ASSERT_TRUE(s.until([&] { return s.state().life <= 0; }, 120));
        EXPECT_EQ(s.state().life, s.state().starterLife - barrier.decreaseLife);
        EXPECT_EQ(s.played("HitOBJ"), hits + 1);
        EXPECT_FALSE(s.hidden(barrier)) << "a real hit leaves the obstacle standing";
        const float distance = s.state().distance;
        int frames = 0;
        ASSERT_TRUE(s.until([&] { return ++frames, !s.state().isPlaying; }, 200));
        EXPECT_NEAR(frames * kDt, 2.0, 3 * kDt);
        EXPECT_EQ(s.state().distance, distance) << "no distance once life is gone";
        s.frame();
        EXPECT_TRUE(s.shown(gui.UI_GameOver));
        EXPECT_FALSE(s.shown(gui.UI_Game));
        EXPECT_EQ(s.state().coin, coins);
        EXPECT_EQ(s.prefs->getInt("Coin", -1), kBanked + static_cast<int>(coins));
        EXPECT_EQ(s.prefs->getFloat("record", -1), distance) << "a longer run is the record";
        EXPECT_EQ(gui.txtScore->text, whole(distance));
        EXPECT_EQ(gui.txtBestScore->text, whole(distance));
        EXPECT_EQ(gui.txtTotalCoins->text, std::to_string(kBanked + static_cast<int>(coins)));
        EXPECT_EQ(s.driver->countAddSpeed, 0);
        EXPECT_EQ(s.driver->distanceCheckNow(), 0);
        firstDistance = distance;
        s.steps(30);
        EXPECT_EQ(s.prefs->getInt("Coin", -1), kBanked + static_cast<int>(coins)) << "banked once";
    }

    // ---- restart in place: the same runner back behind the line, the run state anew
    Object* runnerBody = &s.runner().object();
    {
        SCOPED_TRACE("restart");
        s.clearPlaced();
        s.frame();
        ASSERT_TRUE(gui.UI_GameOver);
        s.tap(*gui.UI_GameOver, "clickRestart");
        EXPECT_EQ(&s.runner().object(), runnerBody) << "no new runner";
        EXPECT_EQ(s.state().distance, 0);
        EXPECT_EQ(s.state().coin, 0);
        EXPECT_TRUE(s.state().isPlaying);
        EXPECT_FALSE(s.state().pause);
        EXPECT_EQ(s.state().speed, s.state().starterSpeed);
        EXPECT_EQ(s.state().life, s.state().starterLife);
        EXPECT_EQ(s.runner().positionStandNow(), Pos::Middle);
        for (const PowerUpBar& b : kBars) EXPECT_EQ(s.runner().*b.timer, 0) << b.what;
        EXPECT_TRUE(s.shown(gui.UI_Game));
        EXPECT_TRUE(s.shown(gui.obj_Pause));
        EXPECT_FALSE(s.shown(gui.UI_GameOver));
        EXPECT_FALSE(s.shown(gui.UI_Pause));
        EXPECT_FALSE(s.shown(gui.UI_Loading)) << "no loading panel again";
        EXPECT_NEAR(s.at().z, -5, 0.2f);
        EXPECT_NEAR(s.at().x, 0, 0.01f);
        std::vector<ControlleScrip*> runners;
        for (Object* o : s.world->objects())
            if (auto* c = o->getComponent<ControlleScrip>(); c && !o->destroying())
                runners.push_back(c);
        EXPECT_EQ(runners.size(), 1u);
    }

    // ---- the second run: a pause that holds everything, two coins, a hit
    {
        SCOPED_TRACE("second run");
        runOnTrack(s);
        EXPECT_GT(s.state().distance, 0);
        s.tap(*gui.UI_Game, "clickPause");
        EXPECT_TRUE(s.state().pause);
        EXPECT_TRUE(s.shown(gui.UI_Pause));
        EXPECT_FALSE(s.shown(gui.obj_Pause));
        const Vec3 held = s.at();
        const float distance = s.state().distance;
        s.steps(30);
        EXPECT_EQ(s.at(), held);
        EXPECT_EQ(s.state().distance, distance);
        s.tap(*gui.UI_Pause, "clickResume");
        EXPECT_FALSE(s.state().pause);
        EXPECT_FALSE(s.shown(gui.UI_Pause));
        EXPECT_TRUE(s.shown(gui.obj_Pause));
        s.steps(2);
        EXPECT_GT(s.at().z, held.z);

        float second = 0;
        for (float ahead : {3.0f, 5.0f}) {
            Item& c = s.place(TypeItem::Coin, Pos::Middle, ahead);
            second += c.scoreAdd;
        }
        s.place(TypeItem::Obstacle, Pos::Middle, 8);
        ASSERT_TRUE(s.until([&] { return !s.state().isPlaying; }, 400));
        s.frame();
        EXPECT_EQ(s.state().coin, second) << "the multiplier of the first run is over";
        EXPECT_LT(s.state().distance, firstDistance);
        EXPECT_TRUE(s.shown(gui.UI_GameOver));
        EXPECT_EQ(s.prefs->getInt("Coin", -1),
                  kBanked + static_cast<int>(coins) + static_cast<int>(second));
        EXPECT_EQ(s.prefs->getFloat("record", -1), firstDistance)
            << "a shorter run keeps the record";
        EXPECT_EQ(gui.txtBestScore->text, whole(firstDistance));
        EXPECT_EQ(gui.txtScore->text, whole(s.state().distance));
        EXPECT_EQ(s.musicStarts(), 1u) << "a restart in place does not start the music again";
    }
}

// ---------------------------------------------------------------- the way out and back

TEST(RunScript, ExitFromPauseOrGameOverLoadsTheMenuWhosePlayButtonLoadsTheRunAgain) {
    const struct {
        const char* what;
        bool die;  // leave from the game-over panel, else from the pause panel
    } cases[] = {{"pause panel", false}, {"game-over panel", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Session s;
        loadAndSpawn(s);
        if (::testing::Test::HasFatalFailure()) return;
        runOnTrack(s);
        GameAttribute* firstState = GameAttribute::gameAttribute.get();
        Object* panel = nullptr;
        if (c.die) {
            s.place(TypeItem::Obstacle, Pos::Middle, 3);
            ASSERT_TRUE(s.until([&] { return !s.state().isPlaying; }, 400));
            s.frame();
            panel = s.gui->UI_GameOver.get();
        } else {
            s.tap(*s.gui->UI_Game, "clickPause");
            panel = s.gui->UI_Pause.get();
        }
        ASSERT_TRUE(panel && panel->activeInHierarchy());
        const int banked = s.prefs->getInt("Coin", -1);
        s.tap(*panel, "clickExit");
        EXPECT_EQ(s.world->sceneName(), "Main");
        EXPECT_EQ(s.world->findFirst<GUIManager_Scrip>(), nullptr);
        EXPECT_FALSE(ControlleScrip::instace) << "the runner went with its scene";
        EXPECT_TRUE(GameAttribute::gameAttribute) << "the run state outlives the scene";
        EXPECT_EQ(s.prefs->getInt("Coin", -1), banked) << "leaving banks nothing";

        // The menu's PLAY button, once the free box a first launch offers is claimed.
        s.frame();
        const auto menuButton = [&](const std::string& operation) -> engine::Button* {
            for (Object* o : s.world->objects())
                if (auto* b = o->getComponent<engine::Button>(); b && o->activeInHierarchy())
                    for (const engine::WidgetCall& call : b->onClick.calls)
                        if (dynamic_cast<game::UIMainScrip*>(call.target.get()) &&
                            call.operation == operation)
                            return b;
            return nullptr;
        };
        const auto tapAt = [&](engine::Button& b) {
            const engine::Vec2 at = engine::widgetRectOf(b.object()).center();
            s.frame([at](engine::Input& in) {
                in.pointerDown(at);
                in.pointerUp();
            });
        };
        engine::Button* claim = menuButton("clickReceiveLootBox");
        ASSERT_NE(claim, nullptr) << "a first launch offers the free box";
        tapAt(*claim);
        engine::Button* play = menuButton("clickPlay");
        ASSERT_NE(play, nullptr) << "Main has a PLAY button";
        tapAt(*play);
        ASSERT_TRUE(s.until([&] { return s.world->sceneName() == "GamePlay"; }, 120));
        s.bind();
        ASSERT_NE(s.gen, nullptr);
        s.frame();
        ASSERT_TRUE(GameAttribute::gameAttribute);
        EXPECT_NE(GameAttribute::gameAttribute.get(), firstState)
            << "the new scene's run state takes over";
        EXPECT_TRUE(s.state().isPlaying);
        EXPECT_EQ(s.state().distance, 0);
        EXPECT_TRUE(s.shown(s.gui->UI_Loading));
        ASSERT_TRUE(s.until([&] { return static_cast<bool>(ControlleScrip::instace); }, 2000))
            << "the run loads and spawns its runner again";
        s.steps(2);
        EXPECT_TRUE(s.shown(s.gui->UI_Game));
    }
}

// ---------------------------------------------------------------- from the command line

namespace {

namespace fs = std::filesystem;

json readJson(const fs::path& file) {
    std::ifstream in(file);
    return json::parse(in);
}

struct Command {
    int frame;
    std::string key;
};

// The key presses of a script, in order.
std::vector<Command> keyDowns(const std::string& file) {
    std::vector<Command> out;
    for (std::string line : testing_support::readLines(file)) {
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream in(line);
        Command c{};
        std::string verb;
        if (in >> c.frame >> verb >> c.key && verb == "key_down") out.push_back(c);
    }
    return out;
}

}  // namespace

TEST(RunScript, HeadlessCommandLineRunShowsLanesJumpsAndDistance) {
    const std::string script = std::string(LR_SOURCE_DIR) + "/tests/scenes/run/lanes-and-jumps.txt";
    const std::vector<Command> presses = keyDowns(script);
    ASSERT_GE(presses.size(), 6u);
    const int frames = presses.back().frame + 90;
    testing_support::TempDir data, work;
    // The runner's copies are named after the run driver's first template.
    const fs::path root = engine::Assets::defaultRoot();
    std::string templ;
    const json scene = readJson(root / "scenes/GamePlay.json");
    for (const json& o : scene["objects"])
        for (const json& c : o.value("components", json::array()))
            if (c.value("type", "") == "GameControllerScrip") templ = c["playerPref"][0];
    ASSERT_FALSE(templ.empty());
    const json runnerTemplate = readJson(root / "templates" / (templ + ".json"));
    float apex = 0;
    for (const json& c : runnerTemplate.value("components", json::array()))
        if (c.value("type", "") == "ControlleScrip")
            apex = c.value("jumpValue", 0.0f) * c.value("jumpValue", 0.0f) /
                   (2 * c.value("gravity", 1.0f));
    ASSERT_GT(apex, 0.5f) << "the runner jumps";
    const std::string runner = "@" +
                               runnerTemplate.value("name", fs::path(templ).filename().string()) +
                               "(Clone).position";
    const auto r =
        testing_support::run(testing_support::lanerunnerPath(), {"--assets",
                                                                 root.string(),
                                                                 "--data-dir",
                                                                 data.path(),
                                                                 "--scene",
                                                                 "GamePlay",
                                                                 "--headless",
                                                                 "--frames",
                                                                 std::to_string(frames),
                                                                 "--input",
                                                                 script,
                                                                 "--watch",
                                                                 "ControlleScrip.positionStand",
                                                                 "--watch",
                                                                 runner,
                                                                 "--watch",
                                                                 "GameAttribute.distance",
                                                                 "--watch",
                                                                 "GameAttribute.speed",
                                                                 "--dump",
                                                                 work.file("run.jsonl")});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const std::vector<std::string> lines = testing_support::readLines(work.file("run.jsonl"));
    ASSERT_EQ(lines.size(), static_cast<size_t>(frames));
    std::vector<json> f(1);  // f[n]: frame n
    for (const std::string& l : lines) f.push_back(json::parse(l));

    auto pos = [&](int n) { return f[static_cast<size_t>(n)][runner]; };
    auto lane = [&](int n) { return f[static_cast<size_t>(n)]["ControlleScrip.positionStand"]; };
    auto x = [&](int n) { return pos(n)[0].get<float>(); };
    auto y = [&](int n) { return pos(n)[1].get<float>(); };
    auto z = [&](int n) { return pos(n)[2].get<float>(); };
    auto distance = [&](int n) {
        return f[static_cast<size_t>(n)]["GameAttribute.distance"].get<float>();
    };
    auto speed = [&](int n) {
        return f[static_cast<size_t>(n)]["GameAttribute.speed"].get<float>();
    };

    // The runner comes after loading and is running by the first press.
    int spawned = 0;
    while (spawned + 1 < frames && pos(spawned + 1).is_null()) ++spawned;
    ++spawned;
    ASSERT_LT(spawned, presses.front().frame - 30) << "loading outlasts the script's wait";
    EXPECT_EQ(lane(spawned), "Middle");
    EXPECT_GT(z(presses.front().frame), z(spawned));

    // Lanes: each press changes the target lane in its own frame (none past an
    // edge lane), and the runner settles on that lane's centre.
    const std::map<std::string, float> centre = {{"Left", -1.8f}, {"Middle", 0}, {"Right", 1.8f}};
    const std::vector<std::string> order = {"Left", "Middle", "Right"};
    std::string expected = "Middle";
    for (size_t i = 0; i < presses.size(); ++i) {
        const Command& c = presses[i];
        const int next = i + 1 < presses.size() ? presses[i + 1].frame : frames + 1;
        if (c.key == "Left" || c.key == "Right") {
            const long at = std::find(order.begin(), order.end(), expected) - order.begin();
            const long to = std::clamp(at + (c.key == "Left" ? -1L : 1L), 0L, 2L);
            expected = order[static_cast<size_t>(to)];
        }
        for (int n = c.frame; n < next; ++n) EXPECT_EQ(lane(n), expected) << "frame " << n;
        if (c.key == "Up") {
            // A jump lifts the runner by v^2 / 2g and it lands again.
            float top = 0;
            for (int n = c.frame; n < next; ++n) top = std::max(top, y(n));
            EXPECT_LT(y(c.frame - 1), 0.05f) << "frame " << c.frame;
            EXPECT_NEAR(top, apex, 0.1f * apex) << "jump at frame " << c.frame;
            EXPECT_LT(y(next - 1), 0.05f) << "landed before frame " << next;
        }
        EXPECT_NEAR(x(next - 1), centre.at(expected), 0.01f) << "settled before frame " << next;
    }

    // Distance: none behind the start line, then the run speed every frame,
    // the way the runner went straight on.
    int crossed = 0;
    for (int n = spawned; n <= frames; ++n) {
        if (z(n) <= 0) {
            EXPECT_EQ(distance(n), 0) << "frame " << n;
        } else {
            // The driver reads where the runner stood before the frame's move.
            if (!crossed) crossed = n;
            if (n > crossed) {
                EXPECT_NEAR(distance(n) - distance(n - 1), speed(n) / 60, 1e-3f) << "frame " << n;
            }
        }
    }
    ASSERT_GT(crossed, 0);
    EXPECT_NEAR(distance(frames), z(frames), 0.1f);
}
