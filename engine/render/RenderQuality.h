#pragma once
// The drawing quality tiers and the player's choice of one. GL-free.
//
//   High  the sun's real-time shadow map, and 4x multisampling on a GPU
//   Fast  no shadow map: the street's still shadows are baked into a light
//         texture per ground piece, moving things cast shadows flattened onto
//         the ground; no multisampling
//   Auto  Fast on a software rasteriser (Mesa's llvmpipe, softpipe, swrast),
//         High on a GPU; the default
//
// The choice is kept in the preference store under "settings.quality" as the
// tier's name. A settings panel reads it with qualitySetting(world) and
// changes it with setQualitySetting(world, tier): that stores it and the
// renderer draws with it from the next frame.
#include <optional>
#include <string_view>

namespace engine {

class Log;
class PrefStore;
class World;

enum class RenderQuality { Auto, High, Fast };

inline constexpr const char* kQualityPrefKey = "settings.quality";

// "Auto", "High" or "Fast".
const char* qualityName(RenderQuality q);
// The tier of that exact name, or nullopt.
std::optional<RenderQuality> qualityFromName(std::string_view name);

// True for Mesa's software rasterisers, judged by GL_RENDERER.
bool isSoftwareRasterizer(std::string_view glRenderer);
// The tier drawn: Auto becomes Fast on a software rasteriser, High elsewhere.
RenderQuality resolveQuality(RenderQuality asked, std::string_view glRenderer);

// The stored choice; absent: Auto; anything else but a tier's name: one line
// in `log` and Auto (the store is left as it is).
RenderQuality loadQualitySetting(PrefStore& prefs, Log& log);

// For the settings panel: the world's choice (Auto, High or Fast, as stored
// or given on the command line), and a new one, stored and drawn from the
// next frame.
RenderQuality qualitySetting(World& world);
void setQualitySetting(World& world, RenderQuality q);
// The tier the renderer last drew the world with (Auto until it has drawn).
RenderQuality drawnQuality(World& world);

}  // namespace engine
