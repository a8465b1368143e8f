// The spawner on small worlds: its timer, where copies appear, and no spawns
// while the player is dead.
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "engine/scene/TemplateRef.h"
#include "game/shooter/EnemyManagerClasse.h"
#include "tests/game/shooter/ShooterRig.h"

using engine::Object;
using engine::Vec3;
using shooterrig::ShooterRig;

namespace {

// A spawner with three points is built in a rig, frames of a fixed length are run, and the copies
// in the world are counted by name. The step of 1/32 s is exact in binary, so spawn times fall on
// whole frames: 1.5 s is 48 frames, 0.5 s is 16. The first frame goes to the manager's start,
// which is why the frame counts are one more than a multiple of the spawn time.
constexpr double kDt = 1.0 / 32;

struct Spawner {
    game::EnemyManagerClasse* manager = nullptr;
    std::vector<Object*> points;
};

// The object stays inactive until every field is set, so the manager wakes with its player,
// template, time and points in place. The points are turned 0, 90 and 180 degrees, which lets a
// copy's rotation be matched to its own point.
Spawner spawner(ShooterRig& rig, game::PlayerScripHealth& player, float spawnTime) {
    rig.dir.write("templates/Grunt.json", R"({"name": "Grunt"})");
    Spawner s;
    const Vec3 places[] = {{-10, 0, 10}, {10, 0, 10}, {0, 0, -12}};
    for (int i = 0; i < 3; ++i) {
        Object& p = rig.w().createObject("SpawnPoint");
        p.setPosition(places[i]);
        p.setEulerAngles({0, 90.0f * float(i), 0});
        s.points.push_back(&p);
    }
    Object& o = rig.w().createObject("Spawner");
    o.setActive(false);
    s.manager = &o.addComponent<game::EnemyManagerClasse>();
    s.manager->playerHealth = &player;
    s.manager->enemy = {&rig.assets->templ(rig.w(), "Grunt")};
    s.manager->spawnTime = spawnTime;
    for (Object* p : s.points) s.manager->spawnPoints.emplace_back(p);
    o.setActive(true);
    return s;
}

// Copies already being destroyed are left out. A given list is replaced, not added to.
size_t grunts(ShooterRig& rig, std::vector<Object*>* out = nullptr) {
    std::vector<Object*> found;
    for (Object* o : rig.w().objects())
        if (o->name() == "Grunt(Clone)" && !o->destroying()) found.push_back(o);
    if (out) *out = found;
    return found.size();
}

}  // namespace

TEST(EnemyManagerClasse, TheFirstSpawnComesAfterSpawnTimeThenOneEverySpawnTimeAtASpawnPoint) {
    ShooterRig rig;
    auto player = rig.player({0, 0, 0});
    Spawner s = spawner(rig, *player.health, 1.5f);  // 48 frames
    std::vector<int> spawnFrames;
    size_t seen = 0;
    for (int k = 1; k <= 150; ++k) {
        rig.frame({}, kDt);
        if (grunts(rig) != seen) {
            seen = grunts(rig);
            spawnFrames.push_back(k);
        }
    }
    // Its start runs in frame 1: spawns 1.5 s (48 frames) after it, and after each other.
    EXPECT_EQ(spawnFrames, (std::vector<int>{49, 97, 145}));

    std::vector<Object*> made;
    grunts(rig, &made);
    for (Object* g : made) {
        bool onAPoint = false;
        // A quaternion and its negative are the same turn, so the dot product is compared by its
        // absolute value.
        for (Object* p : s.points)
            onAPoint |= glm::distance(g->position(), p->position()) < 1e-5f &&
                        std::abs(glm::dot(g->rotation(), p->rotation())) > 0.9999f;
        EXPECT_TRUE(onAPoint) << "a copy stands at a spawn point, turned as it is";
    }
}

TEST(EnemyManagerClasse, EverySpawnPointIsDrawnOverManySpawns) {
    ShooterRig rig;
    auto player = rig.player({0, 0, 0});
    Spawner s = spawner(rig, *player.health, 0.25f);
    // One frame for the start, then 8 frames (0.25 s) for each of the 40 spawns.
    rig.frames(1 + 8 * 40, kDt);  // 40 spawns
    std::vector<Object*> made;
    ASSERT_EQ(grunts(rig, &made), 40u);
    std::multiset<size_t> used;
    for (Object* g : made)
        for (size_t i = 0; i < s.points.size(); ++i)
            if (glm::distance(g->position(), s.points[i]->position()) < 1e-5f) used.insert(i);
    for (size_t i = 0; i < s.points.size(); ++i) EXPECT_GE(used.count(i), 5u) << "point " << i;
}

TEST(EnemyManagerClasse, NothingSpawnsWhileThePlayersHealthIsZeroOrLess) {
    for (const int health : {0, -30}) {
        SCOPED_TRACE(health);
        ShooterRig rig;
        auto player = rig.player({0, 0, 0});
        spawner(rig, *player.health, 0.5f);
        // The first spawn is due in frame 17, so the health drops before anything has appeared.
        rig.frames(15, kDt);
        player.health->currentHealth = health;
        rig.frames(16 * 4, kDt);
        EXPECT_EQ(grunts(rig), 0u);
        player.health->currentHealth = 1;
        // The four spawns due in frames 17, 33, 49 and 65 were skipped. These are frames 80 to 95,
        // and only the one due in frame 81 falls among them: missed spawns are not made up.
        rig.frames(16, kDt);
        EXPECT_EQ(grunts(rig), 1u) << "the timer kept running";
    }
}
