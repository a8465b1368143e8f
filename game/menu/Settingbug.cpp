/*
 * Chooses an index into the skin list at start, from the saved shop selection for the tagged
 * player and at random for other models, then dresses its own object in the skin of that name.
 */
#include "game/menu/Settingbug.h"

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "game/menu/ShopCharacterV2bug.h"

namespace game {

void Settingbug::start() {
    if (materials.empty() || !skins) return;
    const int count = static_cast<int>(materials.size());
    // Passing the list's size turns a saved index past its end into 0: with 3 materials, a saved 5
    // gives entry 0.
    const int index = object().compareTag("Player") ? ShopCharacterV2bug::savedSelection(count)
                                                    : world().random().range(0, count);
    if (const engine::SkinSet::Skin* skin = skins->find(materials[static_cast<size_t>(index)]))
        skins->dress(object(), *skin);
}

void Settingbug::reflect(engine::TypeBuilder<Settingbug>& b) {
    b.field("skins", &Settingbug::skins)
        .field("materials", &Settingbug::materials)
        .check([](Settingbug& s) {
            if (!s.materials.empty() && !s.skins)
                throw engine::CheckFailure{"skins", "names no skins file for the listed materials"};
            // After the throw above, either skins is set or the list is empty, so the loop never
            // dereferences an unset reference.
            for (size_t i = 0; i < s.materials.size(); ++i)
                if (!s.skins->find(s.materials[i]))
                    throw engine::CheckFailure{
                        "materials/" + std::to_string(i),
                        "no skin \"" + s.materials[i] + "\" in " + s.skins.path};
        });
}

}  // namespace game
