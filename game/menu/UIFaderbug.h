#pragma once
// The menu's full-screen fade: an overlay image whose opacity runs from one
// value to another over a time, after a delay. Panel changes happen behind it.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Image.h"

namespace game {

class UIFaderbug : public engine::Component {
public:
    enum class FADE { FadeIn = 0, FadeOut = 1 };

    engine::Ref<engine::Image> img;

    // Starts one fade run and returns at once: FadeIn clears the overlay and
    // disables it at the end, FadeOut makes it opaque and leaves it shown.
    // Runs already under way go on; each writes the overlay every frame.
    void Fade(FADE fadeDir, float fadeDuration, float StartDelay);

    static void reflect(engine::TypeBuilder<UIFaderbug>& b);

private:
    engine::Routine FadeRun(float From, float To, float Duration, float StartDelay,
                            bool DisableOnFinish);
};

}  // namespace game

LR_ENUM_NAMES(game::UIFaderbug::FADE, {"FadeIn", 0}, {"FadeOut", 1});
