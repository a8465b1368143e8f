/*
 * Drives an Animator through small JSON controllers and checks what can be seen from outside: the
 * current and next state names, normalized time, parameter values, the pose of Body, raised events
 * and logged faults. A test sets up an AnimWorld, writes clips and a controller into it, sets
 * parameters and then steps frames; a parameter change shows its effect on states in the next
 * stepped frame. The expected numbers rest on a step of 1/64 s, which makes most times exact
 * binary fractions. In a frame, transitions are tested against the time reached so far, and then
 * the state that results plays on by one step.
 */
#include <functional>

#include <gtest/gtest.h>

#include "AnimFixtures.h"
#include "engine/core/ContentError.h"

using namespace engine;
using animtest::AnimWorld;

namespace {

// Clips every controller below can use: a looping ramp on Body (x = time), a
// once-clip 20 frames long, and a pose that holds Body at x = 4.
void writeClips(AnimWorld& f) {
    // One second is 64 steps, so each frame adds 1/64 to the normalized time of a state playing
    // this clip at speed 1.
    f.write("anim/Loop.clip.json", animtest::rampClip(1, "loop"));
    // 20 / 64 = 0.3125 s. After 19 frames the normalized time is 19 / 20 = 0.95, which the exit
    // time test below uses as its threshold.
    f.write("anim/Jump.clip.json", animtest::rampClip(20.0f / 64, "once"));
    f.write("anim/Hold.clip.json", R"({"length": 1, "curves": [
        {"path": "Body", "property": "localPosition", "keys": [{"time": 0, "value": [4, 0, 0]}]}]})");
}

// Puts an Animator on the runner and gives it the controller written from the text. The clips are
// written before the controller that names them. The returned reference is to the component on the
// runner, so it must not be used after the AnimWorld is gone. No frame has been stepped yet, so
// callers can still set parameters ahead of the first one.
Animator& animator(AnimWorld& f, Object& runner, const std::string& controllerJson) {
    writeClips(f);
    f.write("anim/Test.controller.json", controllerJson);
    auto& a = runner.addComponent<Animator>();
    a.controller = f.controller("anim/Test.controller.json");
    return a;
}

}  // namespace

// Runs one row per condition mode and parameter type, each with the value on both sides of the
// condition where that matters. No default state is named, and the rows that are not taken show
// that the first listed state, A, is the start.
TEST(Animator, TransitionsOnEachConditionMode) {
    struct Case {
        const char* type;
        const char* defaultJson;  // "" for none
        const char* mode;
        const char* threshold;  // "" for none
        std::function<void(Animator&)> set;
        bool taken;
    };
    // Leaves the parameter at its initial value. Without a "default" a bool starts false: the "If"
    // row with this setter stays in A and the "IfNot" row moves to B.
    auto none = [](Animator&) {};
    // Greater and Less are strict: an int of 2 against threshold 2 satisfies neither, and 0.5
    // against 0.5 likewise. The float values are exact in binary, so the equal rows really compare
    // equal numbers.
    const Case cases[] = {
        {"bool", "", "If", "", [](Animator& a) { a.setBool("p", true); }, true},
        {"bool", "", "If", "", none, false},
        {"bool", "true", "If", "", none, true},
        {"bool", "", "IfNot", "", none, true},
        {"bool", "", "IfNot", "", [](Animator& a) { a.setBool("p", true); }, false},
        {"trigger", "", "If", "", [](Animator& a) { a.setTrigger("p"); }, true},
        {"trigger", "", "If", "", none, false},
        {"trigger", "", "IfNot", "", none, true},
        {"int", "", "Greater", "2", [](Animator& a) { a.setInteger("p", 3); }, true},
        {"int", "", "Greater", "2", [](Animator& a) { a.setInteger("p", 2); }, false},
        {"int", "3", "Greater", "2", none, true},
        {"int", "", "Less", "2", [](Animator& a) { a.setInteger("p", 1); }, true},
        {"int", "", "Less", "2", [](Animator& a) { a.setInteger("p", 2); }, false},
        {"int", "", "Equals", "2", [](Animator& a) { a.setInteger("p", 2); }, true},
        {"int", "", "Equals", "2", [](Animator& a) { a.setInteger("p", 3); }, false},
        {"int", "", "NotEqual", "2", [](Animator& a) { a.setInteger("p", 3); }, true},
        {"int", "", "NotEqual", "2", [](Animator& a) { a.setInteger("p", 2); }, false},
        {"float", "", "Greater", "0.5", [](Animator& a) { a.setFloat("p", 0.75f); }, true},
        {"float", "", "Greater", "0.5", [](Animator& a) { a.setFloat("p", 0.5f); }, false},
        {"float", "", "Less", "0.5", [](Animator& a) { a.setFloat("p", 0.25f); }, true},
        {"float", "", "Less", "0.5", [](Animator& a) { a.setFloat("p", 0.5f); }, false},
    };
    for (const Case& c : cases) {
        // For the row {"int", "3", "Greater", "2"} this gives {"name": "p", "type": "int",
        // "default": 3}. The default is pasted without quotes, so that JSON reads it as a number
        // or a bool, and an empty one leaves the whole key out.
        const std::string param =
            std::string(R"({"name": "p", "type": ")") + c.type + "\"" +
            (*c.defaultJson ? std::string(", \"default\": ") + c.defaultJson : "") + "}";
        // Same pattern: the row above yields {"parameter": "p", "mode": "Greater", "threshold":
        // 2}. Bool and trigger rows have no threshold key at all.
        const std::string cond =
            std::string(R"({"parameter": "p", "mode": ")") + c.mode + "\"" +
            (*c.threshold ? std::string(", \"threshold\": ") + c.threshold : "") + "}";
        // A new world for each row, so that no parameter, state or controller file carries over
        // from the row before.
        AnimWorld f;
        Object& runner = f.rig();
        Animator& a = animator(f, runner,
                               R"({"parameters": [)" + param + R"(],
            "states": [{"name": "A", "clip": "anim/Loop.clip.json"}, {"name": "B", "clip": "anim/Hold.clip.json"}],
            "transitions": [{"from": "A", "to": "B", "conditions": [)" +
                                   cond + "]}]}");
        // Must come before the step: one frame is all the transition gets.
        c.set(a);
        f.steps(1);
        EXPECT_EQ(a.currentStateName(), c.taken ? "B" : "A")
            << c.type << " " << c.mode << " " << c.threshold << (*c.defaultJson ? " default " : "")
            << c.defaultJson;
    }
}

// The first block pins the exact frame of an exit without conditions; the second checks when a
// condition is looked at in a looping state.
TEST(Animator, ExitTimeIsReachedAtItsNormalizedTimeAndEveryCycleOfALoop) {
    {
        AnimWorld f;
        Object& runner = f.rig();
        Animator& a = animator(f, runner, R"({
            "states": [{"name": "Jump", "clip": "anim/Jump.clip.json"}, {"name": "Run", "clip": "anim/Loop.clip.json"}],
            "transitions": [{"from": "Jump", "to": "Run", "hasExitTime": true, "exitTime": 0.95}]})");
        // 19 of 20 frames puts Jump exactly on its exit time, yet it is still current, because the
        // test for leaving was made before this frame's time was added.
        f.steps(19);
        EXPECT_EQ(a.currentStateName(), "Jump");
        EXPECT_FLOAT_EQ(a.currentStateNormalizedTime(), 0.95f);
        // The exit is taken now, and Run plays for the rest of the same frame, so it already reads
        // 1/64 and not 0.
        f.steps(1);
        EXPECT_EQ(a.currentStateName(), "Run");
        EXPECT_FLOAT_EQ(a.currentStateNormalizedTime(), 1.0f / 64);
    }
    // A looping state with exit time 0.5 and a condition: the condition is
    // looked at from 0.5 to the end of each cycle.
    struct Case {
        // 48 frames is 0.75, inside the window. 80 is 1.25, a quarter into the second cycle and so
        // before the window. 64 is 1.0, the start of a new cycle.
        int framesBeforeSet;  // normalized time = frames / 64
        // Frames after the set in which Idle must hold. From 80, 16 more reach 96 / 64 = 1.5,
        // which is 0.5 of the second cycle; from 64, it takes 32 to get there.
        int framesIdleAfter;
    } cases[] = {{48, 0}, {80, 16}, {64, 32}};
    for (const Case& c : cases) {
        AnimWorld f;
        Object& runner = f.rig();
        Animator& a = animator(f, runner, R"({"parameters": [{"name": "go", "type": "bool"}],
            "states": [{"name": "Idle", "clip": "anim/Loop.clip.json"}, {"name": "Wave", "clip": "anim/Hold.clip.json"}],
            "transitions": [{"from": "Idle", "to": "Wave", "hasExitTime": true, "exitTime": 0.5,
                             "conditions": [{"parameter": "go", "mode": "If"}]}]})");
        f.steps(c.framesBeforeSet);
        a.setBool("go", true);
        f.steps(c.framesIdleAfter);
        // The condition holds and the time is now in the window, but the state changes on the next
        // frame, as with the Jump exit above.
        EXPECT_EQ(a.currentStateName(), "Idle") << "set at " << c.framesBeforeSet;
        f.steps(1);
        EXPECT_EQ(a.currentStateName(), "Wave") << "set at " << c.framesBeforeSet;
    }
}

// Follows one trigger through its life: reset before use, consumed by a transition, kept while no
// transition looks at it, and consumed later. The onRoll trigger appears in no condition and
// serves as the contrast.
TEST(Animator, ATriggerIsConsumedByTheTransitionThatTakesItAndWaitsOtherwise) {
    AnimWorld f;
    Object& runner = f.rig();
    Animator& a = animator(f, runner, R"({
        "parameters": [{"name": "onJump", "type": "trigger"}, {"name": "onRoll", "type": "trigger"}],
        "states": [{"name": "Run", "clip": "anim/Loop.clip.json"}, {"name": "Jump", "clip": "anim/Jump.clip.json"}],
        "transitions": [{"from": "Run", "to": "Jump", "conditions": [{"parameter": "onJump", "mode": "If"}]},
                        {"from": "Jump", "to": "Run", "hasExitTime": true, "exitTime": 1}]})");
    // Reset before any frame saw it: no transition.
    a.setTrigger("onJump");
    a.resetTrigger("onJump");
    f.steps(1);
    EXPECT_EQ(a.currentStateName(), "Run");

    // The id from stringToHash reaches the same parameter as the name does, as the read by name
    // below confirms.
    a.setTrigger(Animator::stringToHash("onJump"));
    f.steps(1);
    EXPECT_EQ(a.currentStateName(), "Jump");
    EXPECT_FALSE(a.getTrigger("onJump"));

    // Set where no transition tests it, it waits, and takes the runner back
    // into Jump as soon as Run is reached.
    a.setTrigger("onJump");
    a.setTrigger("onRoll");
    // Jump played one frame when it was entered, so 19 more bring it to 20 / 20 = 1.0, its exit
    // time, with the change due a frame later.
    f.steps(19);
    EXPECT_EQ(a.currentStateName(), "Jump");
    EXPECT_TRUE(a.getTrigger("onJump"));
    // A frame takes one transition here: Jump leaves for Run, and the waiting onJump is not looked
    // at until the next frame.
    f.steps(1);
    EXPECT_EQ(a.currentStateName(), "Run");
    f.steps(1);
    EXPECT_EQ(a.currentStateName(), "Jump");
    EXPECT_FALSE(a.getTrigger("onJump"));
    // One nothing consumes stays set until reset.
    EXPECT_TRUE(a.getTrigger("onRoll"));
    a.resetTrigger(Animator::stringToHash("onRoll"));
    EXPECT_FALSE(a.getTrigger("onRoll"));
}

// Covers the order of transitions when two could be taken, and whether a state already entered
// from "Any" is entered again while its condition still holds.
TEST(Animator, AnyStateTransitionsComeFirstAndDoNotReenterTheirTarget) {
    // Ends in a comma, so that each block can append its own "transitions" key and close the
    // object.
    const std::string states =
        R"("parameters": [{"name": "isDead", "type": "bool"}, {"name": "onJump", "type": "trigger"}],
        "states": [{"name": "Run", "clip": "anim/Loop.clip.json"}, {"name": "Jump", "clip": "anim/Jump.clip.json"},
                   {"name": "Dead", "clip": "anim/Hold.clip.json"}],)";
    {
        AnimWorld f;
        Object& runner = f.rig();
        Animator& a = animator(f, runner, "{" + states + R"(
            "transitions": [{"from": "Run", "to": "Jump", "conditions": [{"parameter": "onJump", "mode": "If"}]},
                            {"from": "Any", "to": "Dead", "conditions": [{"parameter": "isDead", "mode": "If"}]}]})");
        a.setTrigger("onJump");
        a.setBool("isDead", true);
        // Both conditions hold in this frame. The "Any" transition wins although it is listed
        // second.
        f.steps(1);
        EXPECT_EQ(a.currentStateName(), "Dead");
        EXPECT_TRUE(a.getTrigger("onJump"));  // not the transition taken: not consumed
        // With the entering frame that makes 16, and 16 / 64 = 0.25. Entering again each frame
        // would have kept the time at 1/64.
        f.steps(15);
        EXPECT_EQ(a.currentStateName(), "Dead");
        EXPECT_FLOAT_EQ(a.currentStateNormalizedTime(), 0.25f);  // entered once

        // From another state too.
        a.setBool("isDead", false);
        runner.setActive(false);  // rewinds to Run
        runner.setActive(true);
        // Set after the rewind, because disabling also puts parameters back to their defaults.
        a.setTrigger("onJump");
        f.steps(2);
        EXPECT_EQ(a.currentStateName(), "Jump");
        a.setBool("isDead", true);
        f.steps(1);
        EXPECT_EQ(a.currentStateName(), "Dead");
    }
    {
        AnimWorld f;
        Object& runner = f.rig();
        Animator& a = animator(f, runner, "{" + states + R"(
            "transitions": [{"from": "Any", "to": "Dead", "canTransitionToSelf": true,
                             "conditions": [{"parameter": "isDead", "mode": "If"}]}]})");
        a.setBool("isDead", true);
        // isDead stays true, so with canTransitionToSelf each frame restarts Dead and then plays
        // one step. Without the restarts the time would be 0.25.
        f.steps(16);
        EXPECT_EQ(a.currentStateName(), "Dead");
        EXPECT_FLOAT_EQ(a.currentStateNormalizedTime(), 1.0f / 64);  // entered again every frame
    }
}

TEST(Animator, SpeedParameterMultipliesTheStateSpeed) {
    AnimWorld f;
    Object& runner = f.rig();
    Animator& a =
        animator(f, runner, R"({"parameters": [{"name": "runSpeed", "type": "float", "default": 1}],
        "states": [{"name": "Run", "clip": "anim/Loop.clip.json", "speed": 2, "speedParameter": "runSpeed"}]})");
    // 16 frames are 0.25 s; times the state speed 2 and the parameter's default 1 that is 0.5 of
    // the one-second clip.
    f.steps(16);
    EXPECT_FLOAT_EQ(a.currentStateNormalizedTime(), 0.5f);
    a.setFloat(Animator::stringToHash("runSpeed"), 1.5f);
    EXPECT_FLOAT_EQ(a.getFloat("runSpeed"), 1.5f);
    // Now 0.25 * 2 * 1.5 = 0.75 is added to 0.5. The new speed applies from here on and does not
    // rescale the time already played.
    f.steps(16);
    EXPECT_FLOAT_EQ(a.currentStateNormalizedTime(), 1.25f);
    // Normalized time keeps counting past 1, while the clip is sampled at its fraction: 1.25 gives
    // x = 0.25.
    EXPECT_FLOAT_EQ(AnimWorld::body(runner).localPosition().x, 0.25f);  // the looping pose wraps
}

// Fades Run into Roll and back, counting frames so that Roll's event at its very end falls inside
// the second fade.
TEST(Animator, TransitionsCrossFadeAndTheSourceClipStillRaisesItsEvents) {
    AnimWorld f;
    f.write("anim/Roll.clip.json", R"({"length": 1, "curves": [
        {"path": "Body", "property": "localPosition", "keys": [{"time": 0, "value": [4, 0, 0]}]}],
        "events": [{"time": 1, "function": "AnimEvent", "stringParameter": "EndRoll"}]})");
    Object& runner = f.rig();
    // A second receiver on the same object: the one event must reach both it and the event log.
    auto& other = runner.addComponent<animtest::OtherListener>();
    Animator& a = animator(f, runner, R"({"parameters": [{"name": "onRoll", "type": "trigger"}],
        "states": [{"name": "Run", "clip": "anim/Loop.clip.json"}, {"name": "Roll", "clip": "anim/Roll.clip.json"}],
        "transitions": [{"from": "Run", "to": "Roll", "duration": 0.25, "conditions": [{"parameter": "onRoll", "mode": "If"}]},
                        {"from": "Roll", "to": "Run", "hasExitTime": true, "exitTime": 0.9, "duration": 0.25}]})");
    f.steps(32);
    ASSERT_FLOAT_EQ(AnimWorld::body(runner).localPosition().x, 0.5f);

    a.setTrigger("onRoll");
    // 8 frames are 0.125 s, half of the 0.25 s fade. Until a fade ends, the state being left is
    // still the current one and the target is the next one.
    f.steps(8);
    EXPECT_TRUE(a.isInTransition());
    EXPECT_EQ(a.currentStateName(), "Run");
    EXPECT_EQ(a.nextStateName(), "Roll");
    // Halfway: Run played on to 0.625; (0.625 + 4) / 2.
    EXPECT_FLOAT_EQ(AnimWorld::body(runner).localPosition().x, 2.3125f);
    // The fade has had its 16 frames. Roll has played during all of them, so it stands at 16 / 64
    // and not at 0.
    f.steps(8);
    EXPECT_FALSE(a.isInTransition());
    EXPECT_EQ(a.currentStateName(), "Roll");
    EXPECT_EQ(a.nextStateName(), "");
    EXPECT_FLOAT_EQ(AnimWorld::body(runner).localPosition().x, 4);

    // Roll leaves once at 0.9 (58 of its 64 frames) and fades out over 0.25 s,
    // reaching its end, and its event, while it fades.
    f.steps(42);
    EXPECT_FALSE(a.isInTransition());
    // 57 / 64 = 0.891 is short of 0.9 and 58 / 64 = 0.906 is past it, so the fade begins in the
    // frame after the 58th, which is Roll's 59th.
    f.steps(1);
    EXPECT_TRUE(a.isInTransition());
    EXPECT_EQ(a.nextStateName(), "Run");
    // Roll is at 63 / 64, one frame before its event; the next frame brings it to 1.
    f.steps(4);
    EXPECT_TRUE(AnimWorld::events(runner).empty());
    f.steps(1);
    EXPECT_EQ(AnimWorld::events(runner), std::vector<std::string>{"EndRoll"});
    EXPECT_EQ(other.calls, 1);
    // Long enough to finish the fade and run on in Run. The event count must stay at one.
    f.steps(64);
    EXPECT_EQ(a.currentStateName(), "Run");
    EXPECT_EQ(AnimWorld::events(runner).size(), 1u);
}

// Wrong names, wrong types and unknown ids must neither throw nor change a parameter, and each is
// reported once.
TEST(Animator, UnknownParametersAreHarmless) {
    AnimWorld f;
    Object& runner = f.rig();
    Animator& a = animator(f, runner, R"({"parameters": [{"name": "isDead", "type": "bool"}],
        "states": [{"name": "Run", "clip": "anim/Loop.clip.json"}, {"name": "Dead", "clip": "anim/Hold.clip.json"}],
        "transitions": [{"from": "Any", "to": "Dead", "conditions": [{"parameter": "isDead", "mode": "IfNot"}]}]})");
    a.setBool("nope", true);
    a.setBool("nope", true);
    a.setTrigger("isDead");     // of another kind
    a.setInteger("isDead", 0);  // ditto
    EXPECT_FALSE(a.getBool("isDead"));
    EXPECT_FLOAT_EQ(a.getFloat("nope"), 0);
    EXPECT_FALSE(a.getBool(12345));
    // The three are "nope", "isDead" and the id 12345. The repeated setBool, the getFloat of
    // "nope" and the setInteger on "isDead" add nothing; for "isDead" the first misuse, as a
    // trigger, is the one reported.
    EXPECT_EQ(f.log().captured().size(), 3u);  // once per name or id
    EXPECT_TRUE(f.log().contains("no parameter \"nope\""));
    EXPECT_TRUE(f.log().contains("parameter \"isDead\" is a bool, not a trigger"));

    // An "IfNot" transition leads from any state to Dead, so this must be set before the steps.
    // Staying in Run shows that the real parameter still works after the misuse.
    a.setBool(Animator::stringToHash("isDead"), true);
    EXPECT_TRUE(a.getBool("isDead"));
    f.steps(4);
    EXPECT_EQ(a.currentStateName(), "Run");

    // Without a controller everything is a no-op too.
    auto& bare = f.world().createObject("Bare").addComponent<Animator>();
    // With no controller there are no states either, so the state name is empty, and a frame can
    // still be stepped.
    bare.setTrigger("x");
    EXPECT_EQ(bare.currentStateName(), "");
    f.steps(1);
}

TEST(Animator, DisablingRewindsToTheDefaultStateAndParameters) {
    AnimWorld f;
    Object& runner = f.rig();
    Animator& a = animator(f, runner, R"({"parameters": [{"name": "go", "type": "bool"}],
        "states": [{"name": "Run", "clip": "anim/Loop.clip.json"}, {"name": "Jump", "clip": "anim/Hold.clip.json"}],
        "defaultState": "Run",
        "transitions": [{"from": "Run", "to": "Jump", "conditions": [{"parameter": "go", "mode": "If"}]}]})");
    a.setBool("go", true);
    f.steps(1);
    ASSERT_EQ(a.currentStateName(), "Jump");
    // The rewind happens at once, before any frame: the state and the bool are read back right
    // after this call.
    runner.setActive(false);
    EXPECT_EQ(a.currentStateName(), "Run");
    EXPECT_FALSE(a.getBool("go"));
    runner.setActive(true);
    // With go back at false, the transition to Jump is not taken again.
    f.steps(2);
    EXPECT_EQ(a.currentStateName(), "Run");
    // Values set while the object is inactive are kept for when it wakes.
    runner.setActive(false);
    // The rewind belongs to disabling and not to waking, so this value survives until the next
    // frame.
    a.setBool("go", true);
    runner.setActive(true);
    f.steps(1);
    EXPECT_EQ(a.currentStateName(), "Jump");
}

// Loads Animators from scene files: two scenes that must be refused with an exact location, then
// one that plays through to its event.
TEST(Animator, SceneDataAndItsLoadTimeChecks) {
    AnimWorld f;
    writeClips(f);
    // The event names a function, and loading the scene checks that a component on the Animator's
    // object can receive it. The Box and NoReceiver scenes share this clip and differ only in
    // their second component.
    f.write("anim/Open.clip.json",
            R"({"length": 1, "events": [{"time": 0.5, "function": "openLootBox"}]})");
    f.write("anim/Box.controller.json", R"({"parameters": [{"name": "openLoot", "type": "trigger"}],
        "states": [{"name": "Idle", "clip": "anim/Loop.clip.json"}, {"name": "Open", "clip": "anim/Open.clip.json"}],
        "transitions": [{"from": "Idle", "to": "Open", "conditions": [{"parameter": "openLoot", "mode": "If"}]}]})");
    f.write("scenes/Box.json", R"({"objects": [{"name": "Box", "components": [
        {"type": "Animator", "controller": "anim/Box.controller.json"}, {"type": "AnimTestLootBox"}]}]})");
    f.write("scenes/NoReceiver.json", R"({"objects": [{"name": "Box", "components": [
        {"type": "Animator", "controller": "anim/Box.controller.json"}, {"type": "AnimTestEventLog"}]}]})");
    f.write("scenes/Missing.json", R"({"objects": [{"name": "Box", "components": [
        {"type": "Animator", "controller": "anim/Nope.controller.json"}]}]})");

    struct Case {
        const char* scene;
        const char* path;
        // A part of the expected fault, searched for in the whole text; file and path are compared
        // in full.
        const char* fault;
    } cases[] = {
        {"NoReceiver", "/objects/0/components/0/controller",
         "clip \"anim/Open.clip.json\" of state \"Open\" raises the event \"openLootBox\", but no "
         "component"},
        {"Missing", "/objects/0/components/0/controller",
         "unknown asset \"anim/Nope.controller.json\""},
    };
    for (const Case& c : cases) {
        // A load that does not throw reaches ADD_FAILURE. An exception of another type is not
        // caught here and fails the test as well.
        try {
            f.world().loadSceneNow(c.scene);
            ADD_FAILURE() << "loaded " << c.scene;
        } catch (const ContentError& e) {
            EXPECT_EQ(e.file(), std::string("scenes/") + c.scene + ".json");
            EXPECT_EQ(e.path(), c.path);
            EXPECT_NE(e.fault().find(c.fault), std::string::npos) << e.what();
        }
    }

    // Uses the same world as the two refused loads, so this also shows that a good scene still
    // loads after them.
    f.world().loadSceneNow("Box");
    Object* box = f.world().find("Box");
    ASSERT_NE(box, nullptr);
    auto* a = box->getComponent<Animator>();
    f.steps(1);
    EXPECT_EQ(a->currentStateName(), "Idle");
    a->setTrigger("openLoot");
    // Open is entered in the first of these frames and stands at 31 / 64 after the last, one step
    // before its event at 0.5.
    f.steps(31);
    EXPECT_EQ(a->currentStateName(), "Open");
    EXPECT_EQ(box->getComponent<animtest::LootBox>()->opened, 0);
    f.steps(1);  // Open reaches 0.5
    EXPECT_EQ(box->getComponent<animtest::LootBox>()->opened, 1);
}
