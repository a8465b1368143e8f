#pragma once
// Where the world is heard from: put one on the main camera. The first
// enabled listener hears; with none, the object tagged "MainCamera" does,
// and with neither, the world's origin facing +z.
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

class AudioListener final : public Component {
public:
    void onEnable() override;
    void onDisable() override;

    static void reflect(TypeBuilder<AudioListener>&) {}
};

}  // namespace engine
