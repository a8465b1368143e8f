/*
 * Keeps a world's enabled animated components in the order they were enabled and steps them by
 * index, with disabling only emptying a slot until the walk is over.
 */
#include "engine/anim/AnimationSystem.h"

#include <algorithm>

namespace engine {

void AnimatedComponent::onEnable() {
    animationOf(world()).add(*this);
}

void AnimatedComponent::onDisable() {
    // Looked up rather than made, since leaving a step that does not exist needs no work.
    if (auto* s = world().system<AnimationSystem>()) s->remove(*this);
}

void AnimationSystem::add(AnimatedComponent& c) {
    for (const auto& p : players_)
        if (p.get() == &c) return;
    players_.emplace_back(&c);
}

void AnimationSystem::remove(AnimatedComponent& c) {
    for (auto& p : players_)
        if (p.get() == &c) p.reset();
}

size_t AnimationSystem::playerCount() const {
    return static_cast<size_t>(std::count_if(players_.begin(), players_.end(),
                                             [](const auto& p) { return static_cast<bool>(p); }));
}

void AnimationSystem::animationStep(World& world) {
    const float dt = world.time().deltaTime;
    // By index over those enabled when the step began: events may enable more.
    const size_t n = players_.size();
    // A slot is read afresh on each turn, because animate may grow the vector or empty slots
    // further on.
    for (size_t i = 0; i < n; ++i)
        if (AnimatedComponent* p = players_[i].get(); p && p->isActiveAndEnabled()) p->animate(dt);
    std::erase_if(players_, [](const auto& p) { return !p; });
}

AnimationSystem& animationOf(World& world) {
    if (auto* s = world.system<AnimationSystem>()) return *s;
    world.addSystem(std::make_unique<AnimationSystem>());
    return *world.system<AnimationSystem>();
}

}  // namespace engine
