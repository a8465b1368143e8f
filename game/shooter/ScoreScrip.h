#pragma once
// The arena's score: one number for the whole game, shown by the Text on this
// component's object as "Score: N". Each copy that wakes sets it back to 0;
// kills add to it (EnemyHealthClasse).
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Text.h"

namespace game {

class ScoreScrip : public engine::Component {
public:
    inline static int score = 0;

    void awake() override;
    void update() override;

    static void reflect(engine::TypeBuilder<ScoreScrip>& b);

private:
    engine::Ref<engine::Text> text;
};

}  // namespace game
