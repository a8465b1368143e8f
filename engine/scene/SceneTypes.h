#pragma once
// Registers the scene layer's component types (SceneSwitch) for scene data.
namespace engine {

void registerSceneTypes();

}  // namespace engine
