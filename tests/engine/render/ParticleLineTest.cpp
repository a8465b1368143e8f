// Particle bursts and drawn lines, simulated headless.
#include <cmath>

#include <gtest/gtest.h>

#include "RenderFixtures.h"

using namespace engine;
using namespace rendertest;

namespace {

// Shared setup for the particle tests: make() gives a system in a known pose, and run() moves game
// time on in whole frames.
struct Emitter : RenderWorldFixture {
    // A system at (1, 2, 3), turned so that its up axis points along +x.
    ParticleSystem& make(bool playOnEnable = false) {
        Object& o = world.createObject("Sparks");
        o.setPosition({1, 2, 3});
        o.setEulerAngles({0, 0, -90});
        o.setActive(false);  // set up before it is first enabled
        auto& p = o.addComponent<ParticleSystem>();
        // Set while the object is inactive, because setActive(true) below is what enables the
        // system and reads the flag.
        p.playOnEnable = playOnEnable;
        o.setActive(true);
        return p;
    }
    void run(double seconds) {
        // Rounded, not truncated: a quotient of 14.9999 must give 15 steps, not 14.
        for (int i = 0; i < static_cast<int>(std::lround(seconds / kFrame)); ++i)
            world.step(kFrame);
    }
};

}  // namespace

// No frame is stepped here, so the particles are seen as play() made them, still exactly at the
// emitter.
TEST(ParticleSystem, BurstLeavesAlongUpInTheConeAtTheGivenSpeeds) {
    Emitter f;
    ParticleSystem& p = f.make();
    p.burstCount = 200;
    p.spreadAngle = 20;
    p.startSpeed = {2, 3};
    const Vec3 up = p.object().up();
    ASSERT_NEAR(up.x, 1, 1e-5f);
    EXPECT_FALSE(p.isPlaying());
    p.play();
    ASSERT_EQ(p.particles().size(), 200u);
    float widest = 0;
    for (const ParticleSystem::Particle& q : p.particles()) {
        EXPECT_EQ(q.position, Vec3(1, 2, 3));
        const float speed = glm::length(q.velocity);
        EXPECT_GE(speed, 2 - 1e-4f);
        EXPECT_LE(speed, 3 + 1e-4f);
        // Rounding can push the dot product of two unit vectors just above 1, where acos gives
        // NaN; min prevents that.
        widest = std::max(
            widest, glm::degrees(std::acos(std::min(1.0f, glm::dot(q.velocity / speed, up)))));
    }
    // spreadAngle is measured from the axis to the cone's edge, so 20 means a cone 40 degrees
    // wide.
    EXPECT_LE(widest, 20 + 1e-2f);
    EXPECT_GT(widest, 15);  // the cone is filled, not a single ray
    EXPECT_TRUE(p.isPlaying());
}

TEST(ParticleSystem, FallsFadesAndDiesWithItsLifetimeInGameTime) {
    Emitter f;
    ParticleSystem& p = f.make();
    p.burstCount = 3;
    p.lifetime = 0.5f;
    p.gravity = 10;
    // No spread and equal speed limits take chance out: every particle starts at exactly 1 along
    // +x.
    p.spreadAngle = 0;
    p.startSpeed = {1, 1};
    p.startSize = 0.4f;
    p.endSizeScale = 0.5f;
    p.startColor = {1, 0.5f, 0, 1};
    p.endColor = {1, 1, 1, 0};
    p.play();
    // After 0.25 s the fall speed is 10 * 0.25 = 2.5, along the world's y and not the emitter's
    // up, and x is about 1 + 0.25.
    f.run(0.25);
    ASSERT_EQ(p.particles().size(), 3u);
    const ParticleSystem::Particle& q = p.particles()[0];
    EXPECT_NEAR(q.age, 0.25f, 1e-4f);
    EXPECT_NEAR(q.velocity.x, 1, 1e-4f);
    EXPECT_NEAR(q.velocity.y, -2.5f, 1e-3f);
    EXPECT_LT(q.position.y, 2);
    EXPECT_GT(q.position.x, 1.2f);
    EXPECT_EQ(p.colorAt(0), p.startColor);
    EXPECT_EQ(p.colorAt(1), p.endColor);
    // The argument is the share of life spent. Halfway, each channel is the mean of both ends, and
    // the size is 0.4 * 0.75 = 0.3.
    EXPECT_EQ(p.colorAt(0.5f), (Color{1, 0.75f, 0.5f, 0.5f}));
    EXPECT_FLOAT_EQ(p.sizeAt(0.5f), 0.3f);
    // A frozen game freezes them.
    f.world.time().timeScale = 0;
    f.run(1);
    EXPECT_EQ(p.particles().size(), 3u);
    EXPECT_NEAR(p.particles()[0].age, 0.25f, 1e-4f);
    f.world.time().timeScale = 1;
    // Age reaches 0.25 + 0.3 = 0.55, past the lifetime of 0.5.
    f.run(0.3);
    EXPECT_TRUE(p.particles().empty());
    EXPECT_FALSE(p.isPlaying());
}

TEST(ParticleSystem, PlaysOnEnableKeepsEmittingAtItsRateAndClearsOnDisable) {
    Emitter f;
    ParticleSystem& p = f.make(true);
    EXPECT_EQ(p.particles().size(), 12u);  // the default burst, on enable
    p.object().setActive(false);
    EXPECT_TRUE(p.particles().empty());
    EXPECT_TRUE(f.registry().particleSystems().empty());

    // With no burst and a lifetime longer than the test, the count equals what the rate emitted:
    // 30 in one second, give or take one.
    p.burstCount = 0;
    p.rateOverTime = 30;
    p.lifetime = 10;
    p.object().setActive(true);
    f.run(1);
    EXPECT_NEAR(static_cast<double>(p.particles().size()), 30, 1);
    // Stopping ends the emission but leaves living particles alone, so the count holds for another
    // second.
    p.stop();
    f.run(1);
    EXPECT_NEAR(static_cast<double>(p.particles().size()), 30, 1);
    // Never more than maxParticles.
    p.maxParticles = 40;
    // The burst of 100 is cut off at the limit of 40.
    p.burstCount = 100;
    p.play();
    EXPECT_EQ(p.particles().size(), 40u);
}

// Two worlds take the same steps and only one has particles. Their next random numbers agree only
// if the burst drew none from the world's source.
TEST(ParticleSystem, LeavesTheWorldsRandomSourceAlone) {
    Emitter a, b;
    ParticleSystem& p = a.make();
    p.burstCount = 50;
    p.play();
    a.run(0.5);
    b.run(0.5);
    EXPECT_EQ(a.world.random().range(0, 1000000), b.world.random().range(0, 1000000));
}

TEST(LineRenderer, PointsInTheWorldOrInTheObjectsSpace) {
    RenderWorldFixture f;
    Object& gun = f.world.createObject("Gun");
    gun.setPosition({0, 1, 0});
    gun.setEulerAngles({0, 90, 0});
    auto& line = gun.addComponent<LineRenderer>();
    line.setPositions({{0, 0, 0}, {0, 0, 10}});
    EXPECT_EQ(line.worldPosition(1), Vec3(0, 0, 10));
    line.useWorldSpace = false;
    // The point (0, 0, 10) turns to (10, 0, 0), then the object's position lifts it to y = 1.
    const Vec3 end = line.worldPosition(1);
    EXPECT_NEAR(end.x, 10, 1e-4f);  // yaw 90: the object's +z is the world's +x
    EXPECT_NEAR(end.y, 1, 1e-4f);
    EXPECT_NEAR(end.z, 0, 1e-4f);
    line.setPositionCount(4);
    EXPECT_EQ(line.positions[3], Vec3(0, 0, 10));  // grown with copies of the last point
    line.setPosition(3, {1, 1, 1});
    EXPECT_EQ(line.positions[3], Vec3(1, 1, 1));
    line.setPositionCount(1);
    EXPECT_EQ(line.positionCount(), 1);
    EXPECT_EQ(f.registry().lines().size(), 1u);
    // Disabling takes the line out of the registry while the component itself stays.
    line.setEnabled(false);
    EXPECT_TRUE(f.registry().lines().empty());
}
