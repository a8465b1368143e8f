#pragma once
// The world's animation step: after the routines and before lateUpdate, every
// clip player and animation controller that is enabled on an active object
// moves on by the frame's game time (deltaTime), in the order they were
// enabled, writes its pose to the child transforms and raises the animation
// events its clips passed.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/World.h"

namespace engine {

// A component the animation step moves on: Animation and Animator.
class AnimatedComponent : public Component {
public:
    // Called once per frame in the animation step with the frame's game time.
    // May raise events that run game code, which may destroy or disable anything.
    virtual void animate(float deltaSeconds) = 0;

    // Joins / leaves the animation step; overrides must call these.
    void onEnable() override;
    void onDisable() override;
};

class AnimationSystem final : public System {
public:
    void add(AnimatedComponent& c);
    void remove(AnimatedComponent& c);
    size_t playerCount() const;

    void animationStep(World& world) override;

private:
    // Emptied in place while a step walks the list, compacted after it.
    std::vector<Ref<AnimatedComponent>> players_;
};

// The animation step of the component's world (made on first use).
AnimationSystem& animationOf(World& world);

}  // namespace engine
