#pragma once
// Registers the animation component types (Animation, Animator) for scene data.
namespace engine {

void registerAnimTypes();

}  // namespace engine
