// The renderer on a real GL context: desktop 3.3 core and OpenGL ES 3.0 (the
// phone profile), offscreen (the test main sets SDL_VIDEODRIVER). A small
// scene is drawn into a framebuffer of our own and checked by region; the
// pictures are written under the build folder to be looked at.
#include <epoxy/gl.h>

#include <SDL2/SDL.h>

#include <cmath>
#include <cstdlib>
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

constexpr int kWidth = 270, kHeight = 480;  // portrait, like the phone

using testing_support::GlTarget;
using testing_support::Profile;
using testing_support::profileName;

// RGBA rows, top to bottom.
struct Picture {
    std::vector<uint8_t> rgba;
    struct Px {
        int r, g, b;
        int sum() const { return r + g + b; }
    };
    Px at(int x, int yFromTop) const {
        const size_t i = (static_cast<size_t>(yFromTop) * kWidth + x) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2]};
    }
    // The pixel a viewport point (0..1, y up) falls on.
    Px atViewport(const Vec3& v) const {
        const int x = std::clamp(static_cast<int>(v.x * kWidth), 0, kWidth - 1);
        const int y = std::clamp(static_cast<int>((1 - v.y) * kHeight), 0, kHeight - 1);
        return at(x, y);
    }
};

Picture readBack() {
    std::vector<uint8_t> bottomUp(static_cast<size_t>(kWidth) * kHeight * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    Picture p;
    p.rgba.resize(bottomUp.size());
    const size_t row = static_cast<size_t>(kWidth) * 4;
    for (int y = 0; y < kHeight; ++y)
        std::copy_n(&bottomUp[static_cast<size_t>(y) * row], row,
                    &p.rgba[static_cast<size_t>(kHeight - 1 - y) * row]);
    return p;
}

std::ostream& operator<<(std::ostream& o, const Picture::Px& p) {
    return o << "(" << p.r << ", " << p.g << ", " << p.b << ")";
}

// The run scene in small: a floor, boxes and a ball, the sun with shadows,
// fog, the gun line, a burst of sparks and a pool of coins parked far away.
struct TestScene : RenderWorldFixture {
    Material floor = colored(0.55f, 0.78f, 0.42f, 1, "Floor");
    Material red = colored(0.92f, 0.18f, 0.16f, 1, "Red");
    Material blue = colored(0.2f, 0.45f, 0.95f, 1, "Blue");
    Material yellow = colored(1.0f, 0.82f, 0.15f, 1, "Yellow");
    Material gold = colored(1.0f, 0.8f, 0.2f, 1, "Gold");
    ViewCamera* cam = nullptr;
    Light* light = nullptr;
    MeshRenderer* redBox = nullptr;
    MeshRenderer* farBox = nullptr;
    LineRenderer* gunLine = nullptr;

    TestScene() {
        yellow.shading = Shading::Flat;
        cam = &camera({0, 2.5f, -4}, {15, 0, 0});
        light = &sun({45, 60, 0});
        Object& look = world.createObject("Look");
        auto& s = look.addComponent<RenderSettings>();
        s.fogStart = 30;
        s.fogEnd = 130;

        mesh(Primitive::Plane, {0, 0, 45}, &floor, {14, 1, 110}, "Floor");
        redBox = &mesh(Primitive::Box, {-1, 1, 6}, &red, {1, 2, 1}, "RedBox");
        mesh(Primitive::Box, {1.5f, 0.5f, 9}, &blue, {1, 1, 1}, "BlueBox");
        mesh(Primitive::Sphere, {0.3f, 0.6f, 13}, &yellow, {1.2f, 1.2f, 1.2f}, "Ball");
        for (int i = 0; i < 6; ++i)
            mesh(Primitive::Box, {3.2f, 0.3f, 14.0f + 2 * i}, &red, {0.6f, 0.6f, 0.6f});
        farBox = &mesh(Primitive::Box, {0, 3, 125}, &red, {6, 6, 6}, "FarBox");
        // Wholly past the fog's end: it would look just like the sky, so it is culled.
        mesh(Primitive::Box, {0, 3, 160}, &red, {6, 6, 6}, "LostInFog");
        // A pool of coins parked behind the camera, active.
        for (int i = 0; i < 200; ++i) mesh(Primitive::Cylinder, {0, -50, -600.0f - i}, &gold);

        Object& gun = world.createObject("Gun");
        gunLine = &gun.addComponent<LineRenderer>();
        gunLine->positions = {{-2.5f, 1.6f, 3}, {2.5f, 1.6f, 3}};
        gunLine->width = 0.08f;
        gunLine->color = {1, 0.1f, 0.9f, 1};

        Object& sparks = world.createObject("Sparks");
        sparks.setPosition({1.5f, 1.5f, 9});
        sparks.setActive(false);
        auto& ps = sparks.addComponent<ParticleSystem>();
        ps.burstCount = 30;
        ps.startColor = {1, 1, 0.6f, 1};
        sparks.setActive(true);
        world.step(kFrame);
    }
    Vec3 viewport(const Vec3& p) const {
        return worldToViewport(cam->view(float(kWidth) / kHeight), p);
    }
    // Where the sun's ray through `p` meets the floor.
    Vec3 onFloorBehind(const Vec3& p) const {
        const Vec3 d = light->direction();
        return p + d * (-p.y / d.y);
    }
};

Picture renderScene(Profile profile, bool* skipped, RenderStats* stats = nullptr) {
    std::string why;
    std::unique_ptr<GlTarget> target = GlTarget::open(profile, kWidth, kHeight, &why);
    if (!target) {
        *skipped = true;
        return {};
    }
    *skipped = false;
    std::string error;
    std::unique_ptr<Renderer> renderer = Renderer::create(&error);
    EXPECT_NE(renderer, nullptr) << error;
    if (!renderer) return {};
    EXPECT_EQ(renderer->es(), profile == Profile::Es30);
    TestScene scene;
    renderer->render(scene.world, kWidth, kHeight);
    if (stats) *stats = renderer->stats();
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), target->fbo())
        << "the renderer binds the caller's framebuffer back";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    Picture p = readBack();
    const std::string file =
        std::string(LR_BINARY_DIR) + "/render-test-" + profileName(profile) + ".png";
    EXPECT_TRUE(writePng(file, p.rgba, kWidth, kHeight)) << file;
    return p;
}

class RendererGl : public ::testing::TestWithParam<Profile> {
protected:
    void SetUp() override {
        std::string why;
        if (!GlTarget::open(GetParam(), kWidth, kHeight, &why))
            LR_NO_GL("cannot make a GL context here: " << why);
    }
};

}  // namespace

TEST_P(RendererGl, DrawsTheSceneWhereItProjectsWithSkyShadowAndFog) {
    bool skipped = false;
    RenderStats stats;
    const Picture pic = renderScene(GetParam(), &skipped, &stats);
    ASSERT_FALSE(pic.rgba.empty());
    TestScene s;  // the same scene, for projecting points

    // The red box shows red where its middle projects.
    const Picture::Px box = pic.atViewport(s.viewport({-1, 1, 5.5f}));
    EXPECT_GT(box.r, 150) << box;
    EXPECT_LT(box.g, 100) << box;
    EXPECT_LT(box.b, 100) << box;
    // +x is to the right: the blue box right of centre, the red box left of it.
    EXPECT_GT(s.viewport({1.5f, 0.5f, 8.5f}).x, 0.5f);
    const Picture::Px blueBox = pic.atViewport(s.viewport({1.5f, 0.5f, 8.5f}));
    EXPECT_GT(blueBox.b, blueBox.r + 60) << blueBox;

    // The sky: a gradient, deeper blue at the top than just above the horizon.
    const Picture::Px top = pic.at(8, 2);
    const Vec3 horizon = s.viewport(s.cam->object().position() + Vec3(-0.3f, 0, 1) * 1000.0f);
    const Picture::Px nearHorizon = pic.at(8, static_cast<int>((1 - horizon.y) * kHeight) - 12);
    EXPECT_GT(top.b, top.r + 60) << top;
    EXPECT_GT(nearHorizon.sum(), top.sum() + 60) << nearHorizon << " vs " << top;
    EXPECT_GE(nearHorizon.b, nearHorizon.r) << nearHorizon;

    // The red box's shadow on the floor is darker than the floor beside it.
    const Vec3 shaded = s.onFloorBehind({-1, 1.2f, 6});
    const Vec3 lit = shaded + Vec3(-2.5f, 0, 0);
    const Picture::Px inShadow = pic.atViewport(s.viewport(shaded));
    const Picture::Px inSun = pic.atViewport(s.viewport(lit));
    EXPECT_GT(inSun.g, inSun.b) << "the floor is green: " << inSun;
    EXPECT_LT(inShadow.sum(), inSun.sum() * 0.8) << inShadow << " vs " << inSun;
    EXPECT_GT(inShadow.sum(), 60) << "ambient light reaches into shadows: " << inShadow;

    // Fog: the far box melts into the sky; red only shows faintly through.
    const Vec3 far = s.viewport({0, 3, 122});
    const Picture::Px farBox = pic.atViewport(far);
    const Picture::Px besideFar = pic.atViewport(far + Vec3(0.2f, 0, 0));
    EXPECT_LT(std::abs(farBox.r - besideFar.r) + std::abs(farBox.g - besideFar.g) +
                  std::abs(farBox.b - besideFar.b),
              45)
        << farBox << " vs " << besideFar;
    EXPECT_GT(farBox.b, 150) << farBox;

    // The gun line, unlit and bright.
    const Picture::Px gun = pic.atViewport(s.viewport({0.7f, 1.6f, 3}));
    EXPECT_GT(gun.r, 200) << gun;
    EXPECT_GT(gun.b, 180) << gun;
    EXPECT_LT(gun.g, 120) << gun;

    // One instanced draw a mesh and material, whatever the count; the parked
    // pool is culled and costs no draw.
    EXPECT_EQ(stats.cameras, 1);
    // Floor, red boxes, blue box, ball, and the far red box past the shadows'
    // reach in a batch of its own that takes none.
    EXPECT_EQ(stats.batches, 5);
    EXPECT_EQ(stats.instances, 11);
    EXPECT_EQ(stats.culled, 201);               // the parked pool and the box lost in the fog
    EXPECT_EQ(stats.drawCalls, 1 + 5 + 1 + 1);  // sky, batches, sparks, gun line
    EXPECT_EQ(stats.shadowDrawCalls, 3);        // plane, box, sphere
    EXPECT_EQ(stats.particles, 30);
    EXPECT_EQ(stats.lineSegments, 1);
}

TEST_P(RendererGl, CamerasDrawInDepthOrderAndTheOverlayComesLast) {
    std::string why;
    std::unique_ptr<GlTarget> target = GlTarget::open(GetParam(), kWidth, kHeight, &why);
    ASSERT_NE(target, nullptr) << why;
    std::string error;
    std::unique_ptr<Renderer> renderer = Renderer::create(&error);
    ASSERT_NE(renderer, nullptr) << error;

    RenderWorldFixture f;
    // A solid-colour camera drawn second over a sky camera drawn first,
    // whatever order they were made in.
    ViewCamera& front = f.camera({0, 0, 0}, {}, "Untagged");
    front.clear = ViewCamera::Clear::SolidColor;
    front.clearColor = {0, 1, 0, 1};
    front.depth = 5;
    ViewCamera& back = f.camera({0, 0, 0});
    back.depth = -1;

    struct Overlay : OverlayPass {
        int calls = 0;
        bool depthTest = true, blend = false;
        void drawOverlay(World&, int w, int h) override {
            ++calls;
            EXPECT_EQ(w, kWidth);
            EXPECT_EQ(h, kHeight);
            depthTest = glIsEnabled(GL_DEPTH_TEST);
            blend = glIsEnabled(GL_BLEND);
            // Widgets draw last: a red corner.
            glEnable(GL_SCISSOR_TEST);
            glScissor(0, 0, 10, 10);
            glClearColor(1, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            glDisable(GL_SCISSOR_TEST);
        }
    } overlay;
    renderer->setOverlay(&overlay);
    renderer->render(f.world, kWidth, kHeight);
    const Picture pic = readBack();
    EXPECT_EQ(overlay.calls, 1);
    EXPECT_FALSE(overlay.depthTest);
    EXPECT_TRUE(overlay.blend);
    const Picture::Px middle = pic.at(kWidth / 2, kHeight / 2);
    EXPECT_EQ(middle.r, 0);
    EXPECT_EQ(middle.g, 255);
    const Picture::Px corner = pic.at(2, kHeight - 3);
    EXPECT_EQ(corner.r, 255);
    EXPECT_EQ(corner.g, 0);
    EXPECT_EQ(renderer->stats().cameras, 2);
}

TEST_P(RendererGl, AnOverlayThatHidesTheViewIsAllThatIsDrawn) {
    std::string why;
    std::unique_ptr<GlTarget> target = GlTarget::open(GetParam(), kWidth, kHeight, &why);
    ASSERT_NE(target, nullptr) << why;
    std::string error;
    std::unique_ptr<Renderer> renderer = Renderer::create(&error);
    ASSERT_NE(renderer, nullptr) << error;
    TestScene scene;

    struct Panel : OverlayPass {
        bool hides = true;
        int calls = 0;
        bool hidesView(World&, int, int) override { return hides; }
        void drawOverlay(World&, int, int) override {
            ++calls;
            if (!hides) return;
            glClearColor(0, 0, 1, 1);
            glClear(GL_COLOR_BUFFER_BIT);
        }
    } panel;
    renderer->setOverlay(&panel);
    renderer->render(scene.world, kWidth, kHeight);
    EXPECT_EQ(panel.calls, 1);
    const RenderStats hidden = renderer->stats();
    EXPECT_EQ(hidden.cameras, 0);
    EXPECT_EQ(hidden.drawCalls, 0);
    EXPECT_EQ(hidden.shadowDrawCalls, 0);
    EXPECT_TRUE(hidden.viewHidden);
    const Picture::Px middle = readBack().at(kWidth / 2, kHeight / 2);
    EXPECT_EQ(middle.b, 255);
    EXPECT_EQ(middle.r, 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // Once the panel is gone the world shows again.
    panel.hides = false;
    renderer->render(scene.world, kWidth, kHeight);
    EXPECT_EQ(panel.calls, 2);
    EXPECT_EQ(renderer->stats().cameras, 1);
    EXPECT_FALSE(renderer->stats().viewHidden);
    EXPECT_GT(renderer->stats().shadowDrawCalls, 0);
    const Picture::Px box = readBack().atViewport(scene.viewport({-1, 1, 5.5f}));
    EXPECT_GT(box.r, 150) << box;
}

INSTANTIATE_TEST_SUITE_P(Profiles, RendererGl, ::testing::Values(Profile::Core33, Profile::Es30),
                         [](const ::testing::TestParamInfo<Profile>& i) {
                             return profileName(i.param);
                         });

TEST(RendererGlProfiles, DesktopAndPhoneDrawTheSamePicture) {
    bool skippedCore = false, skippedEs = false;
    const Picture core = renderScene(Profile::Core33, &skippedCore);
    const Picture es = renderScene(Profile::Es30, &skippedEs);
    if (skippedCore || skippedEs) LR_NO_GL("both contexts are needed");
    ASSERT_EQ(core.rgba.size(), es.rgba.size());
    size_t differing = 0;
    int worst = 0;
    for (size_t i = 0; i < core.rgba.size(); ++i) {
        const int d = std::abs(core.rgba[i] - es.rgba[i]);
        worst = std::max(worst, d);
        if (d > 3) ++differing;
    }
    EXPECT_LT(differing, core.rgba.size() / 1000) << "worst difference " << worst;
}
