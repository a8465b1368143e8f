#pragma once
// Dresses a character model in a skin when it starts: the runner (tag
// "Player") in the skin of the character selected in the shop, any other
// model in a random one of its list. `materials` lists skin names of
// `skins` in the shop's order, so entry i is the look of shop character i.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/SkinSet.h"
#include "engine/scene/AssetRef.h"

namespace game {

class Settingbug : public engine::Component {
public:
    engine::AssetRef<engine::SkinSet> skins;
    std::vector<std::string> materials;

    void start() override;

    static void reflect(engine::TypeBuilder<Settingbug>& b);
};

}  // namespace game
