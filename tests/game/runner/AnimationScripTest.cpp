// The clip-state animation: its state table (exits strictly above 0.95, the
// JumpLoop cross-fade waiting on the ground), the run clip's speed ratio, and
// the component as scene data names it. One character over a ground, one clip
// of 1 second per state, stepped at 1/60 s.
#include <cmath>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "engine/anim/Animation.h"
#include "engine/core/ContentError.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Assets.h"
#include "game/run/GameAttribute.h"
#include "game/runner/AnimationScrip.h"
#include "game/runner/ControlleScrip.h"
#include "game/track/PatternystemScrip.h"
#include "support/Run.h"

namespace {

using engine::Object;
using engine::Vec3;
using game::AnimationScrip;
using Set = AnimationScrip::AnimationSet;
using State = void (AnimationScrip::*)();

constexpr double kDt = 1.0 / 60;
// The smallest float above 0.95f. Paired with 0.95f itself, it tells a strict comparison from one
// that includes the limit.
const float kJustAbove = std::nextafter(0.95f, 1.0f);

// Clip files, one a set; "once" clips stop at their end, "loop" ones wrap.
const struct {
    const char* field;
    Set AnimationScrip::*set;
    const char* clip;
    const char* wrap;
} kClips[] = {
    {"run", &AnimationScrip::run, "Run", "loop"},
    {"turnLeft", &AnimationScrip::turnLeft, "TurnLeft", "once"},
    {"turnRight", &AnimationScrip::turnRight, "TurnRight", "once"},
    {"jumpUp", &AnimationScrip::jumpUp, "JumpUp", "once"},
    {"jumpLoop", &AnimationScrip::jumpLoop, "JumpLoop", "loop"},
    {"jumpDown", &AnimationScrip::jumpDown, "JumpDown", "once"},
    {"roll", &AnimationScrip::roll, "Roll", "once"},
    {"dead", &AnimationScrip::dead, "Dead", "once"},
};

// The same string is the file written to disk, the key the assets are asked for and the path named
// in scene data, so the three cannot drift apart.
std::string clipPath(const char* clip) {
    return std::string("anim/") + clip + ".clip.json";
}

// Member order matters. The world holds pointers to the assets and the log, so it is declared
// after them and destroyed before them. Assets and world are optional because they can only be
// built once the constructor body has written the files.
struct Character {
    testing_support::TempDir dir;
    std::optional<engine::Assets> assets;
    engine::Log log;
    std::optional<engine::World> world;
    game::GameAttribute* state = nullptr;
    Object* obj = nullptr;
    engine::CharacterController* mover = nullptr;
    engine::Animation* player = nullptr;
    game::ControlleScrip* runner = nullptr;
    AnimationScrip* anim = nullptr;

    // `step` false leaves the component before its first frame.
    explicit Character(bool step = true) {
        // The clip and project files are written before Assets is built on the directory and
        // before any clip is requested.
        for (const auto& c : kClips)
            dir.write(clipPath(c.clip),
                      std::string(R"({"length": 1, "wrapMode": ")") + c.wrap + "\"}");
        dir.write("project.json", R"({"tags": ["Untagged", "MainCamera", "Player", "Item"]})");
        assets.emplace(dir.path());
        log.setSink([](std::string_view) {});
        world.emplace(engine::WorldConfig{1, nullptr, &*assets, &log});
        engine::World& w = *world;
        // The instance is static and outlives a single test, so it is cleared here instead of
        // relying on what an earlier test left.
        game::PatternystemScrip::instance = nullptr;  // no track: the runner never moves
        state = &w.createObject("RunState").addComponent<game::GameAttribute>();
        Object& ground = w.createObject("Ground");
        // The box is 1 high and centred at -0.5, so its top face lies at y = 0, the height land()
        // works against.
        ground.setPosition({0, -0.5f, 0});
        ground.addComponent<engine::BoxCollider>().size = Vec3(10, 1, 10);

        obj = &w.createObject("Runner");
        obj->setPosition({0, 3, 0});  // in the air until a test lands it
        mover = &obj->addComponent<engine::CharacterController>();
        player = &obj->addComponent<engine::Animation>();
        // With automatic play off, a clip that plays was started by the animation component under
        // test.
        player->playAutomatically = false;
        runner = &obj->addComponent<game::ControlleScrip>();
        runner->magnet = &w.createObject("Magnet", obj);
        anim = &obj->addComponent<AnimationScrip>();
        for (const auto& c : kClips) {
            // The same reference goes into the player's list and into the component's set. A set
            // naming a clip the player lacks is a load fault, as the last test shows.
            engine::AssetRef<engine::AnimationClip> ref{
                &assets->get<engine::AnimationClip>(clipPath(c.clip)), clipPath(c.clip)};
            player->clips.push_back(ref);
            (anim->*c.set).animation = ref;
        }
        if (step) frame();
    }

    // Dereferences the lookup directly, so the set's clip must be among the player's clips. The
    // result is a reference into the player, and changes to its speed or time act on the playing
    // clip.
    engine::AnimationState& clip(const Set& s) { return *player->state(s.animation->name); }

    void frame() { world->step(kDt); }
    // The held state as scene data and the harness name it.
    std::string held() const {
        // Reads the state through the type information, the route scene data uses, which turns the
        // member function pointer into a name. A null value, meaning no state yet, becomes the
        // empty string.
        const engine::TypeInfo& t = anim->type();
        const nlohmann::json j = t.field("animationState")->dump(t.self(*anim));
        return j.is_null() ? "" : j.get<std::string>();
    }
    // The name must be that of a registered numeric field; it is looked up at run time, so a
    // misspelling is not caught by the compiler.
    float field(const char* name) const {
        const engine::TypeInfo& t = anim->type();
        return t.field(name)->dump(t.self(*anim)).get<float>();
    }
    // Puts the runner 0.05 above the ground and moves it down by 0.2, more than the gap, so the
    // move ends in contact and sets the grounded flag. A failed ASSERT here leaves only this
    // helper, and the calling test goes on.
    void land() {
        obj->setPosition({0, 0.05f, 0});
        mover->move({0, -0.2f, 0});
        ASSERT_TRUE(mover->isGrounded());
    }
};

}  // namespace

// Calling update() by hand before the first world step shows that an empty state is tolerated. The
// step that follows then enters Run and starts its clip.
TEST(AnimationScrip, BeforeItsFirstFrameItHoldsNoStateAndDoesNothing) {
    Character c(false);
    EXPECT_FALSE(c.anim->animationState);
    c.anim->update();
    EXPECT_FALSE(c.player->isPlaying());
    c.frame();
    EXPECT_EQ(c.held(), "Run");
    EXPECT_TRUE(c.player->isPlaying("Run"));
}

// Each case takes two frames: one enters the state and starts its clip, then the clip is placed at
// a chosen time and the second frame takes the exit decision. For Jump, 0.95f stays in Jump while
// the next float up goes to JumpLoop.
TEST(AnimationScrip, TimedStatesLeaveOnlyStrictlyAbove95Percent) {
    struct Case {
        const char* state;
        State op;
        Set AnimationScrip::*clip;
        float normalized;  // of the clip, as the state's frame begins
        const char* next;
    } cases[] = {
        {"Jump", &AnimationScrip::Jump, &AnimationScrip::jumpUp, 0.5f, "Jump"},
        {"Jump", &AnimationScrip::Jump, &AnimationScrip::jumpUp, 0.95f, "Jump"},
        {"Jump", &AnimationScrip::Jump, &AnimationScrip::jumpUp, kJustAbove, "JumpLoop"},
        {"JumpSecond plays the roll clip", &AnimationScrip::JumpSecond, &AnimationScrip::roll,
         0.95f, "JumpSecond"},
        {"JumpSecond plays the roll clip", &AnimationScrip::JumpSecond, &AnimationScrip::roll,
         kJustAbove, "JumpLoop"},
        {"TurnLeft", &AnimationScrip::TurnLeft, &AnimationScrip::turnLeft, 0.95f, "TurnLeft"},
        {"TurnLeft", &AnimationScrip::TurnLeft, &AnimationScrip::turnLeft, 1, "Run"},
        {"TurnRight", &AnimationScrip::TurnRight, &AnimationScrip::turnRight, 0.95f, "TurnRight"},
        {"TurnRight", &AnimationScrip::TurnRight, &AnimationScrip::turnRight, kJustAbove, "Run"},
        {"Roll", &AnimationScrip::Roll, &AnimationScrip::roll, 0.95f, "Roll"},
        {"Roll", &AnimationScrip::Roll, &AnimationScrip::roll, kJustAbove, "Run"},
        {"Run never leaves", &AnimationScrip::Run, &AnimationScrip::run, 3.5f, "Run"},
        {"Dead never leaves", &AnimationScrip::Dead, &AnimationScrip::dead, 1, "Dead"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.state) + " at " + std::to_string(k.normalized));
        Character c;
        // The state is written directly, so each row starts from the state it names without
        // playing through the ones that lead to it.
        c.anim->animationState.state = k.op;
        c.frame();  // the state's clip starts
        const Set& s = c.anim->*k.clip;
        // Confirms that the player knows the clip by name before its time is changed.
        ASSERT_EQ(c.player->state(s.animation->name), &c.clip(s));
        EXPECT_TRUE(c.player->isPlaying(s.animation->name));
        // Must come after the frame that starts the clip and before the one that tests it. Run's
        // 3.5 means three and a half passes of a looping clip, which still gives no exit.
        c.clip(s).setNormalizedTime(k.normalized);
        c.frame();
        EXPECT_EQ(c.held(), k.next);
    }
}

// Lets the clip run by itself instead of placing its time, which proves that the state does not
// restart it each frame. A restarted clip would never get near 0.95 and the state would never end.
TEST(AnimationScrip, APlayingClipContinuesUntilItsExit) {
    Character c;
    c.anim->animationState.state = &AnimationScrip::Jump;
    engine::AnimationState& jump = c.clip(c.anim->jumpUp);
    float before = -1;
    // 120 frames are 2 seconds, twice the clip's length, so a state that never exits fails the
    // checks below instead of looping forever.
    for (int frame = 0; frame < 120 && c.held() == "Jump"; ++frame) {
        // Read before the step, because the exit test sees the time left by the previous frame and
        // not the one this frame advances to.
        const float seen = jump.normalizedTime();  // what this frame's exit test reads
        EXPECT_GT(seen, before) << "restarted at frame " << frame;
        before = seen;
        c.frame();
        EXPECT_EQ(c.held(), seen > 0.95f ? "JumpLoop" : "Jump") << "at " << seen;
    }
    EXPECT_EQ(c.held(), "JumpLoop");
    EXPECT_GT(before, 0.95f);
    // A frame adds 1/60, about 0.017, to the normalized time of a 1 second clip, so the first
    // value above 0.95 lies at most about that far past it. Two frames' worth leaves room for
    // float rounding.
    EXPECT_LT(before, 0.95f + 2 * kDt);
}

// JumpLoop has no timed exit, so the fall is made far longer than the clip, and only contact with
// the ground may end the state.
TEST(AnimationScrip, JumpLoopCrossFadesAndWaitsOnTheGroundAlone) {
    Character c;
    c.anim->animationState.state = &AnimationScrip::JumpLoop;
    c.frame();
    EXPECT_TRUE(c.player->isPlaying("JumpLoop"));
    EXPECT_TRUE(c.player->isFading()) << "JumpLoop alone cross-fades";
    // However long the fall: ten seconds of frames in the air, the clip long past its end.
    for (int i = 0; i < 600; ++i) c.frame();
    EXPECT_GT(c.clip(c.anim->jumpLoop).normalizedTime(), 0.95f);
    EXPECT_EQ(c.held(), "JumpLoop");
    c.land();
    // Updated directly and not through a world step, so the state reads the grounded flag exactly
    // as land() left it.
    c.anim->update();
    EXPECT_EQ(c.held(), "Run");
}

TEST(AnimationScrip, TheRollHoldsIsRollUntilItsClipPasses95Percent) {
    Character c;
    c.anim->animationState.state = &AnimationScrip::Roll;
    engine::AnimationState& roll = c.clip(c.anim->roll);
    int frames = 0;
    for (; frames < 120 && c.held() == "Roll"; ++frames) {
        // The roll clip only starts during the first frame, so that frame is treated as seeing
        // time 0, for which isRoll must already be true.
        const float seen = frames == 0 ? 0 : roll.normalizedTime();
        c.frame();
        // The flag falls in the same frame as the exit, not one later: it is true for every frame
        // that saw 0.95 or less.
        EXPECT_EQ(c.runner->isRoll, !(seen > 0.95f)) << "at " << seen;
    }
    EXPECT_EQ(c.held(), "Run");
    EXPECT_FALSE(c.runner->isRoll);
    // Reaching 0.95 of a 1 second clip takes about 57 frames. The lower bound catches a roll that
    // ends at once, which the loop alone would accept.
    EXPECT_GT(frames, 50);
}

// The clip speed is the current run speed over the speed at the start, times speedAnimation: 10 /
// 5 * 1.5 gives 3, and 2 / 8 * 1 gives 0.25. A start speed of 0 has no ratio, and the expected
// result is then 0, not infinity.
TEST(AnimationScrip, TheRunClipFollowsTheRunSpeedRatio) {
    struct Case {
        float speedAtStart, speedNow, speedAnimation, expected;
    } cases[] = {
        {5, 5, 1, 1}, {5, 10, 1, 2}, {5, 10, 1.5f, 3}, {8, 2, 1, 0.25f}, {0, 7, 1, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.speedAtStart) + " -> " + std::to_string(k.speedNow));
        // Built without its first frame, because that frame captures the start speed into
        // default_Speed_Run. Setting the speeds after it would be too late.
        Character c(false);
        c.state->starterSpeed = k.speedAtStart;
        c.state->speed = k.speedAtStart;
        c.frame();  // the run state's start values, then the sample
        EXPECT_EQ(c.field("default_Speed_Run"), k.speedAtStart);
        c.anim->run.speedAnimation = k.speedAnimation;
        c.state->speed = k.speedNow;
        c.frame();
        EXPECT_FLOAT_EQ(c.field("speed_Run"), k.expected);
        EXPECT_FLOAT_EQ(c.clip(c.anim->run).speed, k.expected);
    }
}

// The speed of a clip belongs to the player's clip state and persists. The turns write it from
// speedAnimation, while the jump and roll states must leave whatever is there.
TEST(AnimationScrip, TurnsSetTheirClipSpeedAndOtherStatesKeepWhatTheyFind) {
    Character c;
    c.anim->turnLeft.speedAnimation = 2;
    c.anim->turnRight.speedAnimation = 0.5f;
    c.anim->jumpUp.speedAnimation = 4;  // no state but the turns and Run reads it
    // Values that match neither the default nor speedAnimation, so a state that wrote any speed
    // would be noticed.
    c.clip(c.anim->jumpUp).speed = 0.75f;
    c.clip(c.anim->roll).speed = 1.25f;
    for (State turn : {&AnimationScrip::TurnLeft, &AnimationScrip::TurnRight}) {
        c.anim->animationState.state = turn;
        c.frame();
    }
    EXPECT_EQ(c.clip(c.anim->turnLeft).speed, 2);
    EXPECT_EQ(c.clip(c.anim->turnRight).speed, 0.5f);
    // JumpSecond is included because it plays the roll clip, so it too could disturb the speed set
    // on that clip.
    for (State s : {&AnimationScrip::Jump, &AnimationScrip::JumpSecond, &AnimationScrip::Roll}) {
        c.anim->animationState.state = s;
        c.frame();
    }
    EXPECT_EQ(c.clip(c.anim->jumpUp).speed, 0.75f);
    EXPECT_EQ(c.clip(c.anim->roll).speed, 1.25f);
    EXPECT_EQ(c.clip(c.anim->turnLeft).speed, 2) << "kept after the turn";
}

// Builds the character from JSON, where loading either succeeds or throws a ContentError whose
// text must contain the expected fault.
TEST(AnimationScrip, SceneDataNamesItsFieldsAndStatesAndIsChecked) {
    struct Case {
        const char* what;
        // Text starting with a comma is pasted into the AnimationScrip JSON. "no player" and
        // "short player" are not JSON but switches tested below, and they add nothing to the
        // component.
        std::string components;  // after the mover
        std::string fault;       // "" = loads
    } cases[] = {
        {"a whole character", "", ""},
        {"an unknown state", R"(, "animationState": "Fly")", "unknown state \"Fly\""},
        {"no clip player", "no player", "needs an Animation"},
        {"a clip the player does not hold", "short player", "is not among the Animation's clips"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        testing_support::TempDir dir;
        std::string clips, sets;
        for (const auto& c : kClips) {
            dir.write(clipPath(c.clip),
                      std::string(R"({"length": 1, "wrapMode": ")") + c.wrap + "\"}");
            // Leaves Dead out of the player's list only. The component's set still names it, which
            // makes the mismatch the case is about.
            if (k.components != "short player" || std::string(c.clip) != "Dead")
                clips += (clips.empty() ? "\"" : ", \"") + clipPath(c.clip) + "\"";
            sets += std::string(", \"") + c.field + R"(": {"animation": ")" + clipPath(c.clip) +
                    R"(", "speedAnimation": 1.5})";
        }
        const std::string extra = k.components.starts_with(",") ? k.components : "";
        // The player component is written before AnimationScrip in the template, or left out
        // altogether when the case needs it missing.
        const std::string player = k.components == "no player"
                                       ? ""
                                       : R"({"type": "Animation", "playAutomatically": false,
                                             "clips": [)" +
                                             clips + "]},";
        dir.write("project.json", R"({"tags": ["Untagged"]})");
        dir.write("templates/Character.json",
                  R"({"name": "Character", "components": [{"type": "CharacterController"}, )" +
                      player + R"({"type": "AnimationScrip")" + sets + extra + "}]}");
        engine::Assets assets(dir.path());
        engine::Log log;
        log.setSink([](std::string_view) {});
        engine::World w(engine::WorldConfig{1, nullptr, &assets, &log});
        try {
            Object& o = w.instantiate(assets.templ(w, "Character"));
            // Reached only when loading succeeded, so a case that expected a fault fails here. The
            // catch block makes the opposite check for a case that should have loaded.
            EXPECT_EQ(k.fault, "") << "loaded";
            auto* a = o.getComponent<AnimationScrip>();
            ASSERT_TRUE(a);
            EXPECT_EQ(a->dead.animation.path, "anim/Dead.clip.json");
            EXPECT_EQ(a->roll.speedAnimation, 1.5f);
            // Loading alone enters no state; Run is held only after the first step, as with the
            // hand-built character.
            EXPECT_FALSE(a->animationState);
            w.step(kDt);
            const engine::TypeInfo& t = a->type();
            EXPECT_EQ(t.field("animationState")->dump(t.self(*a)), "Run");
            EXPECT_TRUE(o.getComponent<engine::Animation>()->isPlaying("Run"));
        } catch (const engine::ContentError& e) {
            EXPECT_NE(k.fault, "") << e.what();
            EXPECT_NE(std::string(e.what()).find(k.fault), std::string::npos) << e.what();
        }
    }
}
