#pragma once
// A drop shadow under the text (or image) on the same object: the same shape
// drawn first in effectColor, offset by effectDistance (widget units, y up, so
// (1, -1) is right and down). With useGraphicAlpha the shadow's alpha is also
// multiplied by the graphic's.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

class Shadow final : public Component {
public:
    Color effectColor{0, 0, 0, 0.5f};
    Vec2 effectDistance{1, -1};
    bool useGraphicAlpha = true;

    static void reflect(TypeBuilder<Shadow>& b);
};

}  // namespace engine
