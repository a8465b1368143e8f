#pragma once
// Carried by every building template. A pooled building copy is either parked
// (inactive, no parent) or standing in a slot of one floor.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/TypeRegistry.h"

namespace game {

class BuildingScrip : public engine::Component {
public:
    bool buildingActive = false;  // standing on a floor
    int buildIndex = 0;           // index of its template in the generator's building_Pref

    // Set by every copy before its first frame; the last one to start wins.
    inline static engine::Ref<BuildingScrip> instance;

    void start() override;
    // Marks the building free and takes it off its floor (it keeps its world pose).
    void Reset();

    static void reflect(engine::TypeBuilder<BuildingScrip>& b);
};

}  // namespace game
