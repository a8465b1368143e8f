#include "engine/anim/AnimTypes.h"
#include "engine/audio/AudioTypes.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/render/RenderTypes.h"
#include "engine/scene/SceneSwitch.h"
#include "engine/ui/UiTypes.h"

namespace engine {

void registerEngineTypes() {
    registerType<BoxCollider>("BoxCollider");
    registerType<SphereCollider>("SphereCollider");
    registerType<CapsuleCollider>("CapsuleCollider");
    registerType<CharacterController>("CharacterController");
    registerType<Rigidbody>("Rigidbody");
    registerType<SceneSwitch>("SceneSwitch");
    registerAnimTypes();
    registerAudioTypes();
    registerUiTypes();
    registerRenderTypes();
}

}  // namespace engine
