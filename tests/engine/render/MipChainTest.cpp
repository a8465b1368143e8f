// The mip levels made on the CPU: the filter's rounding and sizes by hand,
// then byte for byte against the levels the GL driver makes itself.
#include "engine/render/MipChain.h"

#include <epoxy/gl.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "support/GlTarget.h"
#include "support/RequireGl.h"

using namespace engine;

namespace {

// One channel's worth: every texel's four channels hold the same value.
std::vector<uint8_t> grey(const std::vector<int>& values) {
    std::vector<uint8_t> out;
    for (int v : values) out.insert(out.end(), 4, static_cast<uint8_t>(v));
    return out;
}

TEST(MipChain, HalvesEachSideAveragingPairsRoundingUpAcrossFirst) {
    struct Case {
        const char* what;
        int width, height;
        std::vector<int> texels;
        int outWidth, outHeight;
        std::vector<int> expected;
    };
    const Case cases[] = {
        // Across: (0 + 1 + 1) / 2 = 1 and (0 + 0 + 1) / 2 = 0; then (1 + 0 + 1) / 2 = 1,
        // where the plain mean of the four, 0.25, would round to 0.
        {"2 x 2, across then down", 2, 2, {0, 1, 0, 0}, 1, 1, {1}},
        {"2 x 2, the same turned", 2, 2, {0, 0, 0, 1}, 1, 1, {1}},
        {"4 x 2", 4, 2, {10, 20, 200, 100, 30, 40, 0, 255}, 2, 1, {25, 139}},
        {"a column", 1, 4, {0, 9, 100, 101}, 1, 2, {5, 101}},
        {"a row", 4, 1, {255, 254, 3, 4}, 2, 1, {255, 4}},
        // An odd side of 3 samples its middle texel.
        {"3 x 3", 3, 3, {1, 2, 3, 4, 50, 6, 7, 8, 9}, 1, 1, {50}},
        {"6 x 1", 6, 1, {0, 2, 4, 6, 8, 11}, 3, 1, {1, 5, 10}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> out;
        int w = 0, h = 0;
        ASSERT_TRUE(halvePicture(grey(c.texels).data(), c.width, c.height, out, &w, &h)) << c.what;
        EXPECT_EQ(w, c.outWidth) << c.what;
        EXPECT_EQ(h, c.outHeight) << c.what;
        EXPECT_EQ(out, grey(c.expected)) << c.what;
    }
}

TEST(MipChain, RefusesAnOddSideItsFilterWouldWeighByFractions) {
    std::vector<uint8_t> out = {7};
    int w = -1, h = -1;
    EXPECT_FALSE(halvePicture(grey({1, 2, 3, 4, 5}).data(), 5, 1, out, &w, &h));
    EXPECT_EQ(out, std::vector<uint8_t>{7});
    EXPECT_EQ(w, -1);
    EXPECT_EQ(h, -1);
}

// Every level of random pictures, as llvmpipe's glGenerateMipmap makes them
// (read back on desktop GL, which has glGetTexImage).
TEST(MipChain, MakesTheLevelsTheDriverMakes) {
    std::string why;
    auto target = testing_support::GlTarget::open(testing_support::Profile::Core33, 8, 8, &why);
    if (!target) LR_NO_GL(why);
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    if (!renderer || !std::strstr(renderer, "llvmpipe"))
        GTEST_SKIP() << "the levels copied are llvmpipe's; this is " << (renderer ? renderer : "?");
    std::mt19937 random(5);
    const int sizes[][2] = {{64, 32}, {32, 64}, {96, 96}, {1, 16}, {12, 6}};
    for (const auto& size : sizes) {
        int w = size[0], h = size[1];
        std::vector<uint8_t> level(static_cast<size_t>(w) * h * 4);
        for (uint8_t& b : level) b = static_cast<uint8_t>(random() & 255);
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, level.data());
        glGenerateMipmap(GL_TEXTURE_2D);
        for (int n = 1; w > 1 || h > 1; ++n) {
            std::vector<uint8_t> ours;
            ASSERT_TRUE(halvePicture(level.data(), w, h, ours, &w, &h))
                << size[0] << "x" << size[1];
            std::vector<uint8_t> driver(ours.size());
            glGetTexImage(GL_TEXTURE_2D, n, GL_RGBA, GL_UNSIGNED_BYTE, driver.data());
            ASSERT_EQ(ours, driver) << size[0] << "x" << size[1] << ", level " << n;
            level = std::move(ours);
        }
        glDeleteTextures(1, &texture);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
