/*
 * Checks how an image clamps its fill amount and which part of a rectangle a fill leaves to draw.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"

using namespace engine;
using namespace uitest;

TEST(ImageFill, AmountIsClampedToZeroToOne) {
    UiWorld ui;
    Image& img = ui.image("Bar", nullptr, at({0, 0}, {100, 10}));
    EXPECT_EQ(img.fillAmount(), 1);
    // Both ends, 0 and 1, are allowed; beyond them the nearer end is kept, so -0.5 gives 0 and 1.5
    // gives 1.
    const std::pair<float, float> cases[] = {{0.25f, 0.25f}, {-0.5f, 0}, {1.5f, 1}, {0, 0}, {1, 1}};
    for (auto [given, kept] : cases) {
        img.setFillAmount(given);
        EXPECT_EQ(img.fillAmount(), kept) << "given " << given;
    }
}

TEST(ImageFill, LinearFillsShowTheirPartFromTheOrigin) {
    UiWorld ui;
    Image& img = ui.image("Bar", nullptr, at({0, 0}, {100, 10}));
    const ScreenRect r{{10, 20}, {200, 40}};
    struct Case {
        Image::Type type;
        Image::FillMethod method;
        int origin;
        ScreenRect expected;
    };
    // At 0.25 a width of 200 leaves 50 and a height of 40 leaves 10. Origin 1 keeps the far end: x
    // = 10 + 200 - 50 = 160, y = 20 + 40 - 10 = 50. The simple type and the radial method give the
    // whole rectangle.
    const Case cases[] = {
        {Image::Type::Simple, Image::FillMethod::Horizontal, 0, r},
        {Image::Type::Filled, Image::FillMethod::Horizontal, 0, {{10, 20}, {50, 40}}},
        {Image::Type::Filled, Image::FillMethod::Horizontal, 1, {{160, 20}, {50, 40}}},
        {Image::Type::Filled, Image::FillMethod::Vertical, 0, {{10, 20}, {200, 10}}},
        {Image::Type::Filled, Image::FillMethod::Vertical, 1, {{10, 50}, {200, 10}}},
        {Image::Type::Filled, Image::FillMethod::Radial360, 2, r},
    };
    img.setFillAmount(0.25f);
    for (const Case& c : cases) {
        img.type = c.type;
        img.fillMethod = c.method;
        img.fillOrigin = c.origin;
        EXPECT_EQ(img.filledRect(r), c.expected)
            << "method " << static_cast<int>(c.method) << " origin " << c.origin;
    }
}
