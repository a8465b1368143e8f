// Skins: the real runner dressed in the shop's selection, other models in a
// random skin of their list, and skins files refused when they do not fit.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/core/World.h"
#include "engine/prefs/PrefStore.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Assets.h"
#include "game/GameTypes.h"
#include "game/menu/Settingbug.h"
#include "game/run/GameAttribute.h"
#include "support/Run.h"

namespace {

TEST(Settingbug, TheRunnerWearsTheSkinOfTheSavedSelection) {
    // Out of the list (past its end or negative) counts as the first character.
    const int selections[] = {0, 2, 7, 8, 9, -1};
    const char* skinOf[] = {"Default", "Ninja",  "Robot", "Lava",
                            "Ocean",   "Forest", "Candy", "Gold"};
    game::registerGameTypes();
    for (const int selection : selections) {
        engine::World w;
        // The run's state object is created ahead of the runner in each world.
        w.createObject("State").addComponent<game::GameAttribute>();
        w.prefs().setInt("SelectPlayer", selection);
        engine::Object& runner = w.instantiate(w.assets().templ(w, "runner/Runner"));
        // The skin is in place after one frame, so the material is looked at only then.
        w.step(1.0 / 60);
        // There are eight skins, 0 to 7: selection 7 expects Gold, while 8, 9 and -1 expect
        // Default.
        const int expected = selection >= 0 && selection < 8 ? selection : 0;
        const engine::Material& want = w.assets().get<engine::Material>(
            std::string("materials/runner/") + skinOf[expected] + "/Shirt.mat.json");
        // Compares addresses, not colours. This works because the assets hand out the same
        // Material object for the same file.
        EXPECT_EQ(
            &runner.findChild("Hips/Torso")->getComponent<engine::MeshRenderer>()->drawMaterial(),
            &want)
            << "selection " << selection;
    }
}

TEST(Settingbug, AModelNotTaggedPlayerDrawsARandomSkinOfItsOwnList) {
    game::registerGameTypes();
    engine::World w;
    w.createObject("State").addComponent<game::GameAttribute>();
    std::set<const engine::Material*> seen;
    // With two even chances, forty models all in the same skin would come up about twice in 2^40
    // runs, so a size of 2 is a dependable check.
    for (int i = 0; i < 40; ++i) {
        engine::Object& dancer = w.instantiate(w.assets().templ(w, "runner/Runner"));
        // The tag and the list are changed between creating the model and the first step, because
        // the skin is chosen by the end of that step. Left with its own tag, the model would
        // follow the saved selection.
        dancer.setTag("Untagged");
        dancer.getComponent<game::Settingbug>()->materials = {"Lava", "Gold"};
        w.step(1.0 / 60);
        seen.insert(
            &dancer.findChild("Hips/Torso")->getComponent<engine::MeshRenderer>()->drawMaterial());
        // Removed before the next model is made, so the models do not pile up in the world.
        w.destroy(dancer);
    }
    EXPECT_EQ(seen.size(), 2u) << "both skins of its list, and no other";
    EXPECT_TRUE(
        seen.count(&w.assets().get<engine::Material>("materials/runner/Lava/Shirt.mat.json")));
}

// Each file breaks one rule: a role without a material, a material without a role, a missing file,
// a role without parts, or a repeated skin name.
TEST(SkinSet, FilesThatDoNotFitTheirRolesAreRefused) {
    struct Case {
        const char* json;
        const char* path;
        const char* fault;
    } cases[] = {
        {R"({"roles": {"Shirt": ["Torso"]}, "skins": [{"name": "A", "materials": {}}]})",
         "/skins/0/materials", "no material for the role \"Shirt\""},
        {R"({"roles": {"Shirt": ["Torso"]}, "skins": [{"name": "A", "materials": {"Shirt": "m.mat.json", "Hat": "m.mat.json"}}]})",
         "/skins/0/materials/Hat", "no role of that name"},
        {R"({"roles": {"Shirt": ["Torso"]}, "skins": [{"name": "A", "materials": {"Shirt": "gone.mat.json"}}]})",
         "/skins/0/materials/Shirt", "unknown asset \"gone.mat.json\""},
        {R"({"roles": {"Shirt": []}, "skins": [{"name": "A", "materials": {"Shirt": "m.mat.json"}}]})",
         "/roles/Shirt", "a role lists at least one part"},
        {R"({"roles": {"Shirt": ["Torso"]}, "skins": [{"name": "A", "materials": {"Shirt": "m.mat.json"}},
                                                     {"name": "A", "materials": {"Shirt": "m.mat.json"}}]})",
         "/skins/1/name", "a second skin named \"A\""},
    };
    for (const Case& c : cases) {
        testing_support::TempDir dir;
        // A valid material for the cases to point at, so that the fault under test is the only one
        // in the file.
        dir.write("m.mat.json", R"({"color": [1, 0, 0]})");
        dir.write("skins.json", c.json);
        engine::Assets assets(dir.path());
        try {
            assets.get<engine::SkinSet>("skins.json");
            // Reached only if the file was accepted.
            ADD_FAILURE() << c.json;
        } catch (const engine::ContentError& e) {
            EXPECT_EQ(e.file(), "skins.json") << e.what();
            // The path leads to the exact entry, counting from 0, so "/skins/1/name" is the name
            // of the second skin. For a repeated name, the later entry is the one reported.
            EXPECT_EQ(e.path(), c.path) << e.what();
            EXPECT_EQ(e.fault(), c.fault) << e.what();
        }
    }
}

}  // namespace
