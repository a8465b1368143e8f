// Culling and batching of mesh renderers, and the registry that feeds them.
// No GPU: the draw list is what the renderer turns into instanced draws.
#include <algorithm>
#include <cmath>
#include <set>

#include <glm/gtc/matrix_transform.hpp>

#include <gtest/gtest.h>

#include "RenderFixtures.h"
#include "engine/render/DrawList.h"

using namespace engine;
using namespace rendertest;

namespace {

// A camera at the runner's height looking down the track (+z).
struct TrackView : RenderWorldFixture {
    TrackView() { cam = &camera({0, 2.5f, -4}, {15, 0, 0}); }
    DrawList collect(DrawPass pass = DrawPass::Color) {
        const CameraView v = cam->view(9.0f / 16);
        DrawList list;
        collectDraws(registry(), Frustum::fromMatrix(v.viewProjection), v.position, pass, list);
        return list;
    }
    ViewCamera* cam;
};

}  // namespace

TEST(DrawList, OneBatchForEachMeshAndMaterial) {
    TrackView f;
    const Material red = colored(1, 0, 0), blue = colored(0, 0, 1);
    for (int i = 0; i < 10; ++i) f.mesh(Primitive::Box, {i % 3 - 1.0f, 0.5f, 4.0f + i}, &red);
    for (int i = 0; i < 5; ++i) f.mesh(Primitive::Box, {0, 0.5f, 8.0f + i}, &blue);
    for (int i = 0; i < 3; ++i) f.mesh(Primitive::Sphere, {1, 1, 6.0f + i}, &red);
    const DrawList list = f.collect();
    ASSERT_EQ(list.opaque.size(), 3u);
    EXPECT_TRUE(list.blended.empty());
    EXPECT_EQ(list.visible, 18u);
    EXPECT_EQ(list.instances.size(), 18u);
    std::multiset<std::pair<const Material*, uint32_t>> seen;
    for (const DrawBatch& b : list.opaque) seen.insert({b.material, b.instanceCount});
    EXPECT_EQ(seen, (std::multiset<std::pair<const Material*, uint32_t>>{
                        {&red, 10}, {&red, 3}, {&blue, 5}}));
    // Batches cover the instance list end to end, each with its own matrices
    // (drawn in their own order, see below).
    std::vector<DrawBatch> byFirst = list.opaque;
    std::sort(byFirst.begin(), byFirst.end(), [](const DrawBatch& x, const DrawBatch& y) {
        return x.firstInstance < y.firstInstance;
    });
    uint32_t next = 0;
    for (const DrawBatch& b : byFirst) {
        EXPECT_EQ(b.firstInstance, next);
        next += b.instanceCount;
        for (uint32_t i = b.firstInstance; i < next; ++i)
            if (b.material == &blue) {
                EXPECT_EQ(list.instances[i].model[3].x, 0) << "a blue box is on x = 0";
            }
    }
}

TEST(DrawList, OpaqueDrawsRunNearToFar) {
    TrackView f;
    const Material red = colored(1, 0, 0), blue = colored(0, 0, 1), green = colored(0, 1, 0);
    // Made far first, so neither creation order nor material order is near to far.
    for (float z : {30.0f, 10.0f, 20.0f}) f.mesh(Primitive::Box, {0, 0.5f, z}, &red);
    f.mesh(Primitive::Box, {1, 0.5f, 5}, &blue);
    f.mesh(Primitive::Box, {-1, 0.5f, 15}, &green);
    const DrawList list = f.collect();
    ASSERT_EQ(list.opaque.size(), 3u);
    EXPECT_EQ(list.opaque[0].material, &blue);
    EXPECT_EQ(list.opaque[1].material, &red);  // its nearest box, at 10, is nearer than green's
    EXPECT_EQ(list.opaque[2].material, &green);
    std::vector<float> z;
    for (uint32_t i = 0; i < list.opaque[1].instanceCount; ++i)
        z.push_back(list.instances[list.opaque[1].firstInstance + i].model[3].z);
    EXPECT_EQ(z, (std::vector<float>{10, 20, 30}));
}

TEST(DrawList, GroundPiecesDrawnApartComeAfterWhatStandsOnThem) {
    TrackView f;
    const Material road = colored(0.3f, 0.3f, 0.3f), red = colored(1, 0, 0);
    // The road's centre is nearer than the boxes standing on it.
    MeshRenderer& floor = f.mesh(Primitive::Box, {0, -0.1f, 6}, &road, {12, 0.2f, 12});
    floor.castShadows = false;
    for (float z : {9.0f, 14.0f}) f.mesh(Primitive::Box, {0, 0.5f, z}, &red);
    const CameraView v = f.cam->view(9.0f / 16);
    for (const bool apart : {false, true}) {
        DrawFilter filter;
        filter.groundApart = apart;
        DrawList list;
        collectDraws(f.registry(), Frustum::fromMatrix(v.viewProjection), v.position,
                     DrawPass::Color, list, 0, Vec3(0), 0, &filter);
        ASSERT_EQ(list.opaque.size(), 2u);
        EXPECT_EQ(list.opaque[apart ? 1 : 0].material, &road) << "apart " << apart;
        EXPECT_EQ(list.opaque[1].ground, apart ? &floor : nullptr);
    }
}

TEST(DrawList, TintsGoUpLinear) {
    TrackView f;
    const Material white = colored(1, 1, 1);
    f.mesh(Primitive::Box, {0, 0.5f, 5}, &white).tint = {0.5f, 1, 0, 1};
    const DrawList list = f.collect();
    ASSERT_EQ(list.instances.size(), 1u);
    EXPECT_NEAR(list.instances[0].tint.x, std::pow(0.5f, 2.2f), 1e-5f);
    EXPECT_EQ(list.instances[0].tint.y, 1);
    EXPECT_EQ(list.instances[0].tint.z, 0);
    EXPECT_EQ(list.instances[0].tint.w, 1);
}

TEST(DrawList, ShadowReachSparesFarReceiversAndFarCasters) {
    TrackView f;
    const Material red = colored(1, 0, 0);
    MeshRenderer& nearBox = f.mesh(Primitive::Box, {0, 0.5f, 10}, &red);
    f.mesh(Primitive::Box, {0, 0.5f, 90}, &red);
    const CameraView v = f.cam->view(9.0f / 16);
    const Frustum frustum = Frustum::fromMatrix(v.viewProjection);

    // In colour: the far box is drawn, in a batch that takes no shadow.
    DrawList color;
    collectDraws(f.registry(), frustum, v.position, DrawPass::Color, color, 40);
    ASSERT_EQ(color.opaque.size(), 2u);
    for (const DrawBatch& b : color.opaque) {
        const float z = color.instances[b.firstInstance].model[3].z;
        EXPECT_EQ(b.receiveShadows, z < 50) << "the box at z = " << z;
    }
    // A renderer told not to take shadows takes none, near or far.
    nearBox.receiveShadows = false;
    collectDraws(f.registry(), frustum, v.position, DrawPass::Color, color, 40);
    for (const DrawBatch& b : color.opaque) EXPECT_FALSE(b.receiveShadows);

    // In the shadow pass, with the sun shining down the track (away from the
    // eye), the far box's shadow falls farther still: it casts nothing. With
    // the sun shining back toward the eye its shadow reaches in: it casts.
    struct Case {
        Vec3 light;
        uint32_t casters;
    };
    const Frustum everywhere =
        Frustum::fromMatrix(glm::orthoLH_NO(-500.0f, 500.0f, -500.0f, 500.0f, -500.0f, 500.0f));
    for (const Case& c :
         {Case{glm::normalize(Vec3(0, -1, 1)), 1u}, Case{glm::normalize(Vec3(0, -0.2f, -1)), 2u}}) {
        DrawList shadow;
        collectDraws(f.registry(), everywhere, v.position, DrawPass::Shadow, shadow, 40, c.light,
                     60);
        EXPECT_EQ(shadow.visible, c.casters) << "light along z " << c.light.z;
        EXPECT_EQ(shadow.culled, 2u - c.casters);
    }
    // Without a reach every caster in the light's box counts.
    DrawList shadow;
    collectDraws(f.registry(), everywhere, v.position, DrawPass::Shadow, shadow);
    EXPECT_EQ(shadow.visible, 2u);
}

TEST(DrawList, FlattenedCastersAreThoseWhoseShadowCanFallInView) {
    // The camera's view at z = 10 spans about 4 m either side; a box 8 m to
    // its left casts into it only with the sun low from the left, and a box
    // behind the camera never does. A mirrored box in view keeps its winding,
    // for the faces turned from the sun are culled by it.
    TrackView f;
    const Material red = colored(1, 0, 0);
    f.mesh(Primitive::Box, {0, 0.5f, 10}, &red);
    f.mesh(Primitive::Box, {-8, 0.5f, 10}, &red);
    f.mesh(Primitive::Box, {0, 0.5f, -12}, &red);
    f.mesh(Primitive::Box, {1, 0.5f, 8}, &red, {-1, 1, 1});
    const CameraView v = f.cam->view(9.0f / 16);
    const Frustum view = Frustum::fromMatrix(v.viewProjection);
    DrawFilter flattened;
    flattened.flattened = true;
    struct Case {
        Vec3 light;
        uint32_t casters;
    };
    for (const Case& c : {Case{glm::normalize(Vec3(1, -0.2f, 0)), 3u},
                          Case{glm::normalize(Vec3(-1, -0.2f, 0)), 2u}, Case{Vec3(0, -1, 0), 2u}}) {
        DrawList shadow;
        collectDraws(f.registry(), view, v.position, DrawPass::Shadow, shadow, 40, c.light, 60,
                     &flattened);
        EXPECT_EQ(shadow.visible, c.casters) << "light along x " << c.light.x;
        int mirrored = 0;
        for (const DrawBatch& b : shadow.opaque) mirrored += b.mirrored ? int(b.instanceCount) : 0;
        EXPECT_EQ(mirrored, 1);
    }
    // Into the shadow map every winding is one batch, as before.
    const DrawList map = f.collect(DrawPass::Shadow);
    ASSERT_EQ(map.opaque.size(), 1u);
    EXPECT_FALSE(map.opaque[0].mirrored);
}

TEST(DrawList, ParkedAndInactivePoolsCostNoDrawing) {
    TrackView f;
    const Material coin = colored(1, 0.8f, 0);
    f.mesh(Primitive::Cylinder, {0, 1, 10}, &coin);
    // A pool parked far behind the camera (active), and one put away inactive.
    std::vector<MeshRenderer*> pooled;
    for (int i = 0; i < 500; ++i) f.mesh(Primitive::Cylinder, {0, -100, -1000.0f - i}, &coin);
    for (int i = 0; i < 500; ++i) pooled.push_back(&f.mesh(Primitive::Cylinder, {0, 1, 12}, &coin));
    for (MeshRenderer* r : pooled) r->object().setActive(false);
    EXPECT_EQ(f.registry().meshRenderers().size(), 501u);  // the inactive ones are not even listed
    DrawList list = f.collect();
    EXPECT_EQ(list.visible, 1u);
    EXPECT_EQ(list.culled, 500u);
    ASSERT_EQ(list.opaque.size(), 1u);
    EXPECT_EQ(list.opaque[0].instanceCount, 1u);
    // Taken from the pool: drawn with the rest, in the same batch.
    for (int i = 0; i < 3; ++i) pooled[i]->object().setActive(true);
    list = f.collect();
    ASSERT_EQ(list.opaque.size(), 1u);
    EXPECT_EQ(list.opaque[0].instanceCount, 4u);
}

TEST(DrawList, CullsByTheWholeMeshNotItsCentre) {
    TrackView f;
    // A long floor whose centre is behind the camera still reaches into view;
    // a box past the far clip and one far to the side do not.
    f.mesh(Primitive::Plane, {0, 0, -20}, nullptr, {10, 1, 60});
    f.mesh(Primitive::Box, {0, 0, 260});
    f.mesh(Primitive::Box, {80, 0, 10});
    const DrawList list = f.collect();
    EXPECT_EQ(list.visible, 1u);
    EXPECT_EQ(list.culled, 2u);
}

TEST(DrawList, BlendedDrawsGoBackToFront) {
    TrackView f;
    const Material glass = colored(0.5f, 0.8f, 1, 0.5f), solid = colored(1, 1, 1);
    f.mesh(Primitive::Box, {0, 1, 5}, &glass, {1, 1, 1}, "near");
    f.mesh(Primitive::Box, {0, 1, 20}, &glass, {1, 1, 1}, "far");
    f.mesh(Primitive::Box, {0, 1, 10}, &glass, {1, 1, 1}, "middle");
    // A solid material made see-through by its renderer's tint is blended too.
    MeshRenderer& fading = f.mesh(Primitive::Box, {0, 1, 15}, &solid, {1, 1, 1}, "fading");
    fading.tint.a = 0.3f;
    f.mesh(Primitive::Box, {0, 1, 12}, &solid);
    const DrawList list = f.collect();
    ASSERT_EQ(list.opaque.size(), 1u);
    // Far to near: glass, the faded solid, then glass twice as neighbours sharing one batch.
    ASSERT_EQ(list.blended.size(), 3u);
    std::vector<float> z;
    for (const DrawBatch& b : list.blended)
        for (uint32_t i = 0; i < b.instanceCount; ++i)
            z.push_back(list.instances[b.firstInstance + i].model[3].z);
    EXPECT_EQ(z, (std::vector<float>{20, 15, 10, 5}));
    EXPECT_EQ(list.blended[0].material, &glass);
    EXPECT_EQ(list.blended[1].material, &solid);
    EXPECT_EQ(list.blended[2].instanceCount, 2u);
}

TEST(DrawList, ShadowPassTakesCastersByMeshAlone) {
    TrackView f;
    const Material red = colored(1, 0, 0), blue = colored(0, 0, 1), glass = colored(1, 1, 1, 0.4f);
    f.mesh(Primitive::Box, {0, 0.5f, 5}, &red);
    f.mesh(Primitive::Box, {1, 0.5f, 5}, &blue);
    f.mesh(Primitive::Box, {2, 0.5f, 5}, &glass);                     // blended: casts nothing
    f.mesh(Primitive::Box, {-1, 0.5f, 5}, &red).castShadows = false;  // told not to
    MeshRenderer& mirrored = f.mesh(Primitive::Box, {-2, 0.5f, 5}, &red, {-1, 1, 1});
    const DrawList shadow = f.collect(DrawPass::Shadow);
    ASSERT_EQ(shadow.opaque.size(), 1u);
    EXPECT_EQ(shadow.opaque[0].instanceCount, 3u);
    EXPECT_EQ(shadow.opaque[0].material, nullptr);
    // In colour, the mirrored box winds the other way and has a batch of its own.
    const DrawList color = f.collect();
    int mirroredBatches = 0;
    for (const DrawBatch& b : color.opaque)
        if (b.mirrored) {
            ++mirroredBatches;
            EXPECT_EQ(b.instanceCount, 1u);
            EXPECT_EQ(color.instances[b.firstInstance].model[3].x, mirrored.object().position().x);
        }
    EXPECT_EQ(mirroredBatches, 1);
}

TEST(DrawList, ModelsDrawOneBatchAMaterialWithTheRenderersForTheRest) {
    TrackView f;
    const Material gold = colored(1, 0.8f, 0.1f, 1, "Gold"),
                   paint = colored(0.2f, 0.6f, 1, 1, "Paint");
    std::vector<Model::Part> parts(4);
    parts[0] = {"Body", Primitive::Box, &gold, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}};
    parts[1] = {"Lid", Primitive::Box, &gold, {0, 1, 0}, {0, 0, 0}, {1, 0.2f, 1}};
    parts[2] = {"Knob", Primitive::Sphere, nullptr, {0, 1.3f, 0}, {0, 0, 0}, {0.3f, 0.3f, 0.3f}};
    parts[3] = {"Foot", Primitive::Cylinder, nullptr, {0, -0.6f, 0}, {0, 0, 0}, {0.8f, 0.2f, 0.8f}};
    const auto model = Model::fromParts("Chest", parts);
    ASSERT_EQ(model->batches().size(), 2u);
    EXPECT_EQ(model->batches()[0].material, &gold);
    EXPECT_EQ(model->batches()[0].mesh.triangleCount(), 24u);
    EXPECT_EQ(model->batches()[1].material, nullptr);
    EXPECT_NEAR(model->bounds().max.y, 1.3f + 0.15f, 1e-4f);
    EXPECT_NEAR(model->bounds().min.y, -0.7f, 1e-4f);

    for (int i = 0; i < 4; ++i) {
        MeshRenderer& r = f.mesh(Primitive::Box, {i - 1.5f, 0.5f, 8}, &paint);
        r.setModel(*model);
    }
    const DrawList list = f.collect();
    ASSERT_EQ(list.opaque.size(), 2u);
    EXPECT_EQ(list.visible, 4u);
    for (const DrawBatch& b : list.opaque) {
        EXPECT_EQ(b.instanceCount, 4u);
        EXPECT_TRUE(b.material == &gold || b.material == &paint) << b.material->name;
    }
}

TEST(DrawList, AModelFarEnoughFromTheEyeDrawsItsFarModel) {
    TrackView f;
    const Material gold = colored(1, 0.8f, 0.1f, 1, "Gold");
    const Model::Part rim{"Rim", Primitive::Cylinder, &gold, {0, 0, 0}, {90, 0, 0}, {1, 0.1f, 1}};
    auto model = Model::fromParts("Coin", {rim});
    auto far = Model::fromParts("Coin", {rim}, {{MeshDetail{6, 0}, Vec4(0, 0, 1, 1)}});
    const MeshData* farMesh = &far->batches()[0].mesh;
    model->setFar(20, std::move(far));
    // The camera stands at z = -4: coins 10 and 30 m from it, in both passes.
    for (float z : {6.0f, 26.0f, 26.5f}) f.mesh(Primitive::Box, {0, 1, z}).setModel(*model);
    for (DrawPass pass : {DrawPass::Color, DrawPass::Shadow}) {
        const DrawList list = f.collect(pass);
        ASSERT_EQ(list.opaque.size(), 2u);
        EXPECT_EQ(list.opaque[0].mesh, &model->batches()[0].mesh);
        EXPECT_EQ(list.opaque[0].instanceCount, 1u);
        EXPECT_EQ(list.opaque[1].mesh, farMesh);
        EXPECT_EQ(list.opaque[1].instanceCount, 2u);
    }
}

TEST(RenderWorld, RegistryFollowsEnablingThroughSwapsAndDestruction) {
    RenderWorldFixture f;
    std::vector<MeshRenderer*> all;
    for (int i = 0; i < 40; ++i)
        all.push_back(&f.mesh(Primitive::Box, {0, 0, static_cast<float>(i)}));
    std::set<MeshRenderer*> expected(all.begin(), all.end());
    Random pick(7);
    for (int round = 0; round < 200; ++round) {
        MeshRenderer* r = all[static_cast<size_t>(pick.range(0, static_cast<int>(all.size())))];
        switch (pick.range(0, 3)) {
            case 0:
                r->setEnabled(!r->enabled());
                break;
            case 1:
                r->object().setActive(!r->object().activeSelf());
                break;
            default:
                if (all.size() > 10) {
                    f.world.destroy(r->object());
                    f.world.step(kFrame);
                    std::erase(all, r);
                }
                break;
        }
        expected.clear();
        for (MeshRenderer* m : all)
            if (m->isActiveAndEnabled()) expected.insert(m);
        const auto& listed = f.registry().meshRenderers();
        ASSERT_EQ(std::set<MeshRenderer*>(listed.begin(), listed.end()), expected)
            << "round " << round;
        ASSERT_EQ(listed.size(), expected.size()) << "round " << round << ": listed twice";
    }
}
