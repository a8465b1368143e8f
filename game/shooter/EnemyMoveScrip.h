#pragma once
// An arena enemy's walk: every frame its navigation agent is sent to where
// the object tagged "Player" stands (the player alive or not).
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Object.h"
#include "engine/core/TypeRegistry.h"
#include "engine/nav/NavMeshAgent.h"

namespace game {

class EnemyMoveScrip : public engine::Component {
public:
    void awake() override;
    void update() override;

    static void reflect(engine::TypeBuilder<EnemyMoveScrip>& b);

private:
    engine::Ref<engine::Object> player;
    engine::Ref<engine::NavMeshAgent> nav;
};

}  // namespace game
