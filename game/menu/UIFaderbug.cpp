/*
 * Animates an overlay's opacity in a routine: Fade turns a direction into start and end alphas,
 * and FadeRun waits, then writes the alpha once a frame. The image is looked up again after each
 * wait.
 */
#include "game/menu/UIFaderbug.h"

#include "engine/core/World.h"

namespace game {

void UIFaderbug::Fade(FADE fadeDir, float fadeDuration, float StartDelay) {
    if (!img) return;
    switch (fadeDir) {
        case FADE::FadeOut:
            startRoutine("FadeRun", FadeRun(0, 1, fadeDuration, StartDelay, false));
            break;
        case FADE::FadeIn:
            startRoutine("FadeRun", FadeRun(1, 0, fadeDuration, StartDelay, true));
            break;
    }
}

engine::Routine UIFaderbug::FadeRun(float From, float To, float Duration, float StartDelay,
                                    bool DisableOnFinish) {
    co_await engine::seconds(StartDelay);
    // The overlay may be gone with its scene while the run waited.
    engine::Image* image = img.get();
    if (!image) co_return;
    float t = 0;
    // Taken after the delay; the run changes only alpha and keeps this red, green and blue
    // throughout.
    const engine::Color colour = image->color;
    image->setEnabled(true);
    image->color = {colour.r, colour.g, colour.b, From};
    while (t < 1) {
        image = img.get();
        if (!image) co_return;
        // Linear in t: a quarter of the way through, FadeOut gives 0.25 and FadeIn 0.75.
        image->color = {colour.r, colour.g, colour.b, From + (To - From) * t};
        // A zero duration ends the run at once instead of dividing by it.
        t = Duration > 0 ? t + world().time().deltaTime / Duration : 1;
        co_await engine::nextFrame();
    }
    image = img.get();
    if (!image) co_return;
    // The loop's last write used a t below 1, so the exact end value has to be set here.
    image->color = {colour.r, colour.g, colour.b, To};
    if (DisableOnFinish) image->setEnabled(false);
}

void UIFaderbug::reflect(engine::TypeBuilder<UIFaderbug>& b) {
    b.field("img", &UIFaderbug::img);
}

}  // namespace game
