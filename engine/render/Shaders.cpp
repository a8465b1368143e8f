/*
 * Holds the GLSL text for the 3D passes as string constants; nothing here calls GL. None of the
 * sources carries a #version line, so a program is put together as header(), then the LR_ defines
 * of the variant, then the body. LR_COMMON is pasted in front of the vertex sources that need sky,
 * fog or the display curve, and colour is worked out there in linear light and handed on as
 * display values. Fragment stages therefore mostly interpolate, pick or mask; point lights are the
 * exception and go back to linear light per pixel. Vertex outputs and fragment inputs pair up by
 * name and type, so an edit to one side must be matched on the other.
 */
#include "engine/render/Shaders.h"

namespace engine::shaders {

// The result must be the very first text of a stage: GLSL allows nothing but blank space and
// comments ahead of #version, so variant defines go after it. Both stages of a program need the
// same value of es, as the two languages do not link together. The returned text is a literal with
// static lifetime and must not be freed.
const char* header(bool es) {
    // ES gives fragment shaders no default precision for float or sampler2DShadow, so without
    // these lines the fragment sources that use them would not compile. int and sampler2D do have
    // defaults there, but lower ones, and are raised to match. Desktop GLSL needs none of this.
    return es ? "#version 300 es\n"
                "precision highp float;\n"
                "precision highp int;\n"
                "precision highp sampler2D;\n"
                "precision highp sampler2DShadow;\n"
              : "#version 330 core\n";
}

// ---- shared by the stages: sky gradient, fog and the display curve. Colours
// arrive linear; the framebuffer takes sRGB.
#define LR_COMMON                                                                                 \
    "uniform vec3 uSkyTop;\n"                                                                     \
    "uniform vec3 uSkyHorizon;\n"                                                                 \
    "uniform vec3 uSkyBottom;\n"                                                                  \
    "uniform vec3 uFogColor;\n"                                                                   \
    "uniform vec4 uFog;\n" /* start, end, on, from sky */                                         \
    "uniform vec3 uCameraPos;\n"                                                                  \
    "vec3 skyColor(vec3 dir) {\n"                                                                 \
    "    float y = clamp(dir.y, -1.0, 1.0);\n"                                                    \
    "    return mix(uSkyHorizon, y >= 0.0 ? uSkyTop : uSkyBottom, sqrt(abs(y)));\n"               \
    "}\n" /* fog colour, and the fog's amount unclamped (it interpolates linearly) */             \
    "vec4 fogAt(vec3 worldPos) {\n"                                                               \
    "    if (uFog.z < 0.5) return vec4(0.0, 0.0, 0.0, -1.0);\n"                                   \
    "    vec3 d = worldPos - uCameraPos;\n"                                                       \
    "    float dist = length(d);\n"                                                               \
    "    float f = (dist - uFog.x) / max(uFog.y - uFog.x, 1e-4);\n"                               \
    "    vec3 c = uFog.w > 0.5 ? skyColor(d / max(dist, 1e-4)) : uFogColor;\n"                    \
    "    return vec4(c, f);\n"                                                                    \
    "}\n"                                                                                         \
    "vec3 toLinear(vec3 c) { return pow(max(c, vec3(0.0)), vec3(2.2)); }\n" /* x^(1/2.2) within a \
                                                                               couple of 8-bit    \
                                                                               steps, from two    \
                                                                               square roots */    \
    "vec3 toDisplay(vec3 c) {\n"                                                                  \
    "    vec3 s = sqrt(clamp(c, 0.0, 1.0));\n"                                                    \
    "    return s * 0.8574 + sqrt(s) * 0.1426;\n"                                                 \
    "}\n"

// Lit meshes are lit a vertex (Gouraud): the low-poly art has flat faces
// (flat materials are drawn from faceted copies of their meshes), so this
// loses nothing there, and a software rasteriser's fragments then do no more
// than pick between the sunlit and the shadowed colour. Built in variants:
// LR_SHADOWED (the batch takes shadows from the shadow map), LR_BAKED (a
// ground piece takes them from its light texture, GroundShadow.h),
// LR_TEXTURED (a picture multiplies the colour), LR_POINT (point lights, a
// fragment; built only for frames that have some). Pictures hold display values and are mixed in
// display space: the curve is a power, so display(a * b) = display(a) * display(b), and only the
// fog's blend is no longer exactly linear.
const char* const litVertex = LR_COMMON R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
layout(location = 7) in vec4 aTint;
uniform mat4 uViewProjection;
uniform vec4 uBaseColor;      // linear, alpha
uniform vec3 uEmissive;       // linear
uniform float uUnlit;
uniform vec3 uLightDir;       // toward the light
uniform vec3 uLightColor;     // linear, times intensity
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform vec2 uShadowFade;     // fade start and end, metres from the camera
uniform vec2 uShadow;         // strength, normal offset (metres)
uniform mat4 uLightViewProjection;
uniform vec2 uTextureScale;
uniform vec4 uLightRect;      // the light texture's low x, z and 1 / its size (mesh space)
uniform vec2 uGroundShift;    // x, z the light moves going down one metre (mesh space)
#if defined(LR_SHADOWED) || defined(LR_BAKED)
#define LR_SHADE
#endif
out vec4 vLit;                // sunlit colour, alpha
#ifdef LR_POINT
out vec3 vWorld;
out vec3 vNormal;
out vec4 vAlbedo;             // linear, what point lights multiply; the share the fog leaves
#endif
#ifdef LR_SHADE
out vec3 vShade;              // the same in the shadow
#endif
#ifdef LR_SHADOWED
out vec3 vShadowCoord;
#endif
#ifdef LR_BAKED
out vec2 vLightUv;
#endif
#ifdef LR_TEXTURED
out vec3 vAdd;                // fog and emission, added after the picture
out vec2 vUv;
#endif
void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    vec4 world = model * vec4(aPosition, 1.0);
    // The cofactor matrix turns normals like the inverse transpose (up to a
    // factor), also for scales of zero; the sign keeps mirrored ones outward.
    mat3 m = mat3(model);
    mat3 cofactor = mat3(cross(m[1], m[2]), cross(m[2], m[0]), cross(m[0], m[1]));
    float det = dot(m[0], cofactor[0]);
    vec3 n = cofactor * aNormal * (det < 0.0 ? -1.0 : 1.0);
    n = dot(n, n) > 0.0 ? normalize(n) : vec3(0.0);
    vec4 albedo = uBaseColor * aTint;  // both linear
    vec3 lit = albedo.rgb;
    vec3 shade = albedo.rgb;
    if (uUnlit < 0.5) {
        vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
        vec3 sun = uLightColor * max(dot(n, uLightDir), 0.0);
        float fade = clamp((length(world.xyz - uCameraPos) - uShadowFade.x) /
                           max(uShadowFade.y - uShadowFade.x, 1e-4), 0.0, 1.0);
        lit = albedo.rgb * (ambient + sun);
        shade = albedo.rgb * (ambient + sun * mix(1.0 - uShadow.x, 1.0, fade));
    }
    vec4 fog = fogAt(world.xyz);
    float f = clamp(fog.w, 0.0, 1.0);
#ifdef LR_POINT
    vWorld = world.xyz;
    vNormal = n;
    vAlbedo = vec4(uUnlit < 0.5 ? albedo.rgb : vec3(0.0), 1.0 - f);
#endif
#ifdef LR_TEXTURED
    vLit = vec4(toDisplay(lit) * (1.0 - f), albedo.a);
    vAdd = toDisplay(fog.rgb) * f + toDisplay(uEmissive) * (1.0 - f);
    vUv = aUv * uTextureScale;
#ifdef LR_SHADE
    vShade = toDisplay(shade) * (1.0 - f);
#endif
#else
    vLit = vec4(toDisplay(mix(lit + uEmissive, fog.rgb, f)), albedo.a);
#ifdef LR_SHADE
    vShade = toDisplay(mix(shade + uEmissive, fog.rgb, f));
#endif
#endif
#ifdef LR_BAKED
    // Where the light through this point meets the piece's ground plane.
    vLightUv = (aPosition.xz + uGroundShift * aPosition.y - uLightRect.xy) * uLightRect.zw;
#endif
#ifdef LR_SHADOWED
    vShadowCoord = (uLightViewProjection * vec4(world.xyz + n * uShadow.y, 1.0)).xyz * 0.5 + 0.5;
#endif
    gl_Position = uViewProjection * world;
}
)";

// Build it with the same LR_ defines as litVertex, or inputs lack their outputs, and with at most
// one of LR_SHADOWED and LR_BAKED, since both declare vShade. A shadow sample of 0.25 gives a
// colour a quarter of the way from vShade to vLit. Point lights come after that pick, so shadows
// don't dim them; at half its range a light keeps (1 - 0.25)^2 = 0.5625. uPointCount must stay
// within the arrays' 4. toDisplay repeats LR_COMMON's curve and fromDisplay inverts it, so their
// constants must change together. The vAlbedo.a test also guards the division that undoes
// litVertex's fog factor.
const char* const litFragment = R"(
in vec4 vLit;
#ifdef LR_POINT
// Point lights are added a fragment (a floor's corners lie beyond their
// reach) to the colour as displayed: undone to linear light, the light added
// where the fog leaves it, and displayed again. Where none reaches, the
// colour stays exactly as without them.
in vec3 vWorld;
in vec3 vNormal;
in vec4 vAlbedo;
uniform int uPointCount;
uniform vec4 uPointPlace[4];  // position, range
uniform vec3 uPointColor[4];  // linear, times intensity
vec3 pointLight() {
    vec3 n = normalize(vNormal);
    vec3 sum = vec3(0.0);
    for (int i = 0; i < uPointCount; ++i) {
        vec3 d = uPointPlace[i].xyz - vWorld;
        float r = uPointPlace[i].w;
        // (1 - (distance / range)^2)^2: smooth, and nothing from the range on.
        float k = clamp(1.0 - dot(d, d) / (r * r), 0.0, 1.0);
        float facing = max(dot(n, d) * inversesqrt(max(dot(d, d), 1e-8)), 0.0);
        sum += uPointColor[i] * (k * k * facing);
    }
    return vAlbedo.rgb * sum;
}
// The display curve's inverse: it is 0.8574 u^2 + 0.1426 u for u = x^(1/4).
vec3 fromDisplay(vec3 c) {
    vec3 u = (sqrt(0.1426 * 0.1426 + 4.0 * 0.8574 * max(c, vec3(0.0))) - 0.1426) / (2.0 * 0.8574);
    u *= u;
    return u * u;
}
vec3 toDisplay(vec3 c) {
    vec3 s = sqrt(clamp(c, 0.0, 1.0));
    return s * 0.8574 + sqrt(s) * 0.1426;
}
vec3 withPointLights(vec3 c) {
    vec3 p = pointLight();
    if (p == vec3(0.0) || vAlbedo.a <= 0.0) return c;
#ifdef LR_TEXTURED
    // Fog and emission come after the picture: here c is the lit share only.
    return toDisplay(fromDisplay(c / vAlbedo.a) + p) * vAlbedo.a;
#else
    return toDisplay(fromDisplay(c) + p * vAlbedo.a);
#endif
}
#endif
#ifdef LR_SHADOWED
in vec3 vShade;
in vec3 vShadowCoord;
uniform sampler2DShadow uShadowMap;
#endif
#ifdef LR_BAKED
in vec3 vShade;
in vec2 vLightUv;
uniform sampler2D uLightMap;
#endif
#ifdef LR_TEXTURED
in vec3 vAdd;
in vec2 vUv;
uniform sampler2D uTexture;
#endif
layout(location = 0) out vec4 oColor;
void main() {
#ifdef LR_SHADOWED
    // One filtered compare (2x2 texels). The map covers all that is nearer
    // than the shadow distance; past it the two colours are the same.
    vec3 c = mix(vShade, vLit.rgb, texture(uShadowMap, vShadowCoord));
#elif defined(LR_BAKED)
    vec3 c = mix(vShade, vLit.rgb, texture(uLightMap, vLightUv).r);
#else
    vec3 c = vLit.rgb;
#endif
#ifdef LR_POINT
    c = withPointLights(c);
#endif
#ifdef LR_TEXTURED
    vec4 t = texture(uTexture, vUv);
    oColor = vec4(c * t.rgb + vAdd, vLit.a * t.a);
#else
    oColor = vec4(c, vLit.a);
#endif
}
)";

// Reads the position and model matrix from the same locations as litVertex (0 and 3 to 6), so one
// vertex layout can feed both; normal, uv and tint are not needed for depth. uLightViewProjection
// must be the matrix litVertex gets, because its vShadowCoord is compared with the depth stored
// here. That lookup maps clip values from -1..1 to 0..1 and first moves the point along its normal
// by uShadow.y, while this pass leaves casters where they are. The gap keeps a lit face from
// shadowing itself.
const char* const shadowVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
uniform mat4 uLightViewProjection;
void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    gl_Position = uLightViewProjection * (model * vec4(aPosition, 1.0));
}
)";

// Depth is written by the fixed pipeline, so main has nothing to do and no colour output is
// declared. The stage still has to exist: an ES 3.0 program does not link without a fragment
// shader.
const char* const shadowFragment = R"(
void main() {}
)";

// A caster flattened onto the ground plane along the light (the Fast tier's
// moving things): it multiplies what is drawn there by the shadow's share of
// the light, faded like the shadow map's shadows and thinned by the fog.
const char* const planarShadowVertex = LR_COMMON R"(
layout(location = 0) in vec3 aPosition;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
uniform mat4 uViewProjection;
uniform vec3 uLightTravel;    // the way the light goes (y below 0)
uniform float uGroundY;
uniform vec2 uShadowFade;     // fade start and end, metres from the camera
uniform vec3 uShadowColor;    // display value, the shadowed share of the light
out vec3 vColor;
void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    vec4 world = model * vec4(aPosition, 1.0);
    float h = max(world.y - uGroundY, 0.0);
    vec3 p = world.xyz + uLightTravel * (h / -uLightTravel.y);
    p.y = uGroundY;
    float fade = clamp((length(p - uCameraPos) - uShadowFade.x) /
                       max(uShadowFade.y - uShadowFade.x, 1e-4), 0.0, 1.0);
    float f = clamp(fogAt(p).w, 0.0, 1.0);
    vColor = mix(uShadowColor, vec3(1.0), max(fade, f));
    gl_Position = uViewProjection * vec4(p, 1.0);
}
)";

// The colour is a factor for what is already drawn, so it needs a multiplying blend; 1.0 leaves a
// pixel alone. With uShadowColor 0.6, fade 0.5 and fog 0.2, planarShadowVertex mixes by the
// larger, 0.5, and the ground keeps 0.8 of its display value. Where two flattened triangles
// overlap the factor would apply twice (0.64), and the shader itself does nothing to prevent that.
// The flattening divides by uLightTravel.y, so the light must really point down: a vertex 2 m up
// with travel (0.5, -1, 0) lands 1 m along x.
const char* const planarShadowFragment = R"(
in vec3 vColor;
layout(location = 0) out vec4 oColor;
void main() {
    oColor = vec4(vColor, 1.0);
}
)";

// The sky as a grid of quads over the screen, its colour worked out at the
// corners: per pixel it costs an interpolation, and the gradient is smooth
// enough that a grid this fine shows no bands.
const char* const skyVertex = LR_COMMON R"(
uniform vec3 uForward;
uniform vec3 uRight;
uniform vec3 uUp;
uniform vec2 uTanHalfFov;     // x, y
out vec3 vColor;
const int kColumns = 4;
const int kRows = 48;
void main() {
    int quad = gl_VertexID / 6;
    int corner = gl_VertexID - quad * 6;
    int column = quad - (quad / kColumns) * kColumns;
    int row = quad / kColumns;
    int cx = (corner == 1 || corner == 4 || corner == 5) ? 1 : 0;
    int cy = (corner == 2 || corner == 3 || corner == 5) ? 1 : 0;
    vec2 p = vec2(float(column + cx) / float(kColumns), float(row + cy) / float(kRows)) * 2.0 - 1.0;
    vec3 dir = normalize(uForward + uRight * (p.x * uTanHalfFov.x) + uUp * (p.y * uTanHalfFov.y));
    vColor = toDisplay(skyColor(dir));
    // At the far plane: drawn after the opaque meshes, it fills only the
    // pixels they left.
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// skyVertex reads no attributes and builds its grid from gl_VertexID, so the full sky takes a draw
// of 4 * 48 * 6 = 1152 vertices. Vertex 25, for example, is quad 4, corner 1: column 0, row 1,
// which gives p = (-0.5, -0.958). Its depth is exactly 1.0, the usual clear value, so the depth
// test must let equal values pass or no sky appears. The colour is already a display value and
// must not be encoded again here.
const char* const skyFragment = R"(
in vec3 vColor;
layout(location = 0) out vec4 oColor;
void main() {
    oColor = vec4(vColor, 1.0);
}
)";

// aCorner runs from -1 to 1, which is why the size is halved: size 0.4 with corner (1, -1) moves
// the vertex 0.2 right and 0.2 down. uViewRight and uViewUp must be unit vectors in world space,
// or the discs change size. The sRGB colour is made linear before the fog is mixed in, then
// encoded. With fog from 10 to 50 m, a corner 30 m away takes half the fog colour; with fog off,
// fogAt returns -1, which the clamp turns into 0. Alpha is not fogged.
const char* const particleVertex = LR_COMMON R"(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 aCentre;   // xyz, size
layout(location = 2) in vec4 aColor;    // sRGB, alpha
uniform mat4 uViewProjection;
uniform vec3 uViewRight;
uniform vec3 uViewUp;
out vec2 vCorner;
out vec4 vColor;              // as displayed, alpha
void main() {
    vec3 world = aCentre.xyz + (uViewRight * aCorner.x + uViewUp * aCorner.y) * (aCentre.w * 0.5);
    vCorner = aCorner;
    vec4 fog = fogAt(world);
    vColor = vec4(toDisplay(mix(toLinear(aColor.rgb), fog.rgb, clamp(fog.w, 0.0, 1.0))), aColor.a);
    gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

// Alpha is full out to 0.75 of the radius, half at 0.875 and zero from 1.0 on, so the quad's
// corners (length 1.41) vanish. They still produce fragments, so with depth writes on they would
// hide things drawn later behind them. Colour is not multiplied by alpha, so the blend has to do
// that.
const char* const particleFragment = R"(
in vec2 vCorner;
in vec4 vColor;
layout(location = 0) out vec4 oColor;
void main() {
    // A soft disc; blended, so its transparent corners need no discard.
    float edge = 1.0 - smoothstep(0.75, 1.0, length(vCorner));
    oColor = vec4(vColor.rgb, vColor.a * edge);
}
)";

// Positions arrive in world space and nothing here widens them, so the ribbon's corners must
// already be spread to face the camera. The trip through toLinear and toDisplay is close but not
// exact, as the latter approximates the power curve: without fog, 0.5 comes back as about 0.497.
const char* const lineVertex = LR_COMMON R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProjection;
out vec4 vColor;              // as displayed, alpha
void main() {
    vec4 fog = fogAt(aPosition);
    vColor = vec4(toDisplay(mix(toLinear(aColor.rgb), fog.rgb, clamp(fog.w, 0.0, 1.0))), aColor.a);
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// There is no soft edge as on particles: alpha passes through as interpolated between the ribbon's
// vertices. Like the particles it expects a blend that multiplies by source alpha, and a fully
// fogged line still covers what is behind it by its own alpha.
const char* const lineFragment = R"(
in vec4 vColor;
layout(location = 0) out vec4 oColor;
void main() {
    oColor = vColor;
}
)";

}  // namespace engine::shaders
