// Point lights on a real GL context (desktop 3.3 core and ES 3.0), in both
// tiers: a lamp over a floor brightens the floor within its range and leaves
// the rest exactly as it was, switching it off (the component or its object)
// gives the picture back, and of more lamps only the four nearest the camera
// are drawn. Pictures go under the build folder.
#include <epoxy/gl.h>

#include <memory>
#include <tuple>

#include <gtest/gtest.h>

#include "RenderFixtures.h"
#include "engine/app/Screenshot.h"
#include "engine/render/Renderer.h"
#include "engine/render/View.h"
#include "support/GlTarget.h"
#include "support/RequireGl.h"

using namespace engine;
using namespace rendertest;

namespace {

constexpr int kWidth = 480, kHeight = 270;
constexpr float kLampHeight = 1.5f;

using testing_support::GlTarget;
using testing_support::Profile;
using testing_support::profileName;

struct Picture {
    std::vector<uint8_t> rgba;  // bottom row first
    RenderStats stats;
    // The pixel's channels at a viewport point, summed.
    int at(const Vec3& viewport, int channel = -1) const {
        const int x = std::clamp(static_cast<int>(viewport.x * kWidth), 0, kWidth - 1);
        const int y = std::clamp(static_cast<int>(viewport.y * kHeight), 0, kHeight - 1);
        const size_t i = (static_cast<size_t>(y) * kWidth + x) * 4;
        if (channel >= 0) return rgba[i + static_cast<size_t>(channel)];
        return rgba[i] + rgba[i + 1] + rgba[i + 2];
    }
};

// A grey floor under a sun, seen from above and behind; a textured one
// wears a white picture (the same colours, through the textured shaders).
struct Floor : RenderWorldFixture {
    Material grey = colored(0.5f, 0.5f, 0.5f);
    ViewCamera* cam;

    explicit Floor(bool textured = false) {
        if (textured)
            grey.setTexture(std::shared_ptr<const TextureImage>(
                TextureImage::fromPixels(2, 2, std::vector<uint8_t>(16, 255))));
        cam = &camera({0, 12, -10}, {50, 0, 0});
        Light& s = sun({50, 30, 0});
        s.intensity = 0.6f;
        // Flat and wide, casting nothing: a ground piece in the Fast tier.
        mesh(Primitive::Plane, {0, 0, 0}, &grey, {30, 1, 30}, "Floor").castShadows = false;
    }
    Light& lamp(Vec3 at, float range, Color color = {1, 0.6f, 0.2f, 1}) {
        Object& o = world.createObject("Lamp");
        o.setPosition(at);
        Light& l = o.addComponent<Light>();
        l.type = LightType::Point;
        l.range = range;
        l.color = color;
        l.intensity = 2;
        return l;
    }
    Vec3 viewport(const Vec3& p) const {
        return worldToViewport(cam->view(float(kWidth) / kHeight), p);
    }
};

class PointLightGl : public ::testing::TestWithParam<std::tuple<Profile, RenderQuality>> {
protected:
    void SetUp() override {
        target = GlTarget::open(std::get<0>(GetParam()), kWidth, kHeight, &why);
        if (!target) LR_NO_GL("cannot make a GL context here: " << why);
        RendererOptions o;
        o.quality = std::get<1>(GetParam());
        renderer = Renderer::create(&why, o);
        ASSERT_NE(renderer, nullptr) << why;
    }
    // A few frames (the Fast tier settles what it bakes), the last read back.
    Picture draw(Floor& f) {
        for (int i = 0; i < 10; ++i) {
            f.world.step(kFrame);
            renderer->render(f.world, kWidth, kHeight);
        }
        Picture p;
        p.rgba.resize(static_cast<size_t>(kWidth) * kHeight * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, p.rgba.data());
        p.stats = renderer->stats();
        EXPECT_EQ(p.stats.quality, std::get<1>(GetParam()));
        return p;
    }
    void write(const Picture& p, const std::string& what) {
        std::vector<uint8_t> topDown(p.rgba.size());
        const size_t row = static_cast<size_t>(kWidth) * 4;
        for (int y = 0; y < kHeight; ++y)
            std::copy_n(&p.rgba[static_cast<size_t>(y) * row], row,
                        &topDown[static_cast<size_t>(kHeight - 1 - y) * row]);
        EXPECT_TRUE(writePng(std::string(LR_BINARY_DIR) + "/point-light-" + what + "-" +
                                 profileName(std::get<0>(GetParam())) + "-" +
                                 qualityName(std::get<1>(GetParam())) + ".png",
                             topDown, kWidth, kHeight));
    }
    std::string why;
    std::unique_ptr<GlTarget> target;
    std::unique_ptr<Renderer> renderer;
};

}  // namespace

TEST_P(PointLightGl, ALampBrightensTheFloorWithinItsRangeAndNothingElse) {
    for (bool textured : {false, true}) {
        SCOPED_TRACE(textured ? "textured" : "plain");
        Floor f(textured);
        const float range = 4;
        // Where its range meets the floor.
        const float reach = std::sqrt(range * range - kLampHeight * kLampHeight);
        Light& lamp = f.lamp({0, kLampHeight, 0}, range);
        lamp.setEnabled(false);
        const Picture off = draw(f);
        EXPECT_EQ(off.stats.pointLights, 0);
        lamp.setEnabled(true);
        const Picture on = draw(f);
        EXPECT_EQ(on.stats.pointLights, 1);
        write(on, textured ? "one-textured" : "one");

        int brighter = 0, beyond = 0;
        for (float x = -8; x <= 8; x += 0.5f)
            for (float z = -6; z <= 8; z += 0.5f) {
                const Vec3 p(x, 0, z);
                const float d = std::hypot(x, z);
                const Vec3 v = f.viewport(p);
                if (v.x < 0 || v.x > 1 || v.y < 0 || v.y > 1) continue;
                if (d < reach * 0.6f) {
                    // The lamp is orange: red gains most.
                    EXPECT_GT(on.at(v), off.at(v) + 20) << "at " << x << ", " << z;
                    EXPECT_GT(on.at(v, 0) - off.at(v, 0), on.at(v, 2) - off.at(v, 2));
                    ++brighter;
                } else if (d > reach + 0.3f) {
                    EXPECT_EQ(on.at(v), off.at(v)) << "beyond the range, at " << x << ", " << z;
                    ++beyond;
                }
            }
        EXPECT_GT(brighter, 20);
        EXPECT_GT(beyond, 200);
        // It fades toward the range's edge rather than stopping short.
        const Vec3 nearEdge = f.viewport({reach * 0.8f, 0, 0}), middle = f.viewport({0, 0, 0});
        EXPECT_GT(on.at(nearEdge), off.at(nearEdge));
        EXPECT_LT(on.at(nearEdge) - off.at(nearEdge), on.at(middle) - off.at(middle));

        // Off again, by the component and by its object: the picture as it was.
        lamp.setEnabled(false);
        EXPECT_EQ(draw(f).rgba, off.rgba);
        lamp.setEnabled(true);
        EXPECT_NE(draw(f).rgba, off.rgba);
        lamp.object().setActive(false);
        EXPECT_EQ(draw(f).rgba, off.rgba);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

TEST_P(PointLightGl, AMeshIsLitWhereItsBodyEntersTheRangeThoughItsCentreLiesBeyond) {
    Floor f;
    const float range = 5;
    // Its centre 5.5 from the lamp, its face toward it at 3.5; the other box,
    // of another material and so a draw of its own, wholly out of reach.
    const Material blue = colored(0.3f, 0.4f, 0.7f);
    f.mesh(Primitive::Box, {5.5f, 1, 0}, &f.grey, {4, 2, 2}, "Near");
    f.mesh(Primitive::Box, {-7, 0.5f, 3}, &blue, {1, 1, 1}, "Far");
    Light& lamp = f.lamp({0, kLampHeight, 0}, range);
    lamp.setEnabled(false);
    const Picture off = draw(f);
    lamp.setEnabled(true);
    const Picture on = draw(f);
    write(on, "body");
    const Vec3 face = f.viewport({3.5f, 1.2f, -0.5f}), far = f.viewport({-7, 1, 2.5f});
    EXPECT_GT(on.at(face), off.at(face) + 20);
    EXPECT_EQ(on.at(far), off.at(far));
    EXPECT_NE(off.at(far), off.at(f.viewport({-9, 0, 3}))) << "the far box is in view";
}

TEST_P(PointLightGl, OnlyTheFourLampsNearestTheCameraAreDrawn) {
    Floor f;
    // Four near the camera, one further off; each lights its own patch.
    const Vec3 places[] = {{-6, kLampHeight, -3},
                           {-2, kLampHeight, -3},
                           {2, kLampHeight, -3},
                           {6, kLampHeight, -3},
                           {0, kLampHeight, 6}};
    Light* lamps[5];
    for (int i = 0; i < 5; ++i) {
        lamps[i] = &f.lamp(places[i], 2.5f);
        lamps[i]->setEnabled(false);
    }
    const Picture dark = draw(f);
    for (Light* l : lamps) l->setEnabled(true);
    const Picture four = draw(f);
    EXPECT_EQ(four.stats.pointLights, 4);
    write(four, "nearest");
    auto under = [&](int i) { return f.viewport(Vec3(places[i].x, 0, places[i].z)); };
    for (int i = 0; i < 4; ++i) EXPECT_GT(four.at(under(i)), dark.at(under(i)) + 20) << i;
    EXPECT_EQ(four.at(under(4)), dark.at(under(4))) << "the furthest lamp is not drawn";

    // One of the near four switched off: the far one takes its place.
    lamps[1]->setEnabled(false);
    const Picture swapped = draw(f);
    EXPECT_EQ(swapped.stats.pointLights, 4);
    EXPECT_EQ(swapped.at(under(1)), dark.at(under(1)));
    EXPECT_GT(swapped.at(under(4)), dark.at(under(4)) + 20);
}

TEST_P(PointLightGl, APointLightIsNeverTheSun) {
    Floor f;
    const Vec3 middle = f.viewport({0, 0, 0});
    const Picture withSun = draw(f);
    Light* sunLight = f.registry().mainLight();
    ASSERT_NE(sunLight, nullptr);
    // Far off and short: it lights nothing in view.
    Light& lamp = f.lamp({0, 50, -30}, 1);
    sunLight->setEnabled(false);
    EXPECT_EQ(f.registry().mainLight(), nullptr);
    const Picture noSun = draw(f);
    EXPECT_LT(noSun.at(middle), withSun.at(middle) - 20) << "the lamp does not stand in as a sun";
    // Enabled again it comes after the lamp, and is still the sun.
    sunLight->setEnabled(true);
    EXPECT_EQ(f.registry().mainLight(), sunLight);
    EXPECT_EQ(draw(f).rgba, withSun.rgba);
    lamp.type = LightType::Directional;
    EXPECT_EQ(f.registry().mainLight(), &lamp) << "a light's kind may change while it runs";
}

INSTANTIATE_TEST_SUITE_P(ProfilesAndTiers, PointLightGl,
                         ::testing::Combine(::testing::Values(Profile::Core33, Profile::Es30),
                                            ::testing::Values(RenderQuality::High,
                                                              RenderQuality::Fast)),
                         [](const ::testing::TestParamInfo<std::tuple<Profile, RenderQuality>>& i) {
                             return std::string(profileName(std::get<0>(i.param))) + "_" +
                                    qualityName(std::get<1>(i.param));
                         });
