// Linked programs kept in a folder between runs: the renderer draws the same
// picture with programs handed back from their files as with programs it
// compiled, and a file that is damaged or not the driver's is compiled again.
#include <epoxy/gl.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RenderFixtures.h"
#include "engine/core/Log.h"
#include "engine/render/GlProgram.h"
#include "engine/render/GlProgramCache.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shaders.h"
#include "support/GlTarget.h"
#include "support/RequireGl.h"

using namespace engine;
using namespace rendertest;
using testing_support::GlTarget;
using testing_support::Profile;

namespace {

// The GL target and every frame share this size, so the read back in drawScene covers the whole
// picture: 96 * 160 * 4 = 61440 bytes.
constexpr int kWidth = 96, kHeight = 160;

// Built anew from the same constants for every draw, so that two pictures can be compared byte for
// byte. The materials are members because the meshes are given their addresses.
struct SmallScene : RenderWorldFixture {
    Material floor = colored(0.55f, 0.78f, 0.42f, 1, "Floor");
    Material red = colored(0.92f, 0.18f, 0.16f, 1, "Red");
    SmallScene() {
        camera({0, 2.5f, -4}, {15, 0, 0});
        sun({45, 60, 0});
        Object& look = world.createObject("Look");
        auto& s = look.addComponent<RenderSettings>();
        s.fogStart = 10;
        s.fogEnd = 60;
        mesh(Primitive::Plane, {0, 0, 20}, &floor, {8, 1, 40});
        mesh(Primitive::Box, {-1, 1, 6}, &red, {1, 2, 1});
        mesh(Primitive::Sphere, {1, 0.6f, 8}, &red);
        // One step of fixed length puts every scene at the same game time before it is drawn.
        world.step(kFrame);
    }
};

// One frame of the scene, drawn by a renderer that keeps its programs in
// `cache` (none: compiled).
std::vector<uint8_t> drawScene(GlProgramCache* cache, RenderQuality quality) {
    RendererOptions options;
    options.programs = cache;
    options.quality = quality;
    std::string error;
    std::unique_ptr<Renderer> renderer = Renderer::create(&error, options);
    EXPECT_NE(renderer, nullptr) << error;
    // EXPECT_NE does not leave the function, and an ASSERT cannot be used in one that returns a
    // value. The empty picture tells the caller that nothing was drawn.
    if (!renderer) return {};
    SmallScene scene;
    renderer->render(scene.world, kWidth, kHeight);
    std::vector<uint8_t> rgba(static_cast<size_t>(kWidth) * kHeight * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // Also catches an error left by the drawing itself, since GL keeps an error until it is asked
    // for.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    return rgba;
}

// The log's lines are kept for the test and not printed.
struct QuietLog {
    QuietLog() {
        appLog().setSink([](std::string_view) {});
        appLog().setCapture(true);
        // Cleared after capture is on, so a test starts with no lines from whatever ran before it.
        appLog().clearCaptured();
    }
    ~QuietLog() {
        appLog().setCapture(false);
        appLog().clearCaptured();
        appLog().setSink({});
    }
};

class GlProgramCacheGl : public ::testing::TestWithParam<Profile> {
protected:
    // The context has to exist before the cache is probed, since whether programs can be kept
    // depends on the driver. A driver without program binaries skips the tests instead of failing
    // them.
    void SetUp() override {
        std::string why;
        target_ = GlTarget::open(GetParam(), kWidth, kHeight, &why);
        if (!target_) LR_NO_GL("cannot make a GL context here: " << why);
        GlProgramCache probe(dir_.path());
        if (!probe.usable()) GTEST_SKIP() << "this driver gives no program binaries";
    }
    // Held as a member so that the context lasts for the whole test body.
    std::unique_ptr<GlTarget> target_;
    testing_support::TempDir dir_;
};

}  // namespace

// Draws three times per tier: without a cache, with an empty folder, then with the filled one.
// Equal pictures alone would not show where the programs came from, so the loaded and stored
// counts are checked beside them.
TEST_P(GlProgramCacheGl, KeptProgramsDrawTheSamePictureAsCompiledOnes) {
    for (RenderQuality quality : {RenderQuality::Fast, RenderQuality::High}) {
        SCOPED_TRACE(qualityName(quality));
        // Each tier gets its own folder. In a shared one the second tier could find files left by
        // the first, and its first run would no longer have loaded() at 0.
        const std::filesystem::path folder =
            std::filesystem::path(dir_.path()) / qualityName(quality);
        const std::vector<uint8_t> compiled = drawScene(nullptr, quality);
        // Two failed draws would both be empty and compare equal, so an empty picture stops the
        // test here.
        ASSERT_FALSE(compiled.empty());

        GlProgramCache first(folder);
        EXPECT_EQ(drawScene(&first, quality), compiled);
        EXPECT_EQ(first.loaded(), 0);
        EXPECT_GE(first.stored(), 2) << "the sky's program and a lit one at least";

        // The next run's renderer takes every program from its file.
        GlProgramCache next(folder);
        EXPECT_EQ(drawScene(&next, quality), compiled);
        EXPECT_EQ(next.loaded(), first.stored());
        EXPECT_EQ(next.stored(), 0);
    }
}

// The folder is filled by a Fast renderer only, then read by both tiers. High goes first, which
// shows that the files it needs do not depend on the tier that wrote them.
TEST_P(GlProgramCacheGl, ARunFillsTheCacheSoTheNextCompilesNothingOnEitherTier) {
    const std::filesystem::path folder = std::filesystem::path(dir_.path()) / "filled";
    {
        GlProgramCache cache(folder);
        RendererOptions options;
        options.programs = &cache;
        options.quality = RenderQuality::Fast;
        std::string error;
        std::unique_ptr<Renderer> renderer = Renderer::create(&error, options);
        ASSERT_NE(renderer, nullptr) << error;
        SmallScene scene;
        // The scene stays the same and has no particles or lines, yet their programs are in the
        // count below: 1 + 12 + 1 + 1 + 1 + 1 = 17. The renderer builds programs beyond those the
        // picture needs, and the repeated frames give it the chance to.
        for (int i = 0; i < 30; ++i) renderer->render(scene.world, kWidth, kHeight);
        // The sky, the twelve lit variants a tier can ask for, the shadow map's,
        // the flattened shadows', the particles' and the lines'.
        EXPECT_EQ(cache.stored(), 17);
    }
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        files += entry.path().extension() == ".glprog";
    EXPECT_EQ(files, 17u);
    for (RenderQuality quality : {RenderQuality::High, RenderQuality::Fast}) {
        SCOPED_TRACE(qualityName(quality));
        GlProgramCache next(folder);
        EXPECT_FALSE(drawScene(&next, quality).empty());
        EXPECT_GE(next.loaded(), 2);
        EXPECT_EQ(next.stored(), 0) << "nothing compiled";
    }
}

// Each case stores the sky's program through one cache, damages the file, builds through a second
// cache and then through a third. The second must load nothing, store one program and log one
// line; the third must load the rewritten file.
TEST_P(GlProgramCacheGl, ADamagedFileIsSaidCompiledAgainAndWrittenAnew) {
    // `what` also names the case's folder, so it must be unique and valid as a file name. `said`
    // is the middle of the expected log line.
    struct Case {
        const char* what;
        void (*damage)(std::vector<char>&);
        const char* said;
    };
    const Case cases[] = {
        {"another kind of file",
         [](std::vector<char>& b) {
             b.assign({'h', 'e', 'l', 'l', 'o'});
         },
         "is not a program file"},
        {"cut short", [](std::vector<char>& b) { b.resize(b.size() - 7); },
         "is cut short or too long"},
        {"longer than it says", [](std::vector<char>& b) { b.push_back(0); },
         "is cut short or too long"},
        {"the binary changed",
         [](std::vector<char>& b) {
             // Sixteen bytes from the middle on are inverted and the length stays as it was, so
             // the size check passes and the driver has to refuse the binary. In a file of 1000
             // bytes these are bytes 500 to 515.
             for (size_t i = b.size() / 2; i < b.size() / 2 + 16; ++i) b[i] = ~b[i];
         },
         "is refused by the driver"},
        {"another binary format",
         [](std::vector<char>& b) { b[8] = static_cast<char>(b[8] ^ 0x5a); },
         "is refused by the driver"},
    };
    const QuietLog quiet;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::filesystem::path folder = std::filesystem::path(dir_.path()) / c.what;
        std::string error;
        GlProgramCache writer(folder);
        const GLuint made = buildGlProgram(!epoxy_is_desktop_gl(), shaders::skyVertex,
                                           shaders::skyFragment, "sky", &error, "", &writer);
        ASSERT_NE(made, 0u) << error;
        glDeleteProgram(made);
        ASSERT_EQ(writer.stored(), 1);
        // The key is made from the same profile flag, defines and sources as the build above. The
        // name "sky" is no part of it and appears only in messages.
        const std::filesystem::path file = writer.fileOf(GlProgramCache::keyOf(
            !epoxy_is_desktop_gl(), "", shaders::skyVertex, shaders::skyFragment));
        ASSERT_TRUE(std::filesystem::exists(file));

        std::vector<char> bytes;
        {
            std::ifstream in(file, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        c.damage(bytes);
        {
            // The inner block closes the stream, so the damaged bytes are written out before the
            // next cache opens the file.
            std::ofstream out(file, std::ios::binary | std::ios::trunc);
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        }

        // Drops the lines of earlier cases and of the writer, so that exactly one line can be
        // expected below.
        appLog().clearCaptured();
        GlProgramCache reader(folder);
        const GLuint again = buildGlProgram(!epoxy_is_desktop_gl(), shaders::skyVertex,
                                            shaders::skyFragment, "sky", &error, "", &reader);
        // A plain EXPECT is enough, as glDeleteProgram ignores 0.
        EXPECT_NE(again, 0u) << error;
        glDeleteProgram(again);
        EXPECT_EQ(reader.loaded(), 0);
        EXPECT_EQ(reader.stored(), 1);
        ASSERT_EQ(appLog().captured().size(), 1u);
        EXPECT_EQ(appLog().captured()[0], "renderer: the sky program's file " + file.string() +
                                              " " + c.said + "; compiled again");
        // A binary format unknown to the driver can raise a GL error; none may be left pending
        // after the program is compiled again.
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

        // Written anew: the next run takes it.
        GlProgramCache next(folder);
        const GLuint kept = buildGlProgram(!epoxy_is_desktop_gl(), shaders::skyVertex,
                                           shaders::skyFragment, "sky", &error, "", &next);
        EXPECT_NE(kept, 0u);
        glDeleteProgram(kept);
        EXPECT_EQ(next.loaded(), 1);
    }
}

TEST_P(GlProgramCacheGl, AFolderThatCannotBeWrittenIsSaidOnceAndProgramsAreCompiled) {
    const QuietLog quiet;
    // A file where the folder should be.
    const std::filesystem::path blocked = std::filesystem::path(dir_.path()) / "blocked";
    // The temporary stream closes at the end of the statement, leaving a regular file, and no
    // folder can be created beneath that.
    std::ofstream(blocked) << "not a folder";
    GlProgramCache cache(blocked / "programs");
    std::string error;
    // The defines are part of the key, so these are two different programs, and the second build
    // also has something to store. Still only one line may be logged.
    for (const char* defines : {"", "#define LR_UNUSED_HERE\n"}) {
        const GLuint p = buildGlProgram(!epoxy_is_desktop_gl(), shaders::skyVertex,
                                        shaders::skyFragment, "sky", &error, defines, &cache);
        EXPECT_NE(p, 0u) << error;
        glDeleteProgram(p);
    }
    EXPECT_EQ(cache.stored(), 0);
    ASSERT_EQ(appLog().captured().size(), 1u);
    // rfind with position 0 matches only at the start of the line, so whatever follows the path is
    // left open.
    EXPECT_EQ(
        appLog().captured()[0].rfind(
            "renderer: programs are not kept: cannot write " + (blocked / "programs").string(), 0),
        0u)
        << appLog().captured()[0];
}

// Runs every test once on desktop GL and once on GL ES; the tests pass the matching flag to
// buildGlProgram by asking epoxy which one is current.
INSTANTIATE_TEST_SUITE_P(Profiles, GlProgramCacheGl,
                         ::testing::Values(Profile::Core33, Profile::Es30),
                         [](const ::testing::TestParamInfo<Profile>& p) {
                             return testing_support::profileName(p.param);
                         });
