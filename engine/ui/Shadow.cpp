/*
 * Registers the shadow's fields and requires a graphic beside it; UiSystem's collect() later
 * attaches the shadow to the graphics of that object.
 */
#include "engine/ui/Shadow.h"

#include "engine/core/Object.h"
#include "engine/ui/Graphic.h"

namespace engine {

void Shadow::reflect(TypeBuilder<Shadow>& b) {
    b.field("effectColor", &Shadow::effectColor);
    b.field("effectDistance", &Shadow::effectDistance);
    b.field("useGraphicAlpha", &Shadow::useGraphicAlpha);
    b.check([](Shadow& s) {
        if (!s.object().getComponent<Graphic>())
            throw CheckFailure{"", "a Shadow needs a Text or an Image on its object"};
    });
}

}  // namespace engine
