/*
 * Ties each widget class to the type name that scene data uses for it, so changing one of these
 * strings breaks the scenes that already contain it.
 */
#include "engine/ui/UiTypes.h"

#include "engine/core/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Shadow.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRect.h"

namespace engine {

void registerUiTypes() {
    registerType<Canvas>("Canvas");
    registerType<UiRect>("UiRect");
    registerType<Image>("Image");
    registerType<Text>("Text");
    registerType<Shadow>("Shadow");
    registerType<Button>("Button");
    registerType<Slider>("Slider");
}

}  // namespace engine
