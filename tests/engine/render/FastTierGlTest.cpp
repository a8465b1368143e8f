// The Fast tier on a real GL context (desktop 3.3 core and ES 3.0): a still
// caster's shadow is baked into the ground piece's light texture once it has
// kept its place, a moving one is flattened onto the ground every frame, both
// darken the ground where the High tier's shadow map does, and the tier the
// world asks for is the one drawn. Pictures go under the build folder.
#include <epoxy/gl.h>

#include <memory>

#include <gtest/gtest.h>

#include "RenderFixtures.h"
#include "engine/app/Screenshot.h"
#include "engine/render/Renderer.h"
#include "support/GlTarget.h"
#include "support/RequireGl.h"

using namespace engine;
using namespace rendertest;

namespace {

constexpr int kWidth = 270, kHeight = 480;

using testing_support::GlTarget;
using testing_support::Profile;
using testing_support::profileName;

struct Rgb {
    int r, g, b;
    int sum() const { return r + g + b; }
};
std::ostream& operator<<(std::ostream& o, const Rgb& p) {
    return o << "(" << p.r << ", " << p.g << ", " << p.b << ")";
}

// A road piece (flat and wide, casting nothing), a still block on it and a
// ball that moves along it, under a sun from the left and ahead.
struct Street : RenderWorldFixture {
    Material grey = colored(0.6f, 0.6f, 0.6f);
    Material red = colored(0.9f, 0.1f, 0.1f);
    ViewCamera* cam;
    Light* light;
    Object* ball;

    Street() {
        cam = &camera({0, 3, -6}, {20, 0, 0});
        light = &sun({50, 40, 0});
        // Its walking surface at the plane y = 0 of its mesh, as the street's road.
        auto& road = mesh(Primitive::Plane, {0, 0, 10}, &grey, {12, 1, 40}, "Road");
        road.castShadows = false;
        mesh(Primitive::Box, {-2, 1, 4}, &red, {1, 2, 1}, "Block");
        ball = &mesh(Primitive::Sphere, {1.5f, 1.5f, 2}, &red, {1.2f, 1.2f, 1.2f}, "Ball").object();
        world.step(kFrame);
    }
    Vec3 viewport(const Vec3& p) const {
        return worldToViewport(cam->view(float(kWidth) / kHeight), p);
    }
    Vec3 onGround(const Vec3& p) const {
        const Vec3 d = light->direction();
        return p + d * (-p.y / d.y);
    }
};

// A square arena floor (a box slab whose top is at y = 0), a still
// obstacle and a wall standing on it, and a walker that moves across it
// (along x and z, as characters do), under the same sun.
struct Arena : RenderWorldFixture {
    Material floorGrey = colored(0.55f, 0.55f, 0.5f);
    Material blue = colored(0.2f, 0.3f, 0.8f);
    ViewCamera* cam;
    Light* light;
    Object* walker;

    Arena() {
        cam = &camera({0, 14, -9}, {55, 0, 0});
        // From behind and to the right: the shadows fall toward the camera.
        light = &sun({45, 210, 0});
        mesh(Primitive::Box, {0, -0.1f, 0}, &floorGrey, {32, 0.2f, 32}, "Floor").castShadows =
            false;
        mesh(Primitive::Box, {-3, 1, 2}, &blue, {2, 2, 2}, "Obstacle");
        mesh(Primitive::Box, {1, 1, 6}, &blue, {8, 2, 0.5f}, "Wall");
        walker = &mesh(Primitive::Box, {3, 0.9f, -1}, &blue, {0.8f, 1.8f, 0.8f}, "Walker").object();
        world.step(kFrame);
    }
    Vec3 viewport(const Vec3& p) const {
        return worldToViewport(cam->view(float(kWidth) / kHeight), p);
    }
    Vec3 onGround(const Vec3& p) const {
        const Vec3 d = light->direction();
        return p + d * (-p.y / d.y);
    }
};

struct Frame {
    std::vector<uint8_t> rgba;  // bottom row first
    RenderStats stats;
    Rgb at(const Vec3& viewport) const {
        const int x = std::clamp(static_cast<int>(viewport.x * kWidth), 0, kWidth - 1);
        const int y = std::clamp(static_cast<int>(viewport.y * kHeight), 0, kHeight - 1);
        const size_t i = (static_cast<size_t>(y) * kWidth + x) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2]};
    }
};

Frame readFrame(const Renderer& r) {
    Frame f;
    f.rgba.resize(static_cast<size_t>(kWidth) * kHeight * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, f.rgba.data());
    f.stats = r.stats();
    return f;
}

void writePicture(const Frame& f, const std::string& name) {
    std::vector<uint8_t> topDown(f.rgba.size());
    const size_t row = static_cast<size_t>(kWidth) * 4;
    for (int y = 0; y < kHeight; ++y)
        std::copy_n(&f.rgba[static_cast<size_t>(y) * row], row,
                    &topDown[static_cast<size_t>(kHeight - 1 - y) * row]);
    EXPECT_TRUE(writePng(std::string(LR_BINARY_DIR) + "/" + name, topDown, kWidth, kHeight));
}

class FastTierGl : public ::testing::TestWithParam<Profile> {
protected:
    void SetUp() override {
        target = GlTarget::open(GetParam(), kWidth, kHeight, &why);
        if (!target) LR_NO_GL("cannot make a GL context here: " << why);
        RendererOptions o;
        o.quality = RenderQuality::Fast;
        renderer = Renderer::create(&why, o);
        ASSERT_NE(renderer, nullptr) << why;
    }
    // Draws `frames` frames, the ball moving forward a little each; the last read back.
    Frame draw(Street& s, int frames) {
        for (int i = 0; i < frames; ++i) {
            s.ball->setPosition(s.ball->position() + Vec3(0, 0, 0.01f));
            s.world.step(kFrame);
            renderer->render(s.world, kWidth, kHeight);
            bakes += renderer->stats().groundBakes;
        }
        return readFrame(*renderer);
    }
    // `frames` frames with the walker stepping across the floor.
    Frame walk(Arena& a, int frames) {
        for (int i = 0; i < frames; ++i) {
            a.walker->setPosition(a.walker->position() + Vec3(-0.02f, 0, 0.015f));
            a.world.step(kFrame);
            renderer->render(a.world, kWidth, kHeight);
            bakes += renderer->stats().groundBakes;
        }
        return readFrame(*renderer);
    }
    std::string why;
    std::unique_ptr<GlTarget> target;
    std::unique_ptr<Renderer> renderer;
    int bakes = 0;
};

}  // namespace

TEST_P(FastTierGl, StillCastersAreBakedOnceAndMovingOnesFlattenedEveryFrame) {
    Street s;
    const Frame first = draw(s, 1);
    EXPECT_EQ(first.stats.quality, RenderQuality::Fast);
    EXPECT_EQ(bakes, 0) << "nothing has kept its place yet";
    EXPECT_GT(first.stats.shadowDrawCalls, 0) << "the block and ball are flattened meanwhile";

    const Frame settled = draw(s, 12);
    EXPECT_EQ(bakes, 1) << "the block, once still, is baked into the road";
    const Frame later = draw(s, 12);
    EXPECT_EQ(bakes, 1) << "and not again while it stands";
    EXPECT_EQ(later.stats.shadowDrawCalls, 1) << "only the ball is flattened now";
    writePicture(later, std::string("fast-tier-") + profileName(GetParam()) + ".png");

    // Both shadows darken the road where the sun's rays through them land.
    const Vec3 ballNow = s.ball->position();
    const struct {
        const char* what;
        Vec3 shaded;
    } shadows[] = {{"the block's, baked", s.onGround({-2, 1.2f, 4})},
                   {"the ball's, flattened", s.onGround(ballNow + Vec3(0, 0.1f, 0))}};
    for (const auto& sh : shadows) {
        const Rgb in = later.at(s.viewport(sh.shaded));
        const Rgb out = later.at(s.viewport(sh.shaded + Vec3(0, 0, -2.2f)));
        EXPECT_LT(in.sum(), out.sum() * 0.8) << sh.what << ": " << in << " vs " << out;
        EXPECT_GT(in.sum(), 60) << sh.what << ": ambient light reaches into shadows " << in;
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_P(FastTierGl, TheTierTheWorldAsksForIsDrawnFromTheNextFrame) {
    Street s;
    draw(s, 1);
    EXPECT_EQ(renderer->stats().quality, RenderQuality::Fast);
    renderWorldOf(s.world).setQuality(RenderQuality::High);
    const Frame high = draw(s, 1);
    EXPECT_EQ(high.stats.quality, RenderQuality::High);
    EXPECT_EQ(renderWorldOf(s.world).drawnQuality(), RenderQuality::High);
    EXPECT_GT(high.stats.shadowDrawCalls, 0) << "the shadow map";
    // The High tier darkens the block's shadow too: the two tiers agree.
    const Vec3 shaded = s.onGround({-2, 1.2f, 4});
    EXPECT_LT(high.at(s.viewport(shaded)).sum(),
              high.at(s.viewport(shaded + Vec3(0, 0, -2.2f))).sum() * 0.8);
    renderWorldOf(s.world).setQuality(RenderQuality::Auto);
    draw(s, 1);
    EXPECT_EQ(renderer->stats().quality,
              resolveQuality(RenderQuality::Auto, renderer->glRenderer()));
}

namespace {
// The share of pixels that differ (some channel by more than 24).
double changedShare(const Frame& a, const Frame& b) {
    long hit = 0;
    for (size_t i = 0; i < a.rgba.size(); i += 4)
        for (size_t c = 0; c < 3; ++c)
            if (std::abs(a.rgba[i + c] - b.rgba[i + c]) > 24) {
                ++hit;
                break;
            }
    return double(hit) / double(a.rgba.size() / 4);
}
}  // namespace

// Where the swap waits for the whole frame the colour pass reaches a software
// rasteriser in parts; a part drawn after another still meets its depths and
// its shadows, so the picture is the one drawn in one go, to the byte.
TEST_P(FastTierGl, AColourPassHandedOverInPartsDrawsTheSamePicture) {
    Street s;
    Material blue = colored(0.2f, 0.3f, 0.8f);
    // About 23,000 triangles in three batches, more than one part each; the near
    // ones hide the far ones.
    for (int i = 0; i < 80; ++i) {
        const Primitive shape = i % 4 == 3 ? Primitive::Cylinder : Primitive::Sphere;
        s.mesh(shape, {float(i % 5) - 2, 0.6f + 0.1f * float(i % 3), 1.0f + 0.25f * float(i)},
               i % 2 ? &s.red : &blue, {0.9f, 1.2f, 0.9f}, "Crowd");
    }
    const Frame whole = draw(s, 12);
    RendererOptions o;
    o.quality = RenderQuality::Fast;
    o.swapWaits = true;
    renderer.reset();
    renderer = Renderer::create(&why, o);
    ASSERT_NE(renderer, nullptr) << why;
    for (int i = 0; i < 12; ++i) s.ball->setPosition(s.ball->position() - Vec3(0, 0, 0.01f));
    const Frame parts = draw(s, 12);
    EXPECT_GE(whole.stats.instances, 40);
    EXPECT_EQ(parts.stats.batches, whole.stats.batches);
    EXPECT_TRUE(parts.rgba == whole.rgba) << "changed share " << changedShare(whole, parts);
}

TEST_P(FastTierGl, ASquareFloorBakesWhatStandsOnItAndFlattensWhatWalks) {
    Arena a;
    walk(a, 12);
    EXPECT_EQ(bakes, 1) << "the obstacle and the wall, once still, are baked into the floor";
    const Frame fast = walk(a, 12);
    EXPECT_EQ(bakes, 1);
    EXPECT_EQ(fast.stats.shadowDrawCalls, 1) << "only the walker is flattened";
    writePicture(fast, std::string("fast-tier-arena-") + profileName(GetParam()) + ".png");

    // Each shadow darkens the floor's top where the sun's rays through it land.
    const Vec3 walkerNow = a.walker->position();
    const Vec3 open(3, 0, -4);  // in no shadow
    const struct {
        const char* what;
        Vec3 shaded;
    } shadows[] = {
        {"the obstacle's, baked", a.onGround({-3, 1.5f, 2})},
        {"the wall's, baked", a.onGround({2, 1.5f, 6})},
        {"the walker's, flattened", a.onGround(walkerNow + Vec3(0, 0.3f, 0))},
    };
    for (const auto& sh : shadows) {
        const Rgb in = fast.at(a.viewport(sh.shaded));
        const Rgb out = fast.at(a.viewport(open));
        EXPECT_LT(in.sum(), out.sum() * 0.8) << sh.what << ": " << in << " vs " << out;
    }

    // The same frame on the High tier's shadow map: alike but for the shadows
    // on the boxes themselves and the baked edges.
    renderWorldOf(a.world).setQuality(RenderQuality::High);
    renderer->render(a.world, kWidth, kHeight);
    const Frame high = readFrame(*renderer);
    ASSERT_EQ(high.stats.quality, RenderQuality::High);
    writePicture(high, std::string("high-tier-arena-") + profileName(GetParam()) + ".png");
    EXPECT_LT(changedShare(fast, high), 0.03);
    for (const auto& sh : shadows)
        EXPECT_NEAR(fast.at(a.viewport(sh.shaded)).sum(), high.at(a.viewport(sh.shaded)).sum(), 30)
            << sh.what;
}

INSTANTIATE_TEST_SUITE_P(Profiles, FastTierGl, ::testing::Values(Profile::Core33, Profile::Es30),
                         [](const ::testing::TestParamInfo<Profile>& i) {
                             return profileName(i.param);
                         });
