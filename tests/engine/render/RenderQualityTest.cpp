// The quality tiers' names, the software rasteriser test that Auto resolves
// by, and the stored choice read back (garbage is logged and drawn as Auto).
#include <gtest/gtest.h>

#include "RenderFixtures.h"
#include "engine/core/Log.h"
#include "engine/prefs/PrefStore.h"
#include "engine/render/RenderQuality.h"

using namespace engine;

TEST(RenderQuality, NamesReadBackAndNothingElseIsATier) {
    for (RenderQuality q : {RenderQuality::Auto, RenderQuality::High, RenderQuality::Fast})
        EXPECT_EQ(qualityFromName(qualityName(q)), q) << qualityName(q);
    // Matching is exact: a change of case or a trailing space is enough to be refused.
    for (const char* bad : {"", "high", "FAST", "Fast ", "Low", "auto"})
        EXPECT_FALSE(qualityFromName(bad)) << '"' << bad << '"';
}

TEST(RenderQuality, AutoIsFastOnASoftwareRasteriserAndHighOnAGpu) {
    // The radeonsi string names LLVM just as the llvmpipe one does, yet belongs to a GPU, so a
    // test for "LLVM" alone would wrongly give Fast there.
    const struct {
        const char* glRenderer;
        bool software;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Software Rasterizer (swrast)", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"NVIDIA GeForce RTX 3060/PCIe/SSE2", false},
        {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6)", false},
        {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isSoftwareRasterizer(c.glRenderer), c.software) << c.glRenderer;
        EXPECT_EQ(resolveQuality(RenderQuality::Auto, c.glRenderer),
                  c.software ? RenderQuality::Fast : RenderQuality::High)
            << c.glRenderer;
        // A tier asked for by name is drawn as asked.
        EXPECT_EQ(resolveQuality(RenderQuality::High, c.glRenderer), RenderQuality::High);
        EXPECT_EQ(resolveQuality(RenderQuality::Fast, c.glRenderer), RenderQuality::Fast);
    }
}

TEST(RenderQuality, TheStoredChoiceIsReadAndGarbageGivesAutoWithOneLine) {
    const struct {
        const char* what;
        // A plain function pointer is enough because the lambdas below capture nothing; each one
        // puts the store into the state its case needs.
        void (*store)(PrefStore&);
        RenderQuality expected;
        const char* logged;  // nullptr: nothing
    } cases[] = {
        {"absent", [](PrefStore&) {}, RenderQuality::Auto, nullptr},
        {"Fast", [](PrefStore& p) { p.setString(kQualityPrefKey, "Fast"); }, RenderQuality::Fast,
         nullptr},
        {"High", [](PrefStore& p) { p.setString(kQualityPrefKey, "High"); }, RenderQuality::High,
         nullptr},
        {"a wrong name", [](PrefStore& p) { p.setString(kQualityPrefKey, "Ultra"); },
         RenderQuality::Auto, "settings.quality holds \"Ultra\", not Auto, High or Fast"},
        {"a number", [](PrefStore& p) { p.setInt(kQualityPrefKey, 2); }, RenderQuality::Auto,
         "settings.quality holds a number, not Auto, High or Fast"},
    };
    // Each case gets a new store and a new log, so neither a value nor a line left by an earlier
    // case can affect the count below. The stored number 2 must give Auto with a line about a
    // number, so it is not taken as a tier's index.
    for (const auto& c : cases) {
        std::unique_ptr<PrefStore> prefs = makeMemoryPrefStore();
        c.store(*prefs);
        Log log;
        // The empty sink keeps the expected complaints out of the test's output, while capture
        // still collects them for the checks.
        log.setSink([](std::string_view) {});
        log.setCapture(true);
        EXPECT_EQ(loadQualitySetting(*prefs, log), c.expected) << c.what;
        if (c.logged) {
            // ASSERT rather than EXPECT, since the next line indexes the first entry. The text is
            // searched for within the line, so the log may put something around it.
            ASSERT_EQ(log.captured().size(), 1u) << c.what;
            EXPECT_NE(log.captured()[0].find(c.logged), std::string::npos) << log.captured()[0];
        } else {
            EXPECT_TRUE(log.captured().empty()) << c.what;
        }
    }
}

TEST(RenderQuality, TheSettingsPanelsChoiceIsStoredAndReachesTheRenderWorld) {
    std::unique_ptr<PrefStore> prefs = makeMemoryPrefStore();
    WorldConfig c;
    // The config takes a raw pointer, so prefs is declared before the world and outlives it.
    c.prefs = prefs.get();
    World world(c);
    EXPECT_EQ(qualitySetting(world), RenderQuality::Auto) << "nothing asked yet";
    // An empty value here is not the same as Auto: it means that no choice has been handed to the
    // render world.
    EXPECT_FALSE(renderWorldOf(world).quality()) << "the renderer keeps its own";
    // This one call must change the setting, the render world and the store, which are checked in
    // turn below.
    setQualitySetting(world, RenderQuality::High);
    EXPECT_EQ(qualitySetting(world), RenderQuality::High);
    EXPECT_EQ(renderWorldOf(world).quality(), RenderQuality::High);
    EXPECT_EQ(prefs->getString(kQualityPrefKey), "High");
    Log quiet;
    // Reads from the store alone, without the world, as a new start would.
    EXPECT_EQ(loadQualitySetting(*prefs, quiet), RenderQuality::High) << "kept for the next start";
}
