/*
 * Turns a quality tier into its name and back, and carries the player's choice between the
 * preference store and the world's render registry. A stored name is read leniently, falling back
 * to Auto, and Auto becomes a concrete tier only in resolveQuality(), from the GL renderer's name.
 */
#include "engine/render/RenderQuality.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/prefs/PrefStore.h"
#include "engine/render/RenderWorld.h"

namespace engine {

const char* qualityName(RenderQuality q) {
    switch (q) {
        case RenderQuality::High:
            return "High";
        case RenderQuality::Fast:
            return "Fast";
        case RenderQuality::Auto:
            // Leaves the switch for the shared return, so a value outside the enum also reads as
            // Auto.
            break;
    }
    return "Auto";
}

std::optional<RenderQuality> qualityFromName(std::string_view name) {
    // Compares against qualityName() itself, so the two directions cannot drift apart; case
    // matters.
    for (RenderQuality q : {RenderQuality::Auto, RenderQuality::High, RenderQuality::Fast})
        if (name == qualityName(q)) return q;
    return std::nullopt;
}

bool isSoftwareRasterizer(std::string_view glRenderer) {
    for (std::string_view name : {"llvmpipe", "softpipe", "swrast", "SwiftShader"})
        if (glRenderer.find(name) != std::string_view::npos) return true;
    return false;
}

RenderQuality resolveQuality(RenderQuality asked, std::string_view glRenderer) {
    if (asked != RenderQuality::Auto) return asked;
    return isSoftwareRasterizer(glRenderer) ? RenderQuality::Fast : RenderQuality::High;
}

RenderQuality loadQualitySetting(PrefStore& prefs, Log& log) {
    if (!prefs.hasKey(kQualityPrefKey)) return RenderQuality::Auto;
    // The fallback matches no tier name: getting it back although the key exists is logged as a
    // number.
    const std::string stored = prefs.getString(kQualityPrefKey, "\x01");
    if (std::optional<RenderQuality> q = qualityFromName(stored)) return *q;
    log.write(std::string("prefs: ") + kQualityPrefKey + " holds " +
              (stored == "\x01" ? std::string("a number") : "\"" + stored + "\"") +
              ", not Auto, High or Fast: drawing with Auto");
    return RenderQuality::Auto;
}

RenderQuality qualitySetting(World& world) {
    return renderWorldOf(world).quality().value_or(RenderQuality::Auto);
}

void setQualitySetting(World& world, RenderQuality q) {
    // Both steps are needed: the store keeps the choice for later runs, the registry hands it to
    // the renderer.
    world.prefs().setString(kQualityPrefKey, qualityName(q));
    renderWorldOf(world).setQuality(q);
}

RenderQuality drawnQuality(World& world) {
    return renderWorldOf(world).drawnQuality();
}

}  // namespace engine
