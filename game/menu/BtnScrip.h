#pragma once
// A button in the 3D set: pressing it plays a click at the button, releasing
// the pointer over it loads a scene.
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/ObjectPointer.h"
#include "engine/scene/AssetRef.h"

namespace game {

class BtnScrip : public engine::Component, public engine::ObjectPointerHandler {
public:
    std::string normal;  // pictures under assets/; nothing reads them
    std::string actived;
    std::string levelName;
    engine::AssetRef<engine::AudioClip> sfxButton;

    void onEnable() override;
    void onDisable() override;
    void onPointerPressed() override;
    void onPointerReleasedOver() override;

    static void reflect(engine::TypeBuilder<BtnScrip>& b);

private:
    bool ready = false;
};

}  // namespace game
