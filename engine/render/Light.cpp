/*
 * Gives a light its direction from its object's forward axis, and registers its fields with the
 * type registry along with a check on their values. The check throws at the first bad field,
 * naming it.
 */
#include "engine/render/Light.h"

#include "engine/core/Object.h"

namespace engine {

Vec3 Light::direction() const {
    return object().forward();
}

void Light::reflect(TypeBuilder<Light>& b) {
    // Both keys bind the same member.
    b.field("type", &Light::type)
        // In a scene file the key "type" names the component, so files say lightType.
        .field("lightType", &Light::type)
        .field("color", &Light::color)
        .field("intensity", &Light::intensity)
        .field("range", &Light::range)
        .field("shadows", &Light::shadows)
        .field("shadowDistance", &Light::shadowDistance)
        .field("shadowStrength", &Light::shadowStrength);
    b.check([](Light& l) {
        if (l.intensity < 0) throw CheckFailure{"intensity", "a light's intensity is not negative"};
        // Negating the comparison refuses NaN as well as zero and negatives; shadowDistance is
        // tested the same way.
        if (!(l.range > 0)) throw CheckFailure{"range", "a light's range must be above 0"};
        if (!(l.shadowDistance > 0))
            throw CheckFailure{"shadowDistance", "the shadow distance must be above 0"};
        if (l.shadowStrength < 0 || l.shadowStrength > 1)
            throw CheckFailure{"shadowStrength", "the shadow strength runs from 0 to 1"};
    });
}

}  // namespace engine
