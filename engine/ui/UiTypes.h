#pragma once
// Registers the widget components (Canvas, UiRect, Text, Shadow, Image,
// Slider, Button) for scene files. Call once at start-up, before any widget
// is made.
namespace engine {

void registerUiTypes();

}  // namespace engine
