/*
 * Works out a graphic's final colour and screen rect afresh on each call, so tint and layout
 * changes show at once.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/Object.h"
#include "engine/ui/UiRect.h"

namespace engine {

Color Graphic::drawColor() const {
    return {color.r * tint_.r, color.g * tint_.g, color.b * tint_.b, color.a * tint_.a};
}

ScreenRect Graphic::rect() const {
    return widgetRectOf(object());
}

}  // namespace engine
