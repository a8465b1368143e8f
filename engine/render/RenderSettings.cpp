/*
 * Supplies the fallback look and describes the scene settings' fields, with their limits, to the
 * type registry.
 */
#include "engine/render/RenderSettings.h"

namespace engine {

const RenderSettings& RenderSettings::defaults() {
    // Built on the first call from the header's initialisers and shared by all callers; it is
    // never enabled here, so it joins no world.
    static const RenderSettings s;
    return s;
}

void RenderSettings::reflect(TypeBuilder<RenderSettings>& b) {
    b.field("ambientSky", &RenderSettings::ambientSky)
        .field("ambientGround", &RenderSettings::ambientGround)
        .field("fog", &RenderSettings::fog)
        .field("fogFromSky", &RenderSettings::fogFromSky)
        .field("fogColor", &RenderSettings::fogColor)
        .field("fogStart", &RenderSettings::fogStart)
        .field("fogEnd", &RenderSettings::fogEnd)
        .field("skyTop", &RenderSettings::skyTop)
        .field("skyHorizon", &RenderSettings::skyHorizon)
        .field("skyBottom", &RenderSettings::skyBottom);
    b.check([](RenderSettings& s) {
        if (s.fogStart < 0) throw CheckFailure{"fogStart", "fog starts at 0 metres or further"};
        // Fog needs a span above zero; equal ends fail, and the negated test rejects NaN too.
        if (!(s.fogEnd > s.fogStart))
            throw CheckFailure{"fogEnd", "the fog must end beyond where it starts"};
    });
}

}  // namespace engine
