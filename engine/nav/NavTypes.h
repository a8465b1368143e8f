#pragma once
// Registers the navigation component types (the surface, the agent) for scene data.
namespace engine {

void registerNavTypes();

}  // namespace engine
