/*
 * Gives the type registry both animation components, each under the string name passed here.
 */
#include "engine/anim/AnimTypes.h"

#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

void registerAnimTypes() {
    registerType<Animation>("Animation");
    registerType<Animator>("Animator");
}

}  // namespace engine
