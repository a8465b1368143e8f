#pragma once
// Shadows without a shadow map, for the Fast tier. GL-free, so the baking is
// tested without a GPU.
//
// The ground is built of pieces that stand still or move as a whole (the
// street's pooled floors, an arena's floor): a piece's still casters (the
// buildings and street furniture on it and beside it, an arena's walls and
// obstacles) are baked into a light texture of its own, laid over its
// footprint, and re-baked only when what stands on it changes. Everything
// else that casts (what moves against the piece: the runner, spinning coins,
// moving obstacles, walking characters) is drawn flattened onto the ground's
// surface along the light.
//
// A ground piece is a renderer that receives shadows, casts none and is flat
// and wide: its bounds are at least kGroundMinSide metres and kGroundAspect
// times their height long in x and in z. Its light texture holds the light reaching the plane y = 0
// of its mesh space; a surface point at height h looks it up where the light
// through the point meets that plane, so kerbs and hedges take their share.
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Mesh.h"

namespace engine {

class MeshRenderer;

inline constexpr float kGroundAspect = 8;
inline constexpr float kGroundMinSide = 4;

bool isGroundPiece(const MeshRenderer& r);

// The height in a ground piece's mesh space of the surface things stand on,
// where moving casters' shadows are flattened: a model's y = 0 (a model is
// authored standing on it, as the street's road below its kerbs), a
// primitive's top (a box floor; a plane's own y = 0).
float groundSurface(const MeshRenderer& r);

// Light reaching the plane y = 0 of a piece's mesh space over a rectangle of
// its x and z: 255 lit, 0 in full shadow; row r holds z = origin.y + (r + 0.5)
// texels, column c x = origin.x + (c + 0.5) texels (all in mesh units).
struct LightMap {
    int width = 0, height = 0;
    Vec2 origin{0};  // x, z of the rectangle's low corner
    Vec2 texel{0};   // the size of one texel in x and z
    std::vector<uint8_t> texels;

    Vec2 size() const {
        return Vec2(static_cast<float>(width), static_cast<float>(height)) * texel;
    }
    // The texel over (x, z), or 255 outside.
    uint8_t at(float x, float z) const;
};

// Sizes `map` to cover `pieceBounds` in x and z plus `margin` metres all round
// with texels of `texelMetres` a side (coarser if a side would pass
// `maxSide`), all lit. `unitMetres`: the metres one mesh unit spans in x and z
// (the piece's scale).
void layoutLightMap(const Bounds& pieceBounds, float margin, float texelMetres, int maxSide,
                    LightMap& map, Vec2 unitMetres = Vec2(1));

// Whether a caster with these mesh bounds, placed by `toPiece` (its mesh space
// to the piece's), can throw a shadow onto the map's rectangle along `light`
// (the way the light travels, in piece space, downward).
bool shadowReaches(const Bounds& casterBounds, const Mat4& toPiece, const Vec3& light,
                   const LightMap& map);

// Darkens the texels the caster's shadow covers: each triangle facing the
// light, flattened along `light` onto y = 0 (the faces toward the light make
// the whole outline of a closed mesh, as in the shadow map).
void bakeCaster(const MeshData& mesh, const Mat4& toPiece, const Vec3& light, LightMap& map);

}  // namespace engine
