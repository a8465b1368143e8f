#pragma once
// A player for the benchmarks: reads the road ahead through the game's own
// components (the items on the floors, their colliders, the runner and the
// run state) and presses the arrow keys as a player would, so a measured run
// meets its obstacles and survives them by changing lane, jumping or rolling.
// A run that ends anyway is restarted from the game-over panel and counted.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "game/run/GameAttribute.h"
#include "game/runner/ControlleScrip.h"
#include "game/track/Item.h"
#include "game/track/PatternystemScrip.h"
#include "game/ui/run/GUIManager_Scrip.h"

namespace bench {

class RunBot {
public:
    // Feeds this frame's keys; call after input().beginFrame(), before step().
    void play(engine::World& world) {
        engine::Input& in = world.input();
        // A press lasts one frame, as a tap on a key would.
        if (held_ != engine::Key::None) {
            in.keyUp(held_);
            held_ = engine::Key::None;
        }
        if (waitFrames_ > 0) --waitFrames_;

        game::GameAttribute* run = game::GameAttribute::gameAttribute.get();
        game::ControlleScrip* runner = game::ControlleScrip::instace.get();
        const game::PatternystemScrip* track = game::PatternystemScrip::instance.get();
        if (!run || !runner || !track || !track->loadingComplete) return;
        if (!(run->life > 0)) {
            // The game-over panel is up once the run stops playing.
            if (!run->isPlaying)
                if (game::GUIManager_Scrip* gui = game::GUIManager_Scrip::instance.get()) {
                    gui->clickRestart();
                    ++restarts_;
                }
            return;
        }
        if (!run->isPlaying || run->pause || waitFrames_ > 0) return;

        const engine::Vec3 at = runner->object().position();
        readRoad(*track, at, run->speed);
        const int lane = laneOf(runner->positionStandNow());
        const Threat& here = threats_[lane];
        const bool grounded =
            runner->characterController && runner->characterController->isGrounded();

        if (here.seconds < kHorizon) {
            int best = -1;
            for (int next : {lane - 1, lane + 1})
                if (next >= 0 && next < 3 && threats_[next].seconds > kCrossing &&
                    (best < 0 || threats_[next].seconds > threats_[best].seconds))
                    best = next;
            if (best >= 0 && threats_[best].seconds > here.seconds + 0.1f) {
                press(in, best < lane ? engine::Key::Left : engine::Key::Right);
                ++dodges_.laneChanges;
            } else if (here.low && grounded && here.seconds < kJumpLead) {
                press(in, engine::Key::Up);
                ++dodges_.jumps;
            } else if (here.high && !runner->isRoll && here.seconds < kRollLead) {
                press(in, engine::Key::Down);
                ++dodges_.rolls;
            }
        } else if (lane != 1 && threats_[1].seconds > 2 * kHorizon) {
            // The middle lane leaves a way out on both sides.
            press(in, lane == 0 ? engine::Key::Right : engine::Key::Left);
        }
    }

    // Moves made for an obstacle ahead (a return to the middle is not one).
    struct Dodges {
        int laneChanges = 0, jumps = 0, rolls = 0;
    };
    const Dodges& dodges() const { return dodges_; }
    int restarts() const { return restarts_; }

private:
    // The first obstacle in a lane: seconds until the runner meets it, and
    // whether it can be jumped (low) or rolled under (high).
    struct Threat {
        float seconds = std::numeric_limits<float>::infinity();
        bool low = false, high = false;
    };

    static constexpr float kLaneX[3] = {-1.8f, 0, 1.8f};  // left, middle, right
    static constexpr float kRunnerRadius = 0.35f;         // the runner's capsule
    static constexpr float kHorizon = 1.0f;               // seconds ahead that call for a move
    static constexpr float kCrossing = 0.4f;  // seconds a lane must stay clear to cross into it
    // A jump clears 0.8 from 0.12 s to 0.52 s after the press; a roll need
    // only have begun when the bar's trigger is first touched.
    static constexpr float kJumpLead = 0.2f;
    static constexpr float kRollLead = 0.15f;

    static int laneOf(game::ControlleScrip::Position p) {
        using P = game::ControlleScrip::Position;
        return p == P::Left ? 0 : p == P::Right ? 2 : 1;
    }

    void press(engine::Input& in, engine::Key k) {
        in.keyDown(k);
        held_ = k;
        waitFrames_ = 3;  // the lane change has begun before the next look
    }

    // Every obstacle on the floors ahead, from the generator's lists and the
    // items' colliders.
    void readRoad(const game::PatternystemScrip& track, const engine::Vec3& runner, float speed) {
        for (Threat& t : threats_) t = Threat{};
        // Only the floors under and just ahead of the runner: a look at the
        // whole track would leave the frame colder caches than a player's
        // key press does.
        const float half = track.nextPosFloor / 2, ahead = runner.z + 2 * kHorizon * (speed + 4);
        for (const game::PatternystemScrip::QueueFloor& floor : track.queneFloor) {
            const engine::Object* f = floor.floorObj.get();
            if (!f || f->position().z + half < runner.z - 2 || f->position().z - half > ahead)
                continue;
            for (const engine::Ref<game::Item>& placed : floor.getItem)
                if (const game::Item* item = placed.get()) look(*item, runner, speed);
        }
    }

    void look(const game::Item& item, const engine::Vec3& runner, float speed) {
        if (!item.itemActive) return;
        using K = game::Item::TypeItem;
        const K kind = item.typeItem;
        if (kind != K::Obstacle && kind != K::Obstacle_Roll && kind != K::Moving_Obstacle) return;
        // The extent of its boxes, trigger and body alike, in world units.
        boxes_.clear();
        const engine::Object& o = item.object();
        o.getComponentsInChildren(boxes_);
        float zNear = std::numeric_limits<float>::infinity(), zFar = -zNear;
        float yHigh = -zNear, halfWidth = 0;
        for (const engine::BoxCollider* b : boxes_) {
            const engine::Vec3 c = b->object().position() + b->center;
            zNear = std::min(zNear, c.z - b->size.z / 2);
            zFar = std::max(zFar, c.z + b->size.z / 2);
            yHigh = std::max(yHigh, c.y + b->size.y / 2);
            halfWidth = std::max(halfWidth, b->size.x / 2);
        }
        if (boxes_.empty() || zFar < runner.z - kRunnerRadius) return;  // passed
        const float gap = zNear - (runner.z + kRunnerRadius);
        const float closing = speed + (kind == K::Moving_Obstacle ? item.speedMove : 0);
        const float seconds = gap <= 0 ? 0 : gap / std::max(closing, 1.0f);
        for (int lane = 0; lane < 3; ++lane) {
            if (std::abs(o.position().x - kLaneX[lane]) >= halfWidth + kRunnerRadius) continue;
            Threat& t = threats_[lane];
            if (seconds >= t.seconds) continue;
            t.seconds = seconds;
            t.low = yHigh - runner.y < 0.9f;    // a jump rises 1.28
            t.high = kind == K::Obstacle_Roll;  // a rolling runner passes under it
        }
    }

    Threat threats_[3];
    std::vector<engine::BoxCollider*> boxes_;  // scratch, kept for capacity
    engine::Key held_ = engine::Key::None;
    int waitFrames_ = 0;
    Dodges dodges_;
    int restarts_ = 0;
};

}  // namespace bench
