#pragma once
// A line or block of text drawn in its widget rect. fontSize is in widget
// units (the canvas's scale factor applies); with bestFit the drawer picks the
// largest size from minSize to maxSize that fits the rect. `font` names a font
// under assets/fonts ("" is the default font).
#include <string>

#include "engine/core/TypeRegistry.h"
#include "engine/ui/Graphic.h"

namespace engine {

// Where text sits in its rect.
enum class TextAnchor {
    UpperLeft = 0,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

class Text final : public Graphic {
public:
    Text() { color = {0.196f, 0.196f, 0.196f, 1}; }

    std::string text;
    std::string font;
    int fontSize = 14;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool bestFit = false;
    int minSize = 10;
    int maxSize = 40;

    GraphicKind kind() const override { return GraphicKind::Text; }

    static void reflect(TypeBuilder<Text>& b);
};

}  // namespace engine

LR_ENUM_NAMES(engine::TextAnchor, {"UpperLeft", 0}, {"UpperCenter", 1}, {"UpperRight", 2},
              {"MiddleLeft", 3}, {"MiddleCenter", 4}, {"MiddleRight", 5}, {"LowerLeft", 6},
              {"LowerCenter", 7}, {"LowerRight", 8});
