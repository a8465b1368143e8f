#pragma once
// The engine put together, from the top: every layer's component types in
// the registry, and the engine's own services for every world.
#include <memory>

#include "engine/core/World.h"

namespace engine {

// Registers every engine component type (colliders, widgets, audio sources
// ...), layer by layer, and makes makeEngineServices the services of every
// world made after. Run once at start-up, before the game registers its own
// (game::registerGameTypes does both).
void registerEngineTypes();

// A world's services as the engine wires them: a fresh input state, the
// store the config lends (a memory store of its own otherwise), and the
// scene layer's content over the config's assets (its own at the default
// root otherwise).
std::unique_ptr<WorldServices> makeEngineServices(World& world, const WorldConfig& config);

}  // namespace engine
