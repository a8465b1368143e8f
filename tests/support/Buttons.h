#pragma once
// Finding the widget a player would press, for scene tests.
#include <string_view>

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/WidgetEvent.h"

namespace testing_support {

// The button on screen (its object active) whose click calls `operation`,
// only among `within`'s descendants when given; null when there is none.
inline engine::Button* shownButtonCalling(const engine::World& world, std::string_view operation,
                                          const engine::Object* within = nullptr) {
    for (engine::Object* o : world.objects()) {
        if (o->destroying() || !o->activeInHierarchy()) continue;
        if (within && !o->isDescendantOf(*within)) continue;
        if (auto* b = o->getComponent<engine::Button>())
            for (const engine::WidgetCall& call : b->onClick.calls)
                if (call.operation == operation) return b;
    }
    return nullptr;
}

}  // namespace testing_support
