#include "engine/render/Renderer.h"

// epoxy must come before any header that declares GL itself.
#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <map>
#include <unordered_map>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/render/DrawList.h"
#include "engine/render/GlProgram.h"
#include "engine/render/GroundShadow.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/MipChain.h"
#include "engine/render/Model.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderQuality.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/Shaders.h"
#include "engine/render/View.h"
#include "engine/render/ViewCamera.h"

namespace engine {
namespace {

// Vertex attribute slots shared by the mesh shaders.
constexpr GLuint kPosition = 0, kNormal = 1, kUv = 2, kModel = 3, kTint = 7;
// Texture units: the material's picture, the shadow map, a ground piece's light.
constexpr GLint kTextureUnit = 0, kShadowUnit = 1, kLightMapUnit = 2;
// GPU copies unused for this many frames are freed (their asset may be gone).
constexpr uint64_t kEvictAfterFrames = 600;
constexpr uint64_t kSweepEveryFrames = 120;
// Where a swap waits for the whole frame, the colour pass goes to the driver
// in parts of this many triangles (RendererOptions::swapWaits): measured
// under Xvfb, a part costs its tiles' loads and stores, fewer parts overlap less.
constexpr size_t kFlushTriangles = 8000;
// How far a shadow may fall from its caster, metres (a tall building's in a
// low sun).
constexpr float kShadowCastLength = 60;
// Fast tier: a caster counts as still on a ground piece (and is baked into its
// light texture) once it has kept its place there for this many frames.
constexpr int kStillFrames = 8;
// Light texture texels (metres a side, and the most a side), and how far past
// its piece's footprint the texture reaches (raised surfaces look up beyond it).
constexpr float kLightTexelMetres = 0.25f;
constexpr int kLightMapMaxSide = 512;
constexpr float kLightMapMargin = 1;
// How close two placements of a caster must be to count as the same.
constexpr float kSamePlace = 1e-3f;
Vec3 linear(const Color& c) {
    return {std::pow(std::max(c.r, 0.0f), 2.2f), std::pow(std::max(c.g, 0.0f), 2.2f),
            std::pow(std::max(c.b, 0.0f), 2.2f)};
}

struct GpuMesh {
    GLuint vao = 0, vertices = 0, indices = 0;
    GLsizei indexCount = 0;
    uint64_t lastUsed = 0;
};

struct GpuTexture {
    GLuint name = 0;
    uint64_t lastUsed = 0;
};

// The programs built the first time they are needed, and their sources (the
// program cache's fill walks them too).
enum LazyProgram { kShadowProgram, kPlanarProgram, kParticleProgram, kLineProgram, kLazyPrograms };
struct LazySource {
    const char* const* vertex;
    const char* const* fragment;
    const char* what;
};
constexpr LazySource kLazySources[kLazyPrograms] = {
    {&shaders::shadowVertex, &shaders::shadowFragment, "shadow"},
    {&shaders::planarShadowVertex, &shaders::planarShadowFragment, "planar shadow"},
    {&shaders::particleVertex, &shaders::particleFragment, "particle"},
    {&shaders::lineVertex, &shaders::lineFragment, "line"}};

// A linked program and the locations of its uniforms, looked up by name.
class Program {
public:
    bool build(GlProgramCache* cache, bool es, const char* vertex, const char* fragment,
               const char* what, std::string* error, const char* defines = "") {
        id_ = buildGlProgram(es, vertex, fragment, what, error, defines, cache);
        return id_ != 0;
    }
    ~Program() {
        if (id_) glDeleteProgram(id_);
    }
    GLuint id() const { return id_; }
    // A uniform's location, looked up once; the lookup after that neither
    // allocates nor asks the driver.
    GLint at(const char* name) {
        for (const auto& [n, loc] : locations_)
            if (std::strcmp(n.c_str(), name) == 0) return loc;
        const GLint loc = glGetUniformLocation(id_, name);
        locations_.emplace_back(name, loc);
        return loc;
    }

private:
    GLuint id_ = 0;
    std::vector<std::pair<std::string, GLint>> locations_;
};

// The lit program's variants, indexed by these bits (shadowed and baked never
// together). Each is compiled the first time a batch needs it.
constexpr int kShadowedVariant = 1, kTexturedVariant = 2, kBakedVariant = 4, kPointVariant = 8,
              kLitVariants = 16;
constexpr const char* kVariantParts[] = {"SHADOWED", "TEXTURED", "BAKED", "POINT"};
std::string variantDefines(int variant) {
    std::string out;
    for (int bit = 0; bit < 4; ++bit)
        if (variant & (1 << bit)) out += std::string("#define LR_") + kVariantParts[bit] + "\n";
    return out;
}
std::string variantName(int variant) {
    std::string out = "lit";
    const char* sep = " (";
    for (int bit = 0; bit < 4; ++bit)
        if (variant & (1 << bit)) {
            out += sep;
            for (const char* c = kVariantParts[bit]; *c; ++c)
                out += static_cast<char>(*c - 'A' + 'a');
            sep = ", ";
        }
    return variant ? out + ")" : out;
}

bool samePlace(const Mat4& a, const Mat4& b) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            if (std::abs(a[c][r] - b[c][r]) > kSamePlace) return false;
    return true;
}
// The sky's grid (see the sky shader).
constexpr GLsizei kSkyVertices = 4 * 48 * 6;

// `m` made flat-shaded: every triangle lit with its face normal, lit a
// vertex. Vertices whose normal is already their triangles' (boxes, caps)
// stay shared; only the round parts' corners are split.
struct FacetedMesh {
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
};
FacetedMesh faceted(const MeshData& m) {
    FacetedMesh out;
    out.vertices = m.vertices;
    out.indices.reserve(m.indices.size());
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        const uint32_t t[3] = {m.indices[i], m.indices[i + 1], m.indices[i + 2]};
        const Vec3 a = m.vertices[t[0]].position;
        Vec3 n = glm::cross(m.vertices[t[1]].position - a, m.vertices[t[2]].position - a);
        const float length = glm::length(n);
        if (length <= 0) {
            out.indices.insert(out.indices.end(), t, t + 3);
            continue;
        }
        n /= length;
        for (uint32_t k : t) {
            if (glm::dot(m.vertices[k].normal, n) > 0.9999f) {
                out.indices.push_back(k);
            } else {
                out.indices.push_back(static_cast<uint32_t>(out.vertices.size()));
                out.vertices.push_back({m.vertices[k].position, n, m.vertices[k].uv});
            }
        }
    }
    return out;
}

// One vertex of a line ribbon.
struct LineVertex {
    Vec3 position;
    Vec4 color;
};

// One particle as drawn.
struct ParticleInstance {
    Vec4 centreAndSize;
    Vec4 color;
};

}  // namespace

struct Renderer::Impl {
    bool es = false;
    RendererOptions options;
    bool softwareRaster = false;
    RenderStats stats;
    OverlayPass* overlay = nullptr;
    uint64_t frame = 0;

    Program lit[kLitVariants];  // built on first use
    bool litTried[kLitVariants] = {};
    Program shadow, planar, sky, particle, line;  // all but the sky: on first use
    bool shadowTried = false, planarTried = false, particleTried = false, lineTried = false;
    GLuint emptyVao = 0;
    GLuint instanceBuffer = 0;
    GLuint shadowTexture = 0, shadowFbo = 0;  // made when High first draws shadows
    GLuint particleVao = 0, particleCorners = 0, particleBuffer = 0;
    GLuint lineVao = 0, lineBuffer = 0;
    GLuint msaaFbo = 0, msaaColor = 0, msaaDepth = 0;
    int msaaWidth = 0, msaaHeight = 0;
    GLsync lastFrameDone = nullptr;
    bool resolveChecked = false;  // the first resolve into a target is checked once

    std::unordered_map<uint64_t, GpuMesh> meshes;
    std::unordered_map<uint64_t, GpuTexture> textures;

    // ---- quality
    RenderQuality asked = RenderQuality::High;  // as given (Auto resolved per frame)
    RenderQuality tier = RenderQuality::High;   // as drawn
    std::string glRenderer;
    int gpuSamples = 0;  // what High multisamples with

    // ---- Fast tier: ground pieces and the casters near them
    struct OnPiece {
        const MeshRenderer* caster;
        Mat4 toPiece;  // the caster's mesh space to the piece's
        Mat4 place;    // its world matrix less the piece's position: metres, for stillness
        int stillFrames;
        uint32_t near;  // index into nearCasters this frame
    };
    struct GroundPiece {
        GLuint texture = 0;  // the baked light; 0 until baked
        uint64_t lastUsed = 0;
        uint64_t meshSerial = 0;
        LightMap layout;             // the texture's rectangle (texels not kept)
        std::vector<OnPiece> seen;   // casters reaching it last frame, by address
        std::vector<OnPiece> baked;  // what its texture holds, by address
        Vec3 lightLocal{0, -1, 0};   // the light's way in its mesh space
    };
    struct NearCaster {
        const MeshRenderer* r;
        Mat4 matrix;
        Bounds bounds;
        int pieces, bakedOn;  // ground pieces it reaches, and those holding it baked
    };
    std::unordered_map<const MeshRenderer*, GroundPiece> grounds;
    std::vector<NearCaster> nearCasters;
    std::vector<OnPiece> onPiece;                   // scratch
    std::vector<const MeshRenderer*> bakedCasters;  // sorted: they cast no flattened shadow
    LightMap bakeMap;                               // scratch for a bake
    bool bakedOn = false;                           // Fast tier with a shadowing sun this frame
    float groundY = 0;
    Vec3 lightTravel{0, -1, 0};
    int bakesThisFrame = 0;
    const CameraView* passView = nullptr;  // the camera pass drawing now

    DrawList drawList, shadowList;
    std::vector<const ViewCamera*> cameras;
    std::vector<ParticleInstance> particleData;
    std::vector<LineVertex> lineData;

    // What the frame draws with.
    const RenderSettings* settings = nullptr;
    bool shadowsOn = false;
    ShadowView shadowView;
    float shadowStrength = 0;
    Vec3 lightDir{0, 1, 0};
    Vec3 lightColor{0};
    // The point lights drawn (the nearest the main camera): position and
    // range, linear colour times intensity.
    int pointCount = 0;
    Vec4 pointPlace[kMaxPointLights];
    Vec3 pointColor[kMaxPointLights];
    GLint target = 0;       // the caller's framebuffer
    GLuint drawTarget = 0;  // where the cameras draw: the target or the multisampled buffer

    ~Impl();
    bool init(std::string* error);
    void renderFrame(World& world, int width, int height);
    void chooseTier(const RenderWorld* rw);
    void choosePointLights(const RenderWorld& rw, const Vec3& eye);
    Program* litProgram(int variant);
    // `p` built from these sources the first time it is asked for; nullptr
    // (logged once) if it does not build.
    Program* lazy(Program& p, bool& tried, LazyProgram which);
    bool ensureShadowMap();

    // ---- Fast tier
    void updateGround(const RenderWorld& rw, const CameraView& mainView, float reach);
    void bakePiece(GroundPiece& g);
    void planarShadows(const RenderWorld& rw, const CameraView& v);

    // ---- resources
    GpuMesh& meshFor(const MeshData& m, bool facetedCopy);
    GpuMesh& shadowMeshFor(const MeshData& m);
    GLuint textureFor(const TextureImage& t);
    void sweep();
    void fillProgramCache();
    int fillNext = 0;  // the next program fillProgramCache() looks at
    void upload(GLuint buffer, const void* data, size_t bytes);
    bool ensureMultisampled(int width, int height);
    void dropMultisampled(const std::string& why);

    // ---- passes
    void shadowPass(const RenderWorld& rw, const CameraView& mainView);
    void cameraPass(const RenderWorld* rw, const ViewCamera& camera, int width, int height);
    void drawSky(const CameraView& v);
    void frameUniforms(Program& p, const CameraView& v);
    void litUniforms(Program& p, const CameraView& v);
    void drawBatches(const std::vector<DrawBatch>& batches, bool shadowPass);
    bool pointLightsReach(const DrawBatch& b) const;
    void drawParticles(const RenderWorld& rw, const CameraView& v);
    void drawLines(const RenderWorld& rw, const CameraView& v);
    void prepareOverlay(int width, int height);
    void endFrame();
};

// ---------------------------------------------------------------- set-up

Renderer::Impl::~Impl() {
    for (auto& [serial, m] : meshes) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vertices);
        glDeleteBuffers(1, &m.indices);
    }
    for (auto& [serial, t] : textures) glDeleteTextures(1, &t.name);
    const GLuint buffers[] = {instanceBuffer, particleCorners, particleBuffer, lineBuffer};
    glDeleteBuffers(4, buffers);
    const GLuint arrays[] = {emptyVao, particleVao, lineVao};
    glDeleteVertexArrays(3, arrays);
    for (auto& [piece, g] : grounds)
        if (g.texture) glDeleteTextures(1, &g.texture);
    glDeleteTextures(1, &shadowTexture);
    if (shadowFbo) glDeleteFramebuffers(1, &shadowFbo);
    if (msaaFbo) glDeleteFramebuffers(1, &msaaFbo);
    const GLuint renderbuffers[] = {msaaColor, msaaDepth};
    glDeleteRenderbuffers(2, renderbuffers);
    if (lastFrameDone) glDeleteSync(lastFrameDone);
}

bool Renderer::Impl::init(std::string* error) {
    es = !epoxy_is_desktop_gl();
    const int version = epoxy_gl_version();
    if (es ? version < 30 : version < 33) {
        if (error)
            *error = std::string(es ? "OpenGL ES 3.0" : "OpenGL 3.3") +
                     " is needed, the context gives " + std::to_string(version / 10) + "." +
                     std::to_string(version % 10);
        return false;
    }
    // The variants every frame needs; the others are built when first drawn
    // with (a software rasteriser keeps every compiled program in memory).
    if (!litProgram(0)) {
        if (error) *error = "the lit program does not build";
        return false;
    }
    if (!sky.build(options.programs, es, shaders::skyVertex, shaders::skyFragment, "sky", error))
        return false;
    const char* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    glRenderer = name ? name : "";
    softwareRaster = isSoftwareRasterizer(glRenderer);
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    if (options.samples < 0) {
        // A software rasteriser tests, writes and resolves every sample on the
        // CPU: four of them cost more than the rest of a frame.
        options.samples = isSoftwareRasterizer(glRenderer) ? 0 : 4;
    }
    options.samples = std::min(options.samples, static_cast<int>(maxSamples));
    gpuSamples = options.samples;
    asked = options.quality;
    tier = resolveQuality(asked, glRenderer);

    glGenVertexArrays(1, &emptyVao);
    glGenBuffers(1, &instanceBuffer);

    // Particles: a unit quad's corners, and one instance a particle.
    const float corners[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    glGenVertexArrays(1, &particleVao);
    glBindVertexArray(particleVao);
    glGenBuffers(1, &particleCorners);
    glBindBuffer(GL_ARRAY_BUFFER, particleCorners);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glGenBuffers(1, &particleBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, particleBuffer);
    for (GLuint a = 1; a <= 2; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribPointer(a, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance),
                              reinterpret_cast<const void*>((a - 1) * sizeof(Vec4)));
        glVertexAttribDivisor(a, 1);
    }

    glGenVertexArrays(1, &lineVao);
    glBindVertexArray(lineVao);
    glGenBuffers(1, &lineBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, lineBuffer);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(LineVertex),
                          reinterpret_cast<const void*>(offsetof(LineVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(LineVertex),
                          reinterpret_cast<const void*>(offsetof(LineVertex, color)));
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);

    if (const GLenum e = glGetError(); e != GL_NO_ERROR) {
        if (error) *error = "GL error " + std::to_string(e) + " while setting up the renderer";
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- resources

Program* Renderer::Impl::litProgram(int variant) {
    Program& p = lit[variant];
    if (p.id()) return &p;
    if (litTried[variant]) return nullptr;
    litTried[variant] = true;
    std::string why;
    if (!p.build(options.programs, es, shaders::litVertex, shaders::litFragment,
                 variantName(variant).c_str(), &why, variantDefines(variant).c_str())) {
        appLog().write("renderer: " + why);
        return nullptr;
    }
    glUseProgram(p.id());
    glUniform1i(p.at("uTexture"), kTextureUnit);
    glUniform1i(p.at("uShadowMap"), kShadowUnit);
    glUniform1i(p.at("uLightMap"), kLightMapUnit);
    if (passView) litUniforms(p, *passView);
    return &p;
}

Program* Renderer::Impl::lazy(Program& p, bool& tried, LazyProgram which) {
    if (p.id()) return &p;
    if (tried) return nullptr;
    tried = true;
    const LazySource& source = kLazySources[which];
    std::string why;
    if (!p.build(options.programs, es, *source.vertex, *source.fragment, source.what, &why)) {
        appLog().write("renderer: " + why);
        return nullptr;
    }
    return &p;
}

bool Renderer::Impl::ensureShadowMap() {
    if (shadowFbo) return true;
    if (shadowTried) return false;
    if (!lazy(shadow, shadowTried, kShadowProgram)) return false;
    // A depth texture compared in the sampler (hardware PCF; ES 3.0 filters
    // depth textures only with comparison on).
    const int size = std::max(options.shadowMapSize, 16);
    glGenTextures(1, &shadowTexture);
    glBindTexture(GL_TEXTURE_2D, shadowTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindTexture(GL_TEXTURE_2D, 0);

    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glGenFramebuffers(1, &shadowFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture, 0);
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        appLog().write("renderer: no shadows: the shadow map's framebuffer is incomplete (status " +
                       std::to_string(status) + ")");
        glDeleteFramebuffers(1, &shadowFbo);
        shadowFbo = 0;
        return false;
    }
    return true;
}

namespace {
// A mesh's buffers and vertex layout: `count` vertices at `stride` bytes, a
// position first and, with `shaded`, a Vertex's normal and texture
// coordinates; the instance attributes point into the instance buffer per batch.
void makeBuffers(GpuMesh& g, const void* vertices, size_t count, GLsizei stride, bool shaded,
                 const std::vector<uint32_t>& indices) {
    glGenVertexArrays(1, &g.vao);
    glBindVertexArray(g.vao);
    glGenBuffers(1, &g.vertices);
    glBindBuffer(GL_ARRAY_BUFFER, g.vertices);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(count * static_cast<size_t>(stride)),
                 vertices, GL_STATIC_DRAW);
    glEnableVertexAttribArray(kPosition);
    glVertexAttribPointer(kPosition, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    if (shaded) {
        glEnableVertexAttribArray(kNormal);
        glVertexAttribPointer(kNormal, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offsetof(Vertex, normal)));
        glEnableVertexAttribArray(kUv);
        glVertexAttribPointer(kUv, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offsetof(Vertex, uv)));
    }
    for (GLuint a = kModel; a <= kTint; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }
    glGenBuffers(1, &g.indices);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.indices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data(),
                 GL_STATIC_DRAW);
    g.indexCount = static_cast<GLsizei>(indices.size());
    glBindVertexArray(0);
}
}  // namespace

GpuMesh& Renderer::Impl::meshFor(const MeshData& m, bool facetedCopy) {
    GpuMesh& g = meshes[m.serial() * 3 + (facetedCopy ? 1 : 0)];
    g.lastUsed = frame;
    if (g.vao) return g;
    static_assert(offsetof(Vertex, position) == 0);
    if (facetedCopy) {
        const FacetedMesh flat = faceted(m);
        makeBuffers(g, flat.vertices.data(), flat.vertices.size(), sizeof(Vertex), true,
                    flat.indices);
    } else {
        makeBuffers(g, m.vertices.data(), m.vertices.size(), sizeof(Vertex), true, m.indices);
    }
    return g;
}

// The mesh's positions alone, corners shared wherever they meet (a box: 8
// instead of 24), for the shadow passes, which read nothing else: a
// software rasteriser shades a third of the vertices for the same triangles.
GpuMesh& Renderer::Impl::shadowMeshFor(const MeshData& m) {
    GpuMesh& g = meshes[m.serial() * 3 + 2];
    g.lastUsed = frame;
    if (g.vao) return g;
    std::vector<Vec3> positions;
    std::vector<uint32_t> remap(m.vertices.size());
    std::map<std::array<uint32_t, 3>, uint32_t> seen;
    for (size_t i = 0; i < m.vertices.size(); ++i) {
        const Vec3& p = m.vertices[i].position;
        std::array<uint32_t, 3> bits;
        std::memcpy(bits.data(), &p[0], sizeof bits);
        const auto [at, added] = seen.emplace(bits, static_cast<uint32_t>(positions.size()));
        if (added) positions.push_back(p);
        remap[i] = at->second;
    }
    std::vector<uint32_t> indices(m.indices.size());
    for (size_t i = 0; i < indices.size(); ++i) indices[i] = remap[m.indices[i]];
    makeBuffers(g, positions.data(), positions.size(), sizeof(Vec3), false, indices);
    return g;
}

GLuint Renderer::Impl::textureFor(const TextureImage& t) {
    GpuTexture& g = textures[t.serial()];
    g.lastUsed = frame;
    if (g.name) return g.name;
    glGenTextures(1, &g.name);
    glBindTexture(GL_TEXTURE_2D, g.name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Display values, as the lit shader mixes pictures in display space; one
    // mip level a pixel (a software rasteriser pays for every texel read).
    // GL's first row is the bottom one (v = 0), the picture's its top: row by
    // row, with no flipped copy. The levels below are made here, not by the
    // driver (MipChain.h), unless the picture's sides do not halve evenly.
    const auto put = [](int level, const uint8_t* pixels, int w, int h) {
        glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        const size_t row = static_cast<size_t>(w) * 4;
        for (int y = 0; y < h; ++y)
            glTexSubImage2D(GL_TEXTURE_2D, level, 0, h - 1 - y, w, 1, GL_RGBA, GL_UNSIGNED_BYTE,
                            pixels + static_cast<size_t>(y) * row);
    };
    const std::vector<uint8_t>& rgba = t.rgba();
    put(0, rgba.data(), t.width(), t.height());
    std::vector<uint8_t> level, below;
    const uint8_t* above = rgba.data();
    int w = t.width(), h = t.height(), n = 0;
    bool made = true;
    while (made && (w > 1 || h > 1)) {
        made = halvePicture(above, w, h, below, &w, &h);
        if (made) {
            put(++n, below.data(), w, h);
            level.swap(below);
            above = level.data();
        }
    }
    // The GPU holds it now; a picture read from a file is read again if ever needed.
    t.releasePixels();
    if (!made) glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    return g.name;
}

void Renderer::Impl::sweep() {
    for (auto it = meshes.begin(); it != meshes.end();) {
        if (frame - it->second.lastUsed > kEvictAfterFrames) {
            glDeleteVertexArrays(1, &it->second.vao);
            glDeleteBuffers(1, &it->second.vertices);
            glDeleteBuffers(1, &it->second.indices);
            it = meshes.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = textures.begin(); it != textures.end();) {
        if (frame - it->second.lastUsed > kEvictAfterFrames) {
            glDeleteTextures(1, &it->second.name);
            it = textures.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = grounds.begin(); it != grounds.end();) {
        if (frame - it->second.lastUsed > kEvictAfterFrames) {
            if (it->second.texture) glDeleteTextures(1, &it->second.texture);
            it = grounds.erase(it);
        } else {
            ++it;
        }
    }
}

bool Renderer::Impl::ensureMultisampled(int width, int height) {
    if (options.samples <= 1 || tier == RenderQuality::Fast) return false;
    if (msaaFbo && msaaWidth == width && msaaHeight == height) return true;
    if (!msaaFbo) {
        glGenFramebuffers(1, &msaaFbo);
        glGenRenderbuffers(1, &msaaColor);
        glGenRenderbuffers(1, &msaaDepth);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, msaaColor);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, options.samples, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, msaaDepth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, options.samples, GL_DEPTH_COMPONENT24, width,
                                     height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, msaaFbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msaaColor);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msaaDepth);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        dropMultisampled("its framebuffer is incomplete (status " + std::to_string(status) + ")");
        return false;
    }
    msaaWidth = width;
    msaaHeight = height;
    resolveChecked = false;
    return true;
}

void Renderer::Impl::dropMultisampled(const std::string& why) {
    appLog().write("renderer: multisampling is off: " + why);
    options.samples = 0;
    if (msaaFbo) glDeleteFramebuffers(1, &msaaFbo);
    const GLuint renderbuffers[] = {msaaColor, msaaDepth};
    glDeleteRenderbuffers(2, renderbuffers);
    msaaFbo = msaaColor = msaaDepth = 0;
    msaaWidth = msaaHeight = 0;
}

void Renderer::Impl::upload(GLuint buffer, const void* data, size_t bytes) {
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    // A fresh store each time: the driver need not wait for the last draws.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), data, GL_STREAM_DRAW);
}

// ---------------------------------------------------------------- frame

// While the cache lacks a program the renderer may build, one is compiled
// into it each frame from the second on, and dropped: the run that does so
// pays for the driver's compiler (as every run did before the cache), and
// every run after it finds all it needs there and never starts the compiler.
void Renderer::Impl::fillProgramCache() {
    GlProgramCache* const cache = options.programs;
    if (!cache || frame < 2 || fillNext >= kLitVariants + kLazyPrograms || !cache->keeping())
        return;
    for (; fillNext < kLitVariants + kLazyPrograms; ++fillNext) {
        const bool litOne = fillNext < kLitVariants;
        // A sun's shadow map (High) and a baked ground (Fast) never meet.
        if (litOne && (fillNext & kShadowedVariant) && (fillNext & kBakedVariant)) continue;
        const LazySource* lazyOne = litOne ? nullptr : &kLazySources[fillNext - kLitVariants];
        const std::string defines = litOne ? variantDefines(fillNext) : "";
        const std::string what = litOne ? variantName(fillNext) : lazyOne->what;
        const char* vertex = litOne ? shaders::litVertex : *lazyOne->vertex;
        const char* fragment = litOne ? shaders::litFragment : *lazyOne->fragment;
        if (cache->has(GlProgramCache::keyOf(es, defines.c_str(), vertex, fragment))) continue;
        std::string why;
        if (const GLuint p =
                buildGlProgram(es, vertex, fragment, what.c_str(), &why, defines.c_str(), cache))
            glDeleteProgram(p);
        ++fillNext;
        return;
    }
}

void Renderer::Impl::renderFrame(World& world, int width, int height) {
    stats = {};
    ++frame;
    if (frame % kSweepEveryFrames == 0) sweep();
    fillProgramCache();
    if (width <= 0 || height <= 0) return;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
    RenderWorld* const rwOwn = world.system<RenderWorld>();
    chooseTier(rwOwn);
    if (rwOwn) rwOwn->setDrawnQuality(tier);
    if (overlay && overlay->hidesView(world, width, height)) {
        // An opaque screen over everything (a loading panel): no 3D view.
        stats.viewHidden = true;
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        prepareOverlay(width, height);
        overlay->drawOverlay(world, width, height);
        endFrame();
        return;
    }
    const bool multisampled = ensureMultisampled(width, height);
    drawTarget = multisampled ? msaaFbo : static_cast<GLuint>(target);

    const RenderWorld* rw = world.system<RenderWorld>();
    settings = rw && rw->activeSettings() ? rw->activeSettings() : &RenderSettings::defaults();
    const float aspect = static_cast<float>(width) / static_cast<float>(height);

    cameras.clear();
    if (rw) cameras.assign(rw->cameras().begin(), rw->cameras().end());
    // By depth, keeping the order of equals; an insertion sort, as cameras
    // are few and it needs no scratch memory.
    for (size_t i = 1; i < cameras.size(); ++i)
        for (size_t j = i; j > 0 && cameras[j]->depth < cameras[j - 1]->depth; --j)
            std::swap(cameras[j], cameras[j - 1]);

    // ---- the sun and its shadow map, fitted to the main camera
    const Light* light = rw ? rw->mainLight() : nullptr;
    const ViewCamera* mainCamera = rw ? rw->mainCamera() : nullptr;
    lightColor = light ? linear(light->color) * light->intensity : Vec3(0);
    lightDir = light ? -light->direction() : Vec3(0, 1, 0);
    const bool sunShadows =
        light && mainCamera && light->shadows && light->intensity > 0 && light->shadowStrength > 0;
    shadowsOn = sunShadows && tier == RenderQuality::High && ensureShadowMap();
    bakedOn = sunShadows && tier == RenderQuality::Fast;
    shadowStrength = light ? light->shadowStrength : 0;
    stats.quality = tier;
    pointCount = 0;
    if (rw && mainCamera) choosePointLights(*rw, mainCamera->object().position());
    if (shadowsOn || bakedOn) {
        const CameraView mainView = mainCamera->view(aspect);
        lightTravel = light->direction();
        shadowView = fitShadow(mainView, lightTravel, light->shadowDistance, options.shadowMapSize);
        if (shadowsOn) shadowPass(*rw, mainView);
        if (bakedOn) updateGround(*rw, mainView, light->shadowDistance);
    }

    // ---- the cameras, over one another
    glBindFramebuffer(GL_FRAMEBUFFER, drawTarget);
    glViewport(0, 0, width, height);
    if (cameras.empty()) {
        const Color& c = settings->skyHorizon;
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDepthMask(GL_TRUE);
        glClearColor(c.r, c.g, c.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    for (const ViewCamera* c : cameras) cameraPass(rw, *c, width, height);
    stats.cameras = static_cast<int>(cameras.size());

    // ---- resolve the samples into the target
    if (multisampled) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, msaaFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(target));
        if (!resolveChecked)
            while (glGetError() != GL_NO_ERROR) {
            }
        glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
        // ES refuses to resolve into a target of another format (a window
        // without alpha); then draw straight into it from the next frame.
        if (!resolveChecked) {
            resolveChecked = true;
            if (const GLenum e = glGetError(); e != GL_NO_ERROR)
                dropMultisampled("the target does not take a resolve (GL error " +
                                 std::to_string(e) + ")");
        }
    }

    // ---- widgets
    prepareOverlay(width, height);
    if (overlay) overlay->drawOverlay(world, width, height);
    endFrame();
}

void Renderer::Impl::chooseTier(const RenderWorld* rw) {
    if (rw && rw->quality()) asked = *rw->quality();
    const RenderQuality now = resolveQuality(asked, glRenderer);
    if (now != tier)
        appLog().write(std::string("renderer: quality ") + qualityName(now) + " (asked " +
                       qualityName(asked) + ")");
    tier = now;
}

void Renderer::Impl::choosePointLights(const RenderWorld& rw, const Vec3& eye) {
    // The nearest first, kept in place: no scratch memory.
    float distance[kMaxPointLights];
    for (const Light* l : rw.lights()) {
        if (l->type != LightType::Point || !(l->intensity > 0) || !(l->range > 0)) continue;
        const Vec3 at = l->object().position();
        const float d = glm::length(at - eye);
        int i = std::min(pointCount, kMaxPointLights - 1);
        if (pointCount == kMaxPointLights && d >= distance[i]) continue;
        for (; i > 0 && distance[i - 1] > d; --i) {
            distance[i] = distance[i - 1];
            pointPlace[i] = pointPlace[i - 1];
            pointColor[i] = pointColor[i - 1];
        }
        distance[i] = d;
        pointPlace[i] = Vec4(at, l->range);
        pointColor[i] = linear(l->color) * l->intensity;
        pointCount = std::min(pointCount + 1, kMaxPointLights);
    }
    stats.pointLights = pointCount;
}

// ---------------------------------------------------------------- Fast tier

void Renderer::Impl::updateGround(const RenderWorld& rw, const CameraView& mainView, float reach) {
    // ---- the casters whose shadows can fall near the camera, and the ground
    // pieces near enough to show them
    nearCasters.clear();
    bakedCasters.clear();
    bakesThisFrame = 0;
    const MeshRenderer* nearestPiece = nullptr;
    float nearestDistance = INFINITY;
    for (const MeshRenderer* r : rw.meshRenderers()) {
        if (!r->mesh || !r->castShadows || r->tint.a < 1) continue;
        const Mat4 m = r->drawMatrix();
        const Bounds b = r->mesh.bounds();
        const Vec3 centre = Vec3(m * Vec4(b.center(), 1));
        const float radius =
            glm::length(Vec3(m * Vec4(b.max, 1)) - Vec3(m * Vec4(b.min, 1))) * 0.5f;
        const float t =
            std::clamp(glm::dot(mainView.position - centre, lightTravel), 0.0f, kShadowCastLength);
        if (glm::length(centre + lightTravel * t - mainView.position) > reach + radius) continue;
        nearCasters.push_back({r, m, b, 0, 0});
    }

    for (const MeshRenderer* r : rw.meshRenderers()) {
        if (!isGroundPiece(*r)) continue;
        const Mat4 m = r->drawMatrix();
        const Bounds b = r->mesh.bounds();
        const Vec3 centre = Vec3(m * Vec4(b.center(), 1));
        const float radius =
            glm::length(Vec3(m * Vec4(b.max, 1)) - Vec3(m * Vec4(b.min, 1))) * 0.5f;
        const float distance = glm::length(centre - mainView.position);
        if (distance - radius > reach) continue;
        if (distance < nearestDistance) {
            nearestDistance = distance;
            nearestPiece = r;
            groundY = (m * Vec4(0, groundSurface(*r), 0, 1)).y;
        }
        GroundPiece& g = grounds[r];
        g.lastUsed = frame;
        const Mat4 toLocal = glm::inverse(m);
        g.lightLocal = Vec3(toLocal * Vec4(lightTravel, 0));
        if (g.meshSerial != (r->mesh.model ? reinterpret_cast<uintptr_t>(r->mesh.model) : 1) ||
            g.layout.width == 0) {
            g.meshSerial = r->mesh.model ? reinterpret_cast<uintptr_t>(r->mesh.model) : 1;
            layoutLightMap(b, kLightMapMargin, kLightTexelMetres, kLightMapMaxSide, g.layout,
                           Vec2(glm::length(Vec3(m[0])), glm::length(Vec3(m[2]))));
            g.layout.texels.clear();
            g.layout.texels.shrink_to_fit();
            g.baked.clear();
            if (g.texture) glDeleteTextures(1, &g.texture);
            g.texture = 0;
        }

        // ---- what reaches it now, and how long each has kept its place
        onPiece.clear();
        for (uint32_t i = 0; i < nearCasters.size(); ++i) {
            const NearCaster& c = nearCasters[i];
            const Mat4 toPiece = toLocal * c.matrix;
            if (!shadowReaches(c.bounds, toPiece, g.lightLocal, g.layout)) continue;
            Mat4 place = c.matrix;
            place[3] -= Vec4(Vec3(m[3]), 0);
            int still = 0;
            const auto before = std::lower_bound(
                g.seen.begin(), g.seen.end(), c.r,
                [](const OnPiece& o, const MeshRenderer* p) { return o.caster < p; });
            if (before != g.seen.end() && before->caster == c.r && samePlace(before->place, place))
                still = before->stillFrames + 1;
            onPiece.push_back({c.r, toPiece, place, still, i});
            ++nearCasters[i].pieces;
        }
        std::sort(onPiece.begin(), onPiece.end(),
                  [](const OnPiece& x, const OnPiece& y) { return x.caster < y.caster; });
        g.seen.swap(onPiece);

        // ---- bake again when the still ones are not what the texture holds
        // (one piece a frame: a piece waiting shows its casters flattened)
        size_t stillCount = 0;
        bool same = true;
        for (const OnPiece& o : g.seen) {
            if (o.stillFrames < kStillFrames) continue;
            same = same && stillCount < g.baked.size() && g.baked[stillCount].caster == o.caster &&
                   samePlace(g.baked[stillCount].place, o.place);
            ++stillCount;
        }
        same = same && stillCount == g.baked.size() && (g.texture || stillCount == 0);
        if (!same && bakesThisFrame == 0) {
            g.baked.clear();
            for (const OnPiece& o : g.seen)
                if (o.stillFrames >= kStillFrames) g.baked.push_back(o);
            bakePiece(g);
            ++bakesThisFrame;
        }
        // Which casters its texture holds as they stand now.
        for (const OnPiece& o : g.seen) {
            const auto in = std::lower_bound(
                g.baked.begin(), g.baked.end(), o.caster,
                [](const OnPiece& x, const MeshRenderer* p) { return x.caster < p; });
            if (in != g.baked.end() && in->caster == o.caster && samePlace(in->place, o.place))
                ++nearCasters[o.near].bakedOn;
        }
    }
    if (!nearestPiece) groundY = 0;
    for (const NearCaster& c : nearCasters)
        if (c.pieces > 0 && c.bakedOn == c.pieces) bakedCasters.push_back(c.r);
    std::sort(bakedCasters.begin(), bakedCasters.end());
    stats.groundBakes = bakesThisFrame;
}

void Renderer::Impl::bakePiece(GroundPiece& g) {
    bakeMap.width = g.layout.width;
    bakeMap.height = g.layout.height;
    bakeMap.origin = g.layout.origin;
    bakeMap.texel = g.layout.texel;
    bakeMap.texels.assign(static_cast<size_t>(bakeMap.width) * static_cast<size_t>(bakeMap.height),
                          255);
    for (const OnPiece& o : g.baked) {
        const MeshRenderer& r = *o.caster;
        if (r.mesh.primitive) {
            if (!r.drawMaterial().blended())
                bakeCaster(primitiveMesh(*r.mesh.primitive), o.toPiece, g.lightLocal, bakeMap);
        } else {
            for (const Model::Batch& mb : r.mesh.model->batches()) {
                const Material& m = mb.material ? *mb.material : r.drawMaterial();
                if (!m.blended()) bakeCaster(mb.mesh, o.toPiece, g.lightLocal, bakeMap);
            }
        }
    }
    // A fresh texture, never an update: the last frame may still be reading
    // the old one, and a software rasteriser would wait for it.
    if (g.texture) glDeleteTextures(1, &g.texture);
    glGenTextures(1, &g.texture);
    glActiveTexture(GL_TEXTURE0 + kLightMapUnit);
    glBindTexture(GL_TEXTURE_2D, g.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, bakeMap.width, bakeMap.height, 0, GL_RED,
                 GL_UNSIGNED_BYTE, bakeMap.texels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0 + kTextureUnit);
}

void Renderer::Impl::planarShadows(const RenderWorld& rw, const CameraView& v) {
    // What moves against the ground (or stands on none), flattened onto it;
    // only what can throw a shadow into this view.
    DrawFilter skip;
    skip.skipCasters = &bakedCasters;
    skip.flattened = true;
    skip.groundY = groundY;
    collectDraws(rw, Frustum::fromMatrix(v.viewProjection), v.position, DrawPass::Shadow,
                 shadowList, shadowView.distance, shadowView.direction, kShadowCastLength, &skip);
    stats.shadowCasters = static_cast<int>(shadowList.visible);
    if (shadowList.opaque.empty()) return;
    if (!lazy(planar, planarTried, kPlanarProgram)) return;
    // The shadowed share of the light on a surface facing up, as displayed
    // (the display curve is a power: the surface's own colour cancels).
    const Vec3 ambient = linear(settings->ambientSky);
    const Vec3 sun = lightColor * std::max(lightDir.y, 0.0f);
    Vec3 share;
    for (int c = 0; c < 3; ++c) {
        const float full = ambient[c] + sun[c];
        share[c] =
            full > 0 ? std::pow((ambient[c] + sun[c] * (1 - shadowStrength)) / full, 1 / 2.2f) : 1;
    }
    upload(instanceBuffer, shadowList.instances.data(),
           shadowList.instances.size() * sizeof(InstanceData));
    glUseProgram(planar.id());
    frameUniforms(planar, v);
    glUniform3fv(planar.at("uLightTravel"), 1, &lightTravel[0]);
    glUniform1f(planar.at("uGroundY"), groundY);
    glUniform2f(planar.at("uShadowFade"), shadowView.distance * 0.8f, shadowView.distance);
    glUniform3fv(planar.at("uShadowColor"), 1, &share[0]);
    // Each pixel darkened once, however many flattened faces cover it: the
    // first marks the stencil (a target without one darkens overlaps twice).
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_EQUAL, 0, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    // Flattened, the faces of a closed mesh turned to the light cover its
    // shadow just as the ones turned away do: half the triangles are enough
    // (a plane casts from its front, as into the shadow map).
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1.0f, -4.0f);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_ZERO, GL_SRC_COLOR, GL_ZERO, GL_ONE);
    drawBatches(shadowList.opaque, true);
    glFrontFace(GL_CW);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_BLEND);
    glDisable(GL_STENCIL_TEST);
    glDepthMask(GL_TRUE);
}

void Renderer::Impl::endFrame() {
    // At most one frame drawing while the next is queued: a driver that draws
    // on its own threads then cannot pile frames up and stall on them all at
    // once (an even frame time), and this frame's vertices were set up while
    // the last one was filled in.
    const GLsync done = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    glFlush();
    if (lastFrameDone) {
        glClientWaitSync(lastFrameDone, 0, 1000000000);
        glDeleteSync(lastFrameDone);
    }
    lastFrameDone = done;
}

void Renderer::Impl::shadowPass(const RenderWorld& rw, const CameraView& mainView) {
    // Casters whose shadows could reach the shaded region; the light box
    // alone would take in tall buildings far down the street.
    collectDraws(rw, Frustum::fromMatrix(shadowView.viewProjection), mainView.position,
                 DrawPass::Shadow, shadowList, shadowView.distance, shadowView.direction,
                 kShadowCastLength);
    stats.shadowCasters = static_cast<int>(shadowList.visible);

    const int size = std::max(options.shadowMapSize, 16);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glViewport(0, 0, size, size);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // The faces toward the light cast (half the fill of both); the offsets
    // keep lit surfaces from shadowing themselves.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 3.0f);
    if (!shadowList.opaque.empty()) {
        upload(instanceBuffer, shadowList.instances.data(),
               shadowList.instances.size() * sizeof(InstanceData));
        glUseProgram(shadow.id());
        glUniformMatrix4fv(shadow.at("uLightViewProjection"), 1, GL_FALSE,
                           &shadowView.viewProjection[0][0]);
        drawBatches(shadowList.opaque, true);
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
}

void Renderer::Impl::frameUniforms(Program& p, const CameraView& v) {
    const RenderSettings& s = *settings;
    glUniformMatrix4fv(p.at("uViewProjection"), 1, GL_FALSE, &v.viewProjection[0][0]);
    glUniform3fv(p.at("uCameraPos"), 1, &v.position[0]);
    const Vec3 top = linear(s.skyTop), horizon = linear(s.skyHorizon), bottom = linear(s.skyBottom);
    const Vec3 fogColor = linear(s.fogColor);
    glUniform3fv(p.at("uSkyTop"), 1, &top[0]);
    glUniform3fv(p.at("uSkyHorizon"), 1, &horizon[0]);
    glUniform3fv(p.at("uSkyBottom"), 1, &bottom[0]);
    glUniform3fv(p.at("uFogColor"), 1, &fogColor[0]);
    glUniform4f(p.at("uFog"), s.fogStart, s.fogEnd, s.fog ? 1.0f : 0.0f,
                s.fogFromSky ? 1.0f : 0.0f);
}

void Renderer::Impl::litUniforms(Program& p, const CameraView& v) {
    glUseProgram(p.id());
    frameUniforms(p, v);
    glUniform3fv(p.at("uLightDir"), 1, &lightDir[0]);
    glUniform3fv(p.at("uLightColor"), 1, &lightColor[0]);
    const Vec3 ambientSky = linear(settings->ambientSky),
               ambientGround = linear(settings->ambientGround);
    glUniform3fv(p.at("uAmbientSky"), 1, &ambientSky[0]);
    glUniform3fv(p.at("uAmbientGround"), 1, &ambientGround[0]);
    glUniform2f(p.at("uShadow"), shadowStrength, shadowView.texelWorldSize * 1.5f);
    glUniformMatrix4fv(p.at("uLightViewProjection"), 1, GL_FALSE, &shadowView.viewProjection[0][0]);
    glUniform2f(p.at("uShadowFade"), shadowView.distance * 0.8f, shadowView.distance);
    if (pointCount > 0) {
        glUniform1i(p.at("uPointCount"), pointCount);
        glUniform4fv(p.at("uPointPlace"), pointCount, &pointPlace[0][0]);
        glUniform3fv(p.at("uPointColor"), pointCount, &pointColor[0][0]);
    }
}

void Renderer::Impl::cameraPass(const RenderWorld* rw, const ViewCamera& camera, int width,
                                int height) {
    const CameraView v = camera.view(static_cast<float>(width) / static_cast<float>(height));
    passView = &v;

    // ---- clear
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    // The stencil marks what the flattened shadows have darkened (Fast).
    const GLbitfield depth = GL_DEPTH_BUFFER_BIT | (bakedOn ? GL_STENCIL_BUFFER_BIT : 0);
    if (camera.clear == ViewCamera::Clear::SolidColor) {
        glClearColor(camera.clearColor.r, camera.clearColor.g, camera.clearColor.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | depth);
    } else {
        glClear(depth);
    }
    const bool skyBehind = camera.clear == ViewCamera::Clear::Sky;
    if (!rw) {
        if (skyBehind) drawSky(v);
        return;
    }

    // ---- meshes: the opaque ones near to far, so that hidden fragments fail
    // the depth test before they are shaded; then the sky in what they left;
    // then the blended ones over both. Past the fog's end a mesh fogged into
    // the sky looks just like the sky behind it, so the culling frustum ends
    // there (view depth, never more than the distance: nothing seen is lost).
    Frustum frustum = Frustum::fromMatrix(v.viewProjection);
    const RenderSettings& look = *settings;
    if (skyBehind && look.fog && look.fogFromSky && look.fogEnd > v.nearClip &&
        look.fogEnd < v.farClip) {
        const Mat4 nearer = glm::perspectiveLH_NO(v.fovYRadians, v.aspect, v.nearClip, look.fogEnd);
        frustum = Frustum::fromMatrix(nearer * v.view);
    }
    DrawFilter apart;
    apart.groundApart = bakedOn;
    collectDraws(*rw, frustum, v.position, DrawPass::Color, drawList,
                 shadowsOn || bakedOn ? shadowView.distance : 0.0f, Vec3(0), 0, &apart);
    stats.culled += static_cast<int>(drawList.culled);
    stats.instances += static_cast<int>(drawList.instances.size());
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    if (!drawList.instances.empty()) {
        upload(instanceBuffer, drawList.instances.data(),
               drawList.instances.size() * sizeof(InstanceData));
        for (Program& p : lit)
            if (p.id()) litUniforms(p, v);
        glActiveTexture(GL_TEXTURE0 + kShadowUnit);
        glBindTexture(GL_TEXTURE_2D, shadowsOn ? shadowTexture : 0);

        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
        drawBatches(drawList.opaque, false);
    }
    if (bakedOn) planarShadows(*rw, v);
    if (skyBehind) drawSky(v);
    if (!drawList.blended.empty()) {
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
        glDepthMask(GL_FALSE);
        drawBatches(drawList.blended, false);
    }
    glFrontFace(GL_CW);

    // ---- particles and lines: blended, after the meshes
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    drawParticles(*rw, v);
    drawLines(*rw, v);
    glDepthMask(GL_TRUE);
    passView = nullptr;
}

void Renderer::Impl::drawSky(const CameraView& v) {
    // At the far plane, where the depth buffer still holds its clear value.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glUseProgram(sky.id());
    frameUniforms(sky, v);
    glUniform3fv(sky.at("uForward"), 1, &v.forward[0]);
    glUniform3fv(sky.at("uRight"), 1, &v.right[0]);
    glUniform3fv(sky.at("uUp"), 1, &v.up[0]);
    const float ty = std::tan(v.fovYRadians * 0.5f);
    glUniform2f(sky.at("uTanHalfFov"), ty * v.aspect, ty);
    glBindVertexArray(emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, kSkyVertices);
    glDepthMask(GL_TRUE);
    ++stats.drawCalls;
}

void Renderer::Impl::drawBatches(const std::vector<DrawBatch>& batches, bool shadowPass) {
    // Handed to the driver in parts when its swap waits for the whole frame.
    const size_t flushEvery =
        shadowPass || !options.swapWaits || !softwareRaster ? 0 : kFlushTriangles;
    size_t pending = 0;
    const Material* current = nullptr;
    Program* program = nullptr;
    for (const DrawBatch& b : batches) {
        const bool flat = !shadowPass && b.material->shading == Shading::Flat;
        GpuMesh& g = shadowPass ? shadowMeshFor(*b.mesh) : meshFor(*b.mesh, flat);
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
        const size_t base = static_cast<size_t>(b.firstInstance) * sizeof(InstanceData);
        for (GLuint c = 0; c < 4; ++c)
            glVertexAttribPointer(kModel + c, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                                  reinterpret_cast<const void*>(base + c * sizeof(Vec4)));
        glVertexAttribPointer(kTint, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                              reinterpret_cast<const void*>(base + offsetof(InstanceData, tint)));
        if (!shadowPass) {
            const Material& m = *b.material;
            const GroundPiece* piece = nullptr;
            if (b.ground && bakedOn && b.receiveShadows && !m.unlit)
                if (auto it = grounds.find(b.ground); it != grounds.end() && it->second.texture)
                    piece = &it->second;
            const int variant =
                (shadowsOn && b.receiveShadows && !m.unlit ? kShadowedVariant : 0) |
                (piece ? kBakedVariant : 0) | (m.texture() ? kTexturedVariant : 0) |
                (pointCount > 0 && !m.unlit && pointLightsReach(b) ? kPointVariant : 0);
            Program* wanted = litProgram(variant);
            if (!wanted) continue;
            if (program != wanted) {
                program = wanted;
                glUseProgram(program->id());
                current = nullptr;
            }
            if (piece) {
                const LightMap& l = piece->layout;
                const Vec2 size = l.size();
                glUniform4f(program->at("uLightRect"), l.origin.x, l.origin.y, 1 / size.x,
                            1 / size.y);
                const Vec3& d = piece->lightLocal;
                glUniform2f(program->at("uGroundShift"), d.x / -d.y, d.z / -d.y);
                glActiveTexture(GL_TEXTURE0 + kLightMapUnit);
                glBindTexture(GL_TEXTURE_2D, piece->texture);
            }
            if (&m != current) {
                Program& p = *program;
                const Vec3 base3 = linear(m.color);
                const Vec3 emissive = linear(m.emissive);
                glUniform4f(p.at("uBaseColor"), base3.x, base3.y, base3.z, m.color.a);
                glUniform3fv(p.at("uEmissive"), 1, &emissive[0]);
                glUniform1f(p.at("uUnlit"), m.unlit ? 1.0f : 0.0f);
                if (m.texture()) {
                    glUniform2f(p.at("uTextureScale"), m.textureScale.x, m.textureScale.y);
                    glActiveTexture(GL_TEXTURE0 + kTextureUnit);
                    glBindTexture(GL_TEXTURE_2D, textureFor(*m.texture()));
                }
                current = &m;
            }
        }
        glFrontFace(b.mirrored ? GL_CCW : GL_CW);
        glDrawElementsInstanced(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(b.instanceCount));
        pending += static_cast<size_t>(g.indexCount) / 3 * b.instanceCount;
        if (flushEvery > 0 && pending >= flushEvery) {
            glFlush();
            pending = 0;
        }
        if (shadowPass) {
            ++stats.shadowDrawCalls;
        } else {
            ++stats.drawCalls;
            ++stats.batches;
        }
    }
}

// Whether a point light reaches any instance of a batch (a colour pass's):
// beyond every range they add nothing, so the batch is drawn without them.
bool Renderer::Impl::pointLightsReach(const DrawBatch& b) const {
    const Vec3 centre = b.mesh->bounds.center();
    const float radius = b.mesh->bounds.radius();
    for (uint32_t i = b.firstInstance; i < b.firstInstance + b.instanceCount; ++i) {
        const Mat4& m = drawList.instances[i].model;
        const float scale =
            std::sqrt(std::max({glm::dot(Vec3(m[0]), Vec3(m[0])), glm::dot(Vec3(m[1]), Vec3(m[1])),
                                glm::dot(Vec3(m[2]), Vec3(m[2]))}));
        const Vec3 at = Vec3(m * Vec4(centre, 1));
        for (int l = 0; l < pointCount; ++l) {
            const float reach = pointPlace[l].w + radius * scale;
            const Vec3 d = at - Vec3(pointPlace[l]);
            if (glm::dot(d, d) < reach * reach) return true;
        }
    }
    return false;
}

void Renderer::Impl::drawParticles(const RenderWorld& rw, const CameraView& v) {
    particleData.clear();
    for (const ParticleSystem* ps : rw.particleSystems())
        for (const ParticleSystem::Particle& p : ps->particles()) {
            const float t = p.lifetime > 0 ? p.age / p.lifetime : 1;
            const Color c = ps->colorAt(t);
            particleData.push_back({Vec4(p.position, ps->sizeAt(t)), Vec4(c.r, c.g, c.b, c.a)});
        }
    if (particleData.empty()) return;
    stats.particles += static_cast<int>(particleData.size());
    upload(particleBuffer, particleData.data(), particleData.size() * sizeof(ParticleInstance));
    if (!lazy(particle, particleTried, kParticleProgram)) return;
    glUseProgram(particle.id());
    frameUniforms(particle, v);
    glUniform3fv(particle.at("uViewRight"), 1, &v.right[0]);
    glUniform3fv(particle.at("uViewUp"), 1, &v.up[0]);
    glBindVertexArray(particleVao);
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(particleData.size()));
    ++stats.drawCalls;
}

void Renderer::Impl::drawLines(const RenderWorld& rw, const CameraView& v) {
    lineData.clear();
    int segments = 0;
    for (const LineRenderer* l : rw.lines()) {
        if (l->positions.size() < 2 || l->width <= 0) continue;
        const Vec4 color(l->color.r, l->color.g, l->color.b, l->color.a);
        const float half = l->width * 0.5f;
        Vec3 a = l->worldPosition(0);
        for (size_t i = 1; i < l->positions.size(); ++i) {
            const Vec3 b = l->worldPosition(i);
            const Vec3 along = b - a;
            const float length = glm::length(along);
            // Across the segment and facing the eye; each end reaches half a
            // width further so that bends have no gaps.
            const Vec3 across = glm::cross(along, v.position - (a + b) * 0.5f);
            const float acrossLength = glm::length(across);
            if (length > 1e-6f && acrossLength > 1e-9f) {
                const Vec3 side = across / acrossLength * half;
                const Vec3 ext = along / length * half;
                const Vec3 p0 = a - ext - side, p1 = a - ext + side, p2 = b + ext + side,
                           p3 = b + ext - side;
                for (const Vec3& p : {p0, p1, p2, p0, p2, p3}) lineData.push_back({p, color});
                ++segments;
            }
            a = b;
        }
    }
    if (lineData.empty()) return;
    stats.lineSegments += segments;
    upload(lineBuffer, lineData.data(), lineData.size() * sizeof(LineVertex));
    if (!lazy(line, lineTried, kLineProgram)) return;
    glUseProgram(line.id());
    frameUniforms(line, v);
    glBindVertexArray(lineVao);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(lineData.size()));
    ++stats.drawCalls;
}

void Renderer::Impl::prepareOverlay(int width, int height) {
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    glUseProgram(0);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    for (GLint unit : {kLightMapUnit, kShadowUnit, kTextureUnit}) {
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        glBindTexture(GL_TEXTURE_2D, 0);
    }
}

// ---------------------------------------------------------------- public face

Renderer::Renderer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Renderer::~Renderer() = default;

std::unique_ptr<Renderer> Renderer::create(std::string* error, const RendererOptions& options) {
    auto impl = std::make_unique<Impl>();
    impl->options = options;
    impl->options.shadowMapSize = std::max(options.shadowMapSize, 16);
    if (!impl->init(error)) return nullptr;
    return std::unique_ptr<Renderer>(new Renderer(std::move(impl)));
}

void Renderer::render(World& world, int width, int height) {
    impl_->renderFrame(world, width, height);
}
void Renderer::setOverlay(OverlayPass* overlay) {
    impl_->overlay = overlay;
}
const RenderStats& Renderer::stats() const {
    return impl_->stats;
}
bool Renderer::es() const {
    return impl_->es;
}
const std::string& Renderer::glRenderer() const {
    return impl_->glRenderer;
}
RenderQuality Renderer::tier() const {
    return impl_->tier;
}

}  // namespace engine
