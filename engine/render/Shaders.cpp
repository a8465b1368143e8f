#include "engine/render/Shaders.h"

namespace engine::shaders {

const char* header(bool es) {
    return es ? "#version 300 es\n"
                "precision highp float;\n"
                "precision highp int;\n"
                "precision highp sampler2D;\n"
                "precision highp sampler2DShadow;\n"
              : "#version 330 core\n";
}

// ---- shared by the stages: sky gradient, fog and the display curve. Colours
// arrive linear; the framebuffer takes sRGB.
#define LR_COMMON                                                                   \
    "uniform vec3 uSkyTop;\n"                                                       \
    "uniform vec3 uSkyHorizon;\n"                                                   \
    "uniform vec3 uSkyBottom;\n"                                                    \
    "uniform vec3 uFogColor;\n"                                                     \
    "uniform vec4 uFog;\n" /* start, end, on, from sky */                           \
    "uniform vec3 uCameraPos;\n"                                                    \
    "vec3 skyColor(vec3 dir) {\n"                                                   \
    "    float y = clamp(dir.y, -1.0, 1.0);\n"                                      \
    "    return mix(uSkyHorizon, y >= 0.0 ? uSkyTop : uSkyBottom, sqrt(abs(y)));\n" \
    "}\n"                                                                           \
    /* fog colour, and the fog's amount unclamped (it interpolates linearly) */     \
    "vec4 fogAt(vec3 worldPos) {\n"                                                 \
    "    if (uFog.z < 0.5) return vec4(0.0, 0.0, 0.0, -1.0);\n"                     \
    "    vec3 d = worldPos - uCameraPos;\n"                                         \
    "    float dist = length(d);\n"                                                 \
    "    float f = (dist - uFog.x) / max(uFog.y - uFog.x, 1e-4);\n"                 \
    "    vec3 c = uFog.w > 0.5 ? skyColor(d / max(dist, 1e-4)) : uFogColor;\n"      \
    "    return vec4(c, f);\n"                                                      \
    "}\n"                                                                           \
    "vec3 toLinear(vec3 c) { return pow(max(c, vec3(0.0)), vec3(2.2)); }\n"         \
    /* x^(1/2.2) within a couple of 8-bit steps, from two square roots */           \
    "vec3 toDisplay(vec3 c) {\n"                                                    \
    "    vec3 s = sqrt(clamp(c, 0.0, 1.0));\n"                                      \
    "    return s * 0.8574 + sqrt(s) * 0.1426;\n"                                   \
    "}\n"

// Fog, tint, ambient light and the shadow fade change slowly across a
// triangle: they are worked out a vertex, so the software rasteriser's
// fragments carry only the sun, its shadow and the display curve.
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
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform vec2 uShadowFade;     // fade start and end, metres from the camera
out vec3 vWorldPos;
out vec3 vNormal;
out vec2 vUv;
out vec4 vAlbedo;             // linear, alpha
out vec4 vFog;                // colour, amount (unclamped)
out vec4 vAmbient;            // smooth surfaces' ambient, shadow fade (unclamped)
void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    vec4 world = model * vec4(aPosition, 1.0);
    // The cofactor matrix turns normals like the inverse transpose (up to a
    // factor), also for scales of zero; the sign keeps mirrored ones outward.
    mat3 m = mat3(model);
    mat3 cofactor = mat3(cross(m[1], m[2]), cross(m[2], m[0]), cross(m[0], m[1]));
    float det = dot(m[0], cofactor[0]);
    vNormal = cofactor * aNormal * (det < 0.0 ? -1.0 : 1.0);
    vWorldPos = world.xyz;
    vUv = aUv;
    vAlbedo = uBaseColor * aTint;  // both linear
    vFog = fogAt(world.xyz);
    float up = dot(vNormal, vNormal) > 0.0 ? normalize(vNormal).y : 0.0;
    vAmbient.rgb = mix(uAmbientGround, uAmbientSky, up * 0.5 + 0.5);
    vAmbient.w = (length(world.xyz - uCameraPos) - uShadowFade.x) /
                 max(uShadowFade.y - uShadowFade.x, 1e-4);
    gl_Position = uViewProjection * world;
}
)";

const char* const litFragment = R"(
in vec3 vWorldPos;
in vec3 vNormal;
in vec2 vUv;
in vec4 vAlbedo;
in vec4 vFog;
in vec4 vAmbient;
layout(location = 0) out vec4 oColor;
uniform vec3 uCameraPos;
uniform vec3 uEmissive;       // linear
uniform vec4 uSurface;        // flat, unlit, textured, receives shadows (this batch, this frame)
uniform sampler2D uTexture;
uniform vec2 uTextureScale;
uniform vec3 uLightDir;       // toward the light
uniform vec3 uLightColor;     // linear, times intensity
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform sampler2DShadow uShadowMap;
uniform mat4 uLightViewProjection;
uniform vec2 uShadow;         // strength, normal offset (metres)

float sunVisibility(vec3 n, float fade) {
    vec4 p = uLightViewProjection * vec4(vWorldPos + n * uShadow.y, 1.0);
    vec3 c = p.xyz / p.w * 0.5 + 0.5;
    // One filtered compare (2x2 texels); an explicit level, as it sits in
    // non-uniform control flow.
    float lit = textureLod(uShadowMap, c, 0.0);
    // Outside the map the sun shines.
    bool inside = c.z < 1.0 && c.x > 0.0 && c.y > 0.0 && c.x < 1.0 && c.y < 1.0;
    return inside ? mix(1.0 - uShadow.x * (1.0 - lit), 1.0, fade) : 1.0;
}

vec3 display(vec3 c) {
    vec3 s = sqrt(clamp(c, 0.0, 1.0));
    return s * 0.8574 + sqrt(s) * 0.1426;
}

void main() {
    vec4 albedo = vAlbedo;
    if (uSurface.z > 0.5) albedo *= texture(uTexture, vUv * uTextureScale);
    vec3 color;
    if (uSurface.y > 0.5) {
        color = albedo.rgb + uEmissive;
    } else {
        vec3 n;
        vec3 ambient;
        if (uSurface.x > 0.5) {
            // One normal a triangle, from the screen-space slope of the
            // surface, turned toward the eye.
            n = normalize(cross(dFdx(vWorldPos), dFdy(vWorldPos)));
            if (dot(n, uCameraPos - vWorldPos) < 0.0) n = -n;
            ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
        } else {
            n = normalize(vNormal);
            ambient = vAmbient.rgb;
        }
        float diffuse = max(dot(n, uLightDir), 0.0);
        float fade = clamp(vAmbient.w, 0.0, 1.0);
        if (uSurface.w > 0.5 && diffuse > 0.0 && fade < 1.0) diffuse *= sunVisibility(n, fade);
        color = albedo.rgb * (ambient + uLightColor * diffuse) + uEmissive;
    }
    color = mix(color, vFog.rgb, clamp(vFog.w, 0.0, 1.0));
    oColor = vec4(display(color), albedo.a);
}
)";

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

const char* const shadowFragment = R"(
void main() {}
)";

const char* const skyVertex = R"(
out vec2 vNdc;
void main() {
    // One triangle over the whole screen, at the far plane: drawn after the
    // opaque meshes, it shades only the pixels they left.
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* const skyFragment = LR_COMMON R"(
in vec2 vNdc;
layout(location = 0) out vec4 oColor;
uniform vec3 uForward;
uniform vec3 uRight;
uniform vec3 uUp;
uniform vec2 uTanHalfFov;     // x, y
void main() {
    vec3 dir = normalize(uForward + uRight * (vNdc.x * uTanHalfFov.x) + uUp * (vNdc.y * uTanHalfFov.y));
    oColor = vec4(toDisplay(skyColor(dir)), 1.0);
}
)";

const char* const particleVertex = LR_COMMON R"(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 aCentre;   // xyz, size
layout(location = 2) in vec4 aColor;    // sRGB, alpha
uniform mat4 uViewProjection;
uniform vec3 uViewRight;
uniform vec3 uViewUp;
out vec2 vCorner;
out vec4 vColor;
out vec4 vFog;
void main() {
    vec3 world = aCentre.xyz + (uViewRight * aCorner.x + uViewUp * aCorner.y) * (aCentre.w * 0.5);
    vCorner = aCorner;
    vColor = vec4(toLinear(aColor.rgb), aColor.a);
    vFog = fogAt(world);
    gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

const char* const particleFragment = LR_COMMON R"(
in vec2 vCorner;
in vec4 vColor;
in vec4 vFog;
layout(location = 0) out vec4 oColor;
void main() {
    float edge = 1.0 - smoothstep(0.75, 1.0, length(vCorner));
    if (edge <= 0.0) discard;
    vec3 color = mix(vColor.rgb, vFog.rgb, clamp(vFog.w, 0.0, 1.0));
    oColor = vec4(toDisplay(color), vColor.a * edge);
}
)";

const char* const lineVertex = LR_COMMON R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProjection;
out vec4 vColor;
out vec4 vFog;
void main() {
    vColor = vec4(toLinear(aColor.rgb), aColor.a);
    vFog = fogAt(aPosition);
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

const char* const lineFragment = LR_COMMON R"(
in vec4 vColor;
in vec4 vFog;
layout(location = 0) out vec4 oColor;
void main() {
    oColor = vec4(toDisplay(mix(vColor.rgb, vFog.rgb, clamp(vFog.w, 0.0, 1.0))), vColor.a);
}
)";

}  // namespace engine::shaders
