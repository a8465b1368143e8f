// The window's first size on a real desktop, under a small and a large virtual
// display: the largest 9:16 that fits the screen, then the size and place it
// was closed at on the next launch; --size opens as asked and is not
// remembered; a remembered place that is not one is said in one line and left.
#include <stb/stb_image.h>

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "support/RequireGl.h"
#include "support/Run.h"

namespace {

using testing_support::TempDir;

struct Size {
    int width = 0, height = 0;
};

Size pngSize(const std::string& file) {
    Size s;
    int n = 0;
    if (!stbi_info(file.c_str(), &s.width, &s.height, &n)) return {};
    return s;
}

std::string textOf(const std::string& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Where xvfb-run is, or "" when it is not installed.
std::string xvfbRun() {
    for (const char* p : {"/usr/bin/xvfb-run", "/usr/local/bin/xvfb-run"})
        if (std::ifstream(p)) return p;
    return "";
}

struct Display {
    const char* screen;
    Size first;  // the largest 9:16 that fits
};

class WindowFirstSize : public ::testing::TestWithParam<Display> {
protected:
    testing_support::RunResult launch(std::vector<std::string> extra) {
        std::vector<std::string> args{"-a",
                                      "-s",
                                      std::string("-screen 0 ") + GetParam().screen + "x24",
                                      testing_support::lanerunnerPath(),
                                      "--assets",
                                      std::string(LR_SOURCE_DIR) + "/assets",
                                      "--data-dir",
                                      data.path(),
                                      "--scene",
                                      "Main",
                                      "--frames",
                                      "3",
                                      "--dt",
                                      "0.05",
                                      "--screenshot",
                                      work.file("shot.png")};
        args.insert(args.end(), extra.begin(), extra.end());
        // SDL's X11 driver brings in the D-Bus library, whose own allocations
        // the leak checker of a sanitizer build would report at exit.
        work.write("lsan.supp", "leak:libdbus-1.so\n");
        return testing_support::run(
            xvfbRun(), args,
            {{"SDL_VIDEODRIVER", ""}, {"LSAN_OPTIONS", "suppressions=" + work.file("lsan.supp")}});
    }
    TempDir data, work;
};

TEST_P(WindowFirstSize, FitsTheDisplayThenOpensAsItWasClosedAndSizeStaysAsGiven) {
    if (xvfbRun().empty()) LR_NO_GL("no xvfb-run here");
    const Display d = GetParam();
    const std::string remembered = data.file("window.txt");

    // ---- the first launch: the largest portrait window on this display.
    auto r = launch({});
    if (r.exitCode == 1 && (r.output.find("cannot open a window") != std::string::npos ||
                            r.output.find("no display") != std::string::npos))
        LR_NO_GL("no window under Xvfb: " << r.output);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    Size s = pngSize(work.file("shot.png"));
    EXPECT_EQ(s.width, d.first.width) << d.screen;
    EXPECT_EQ(s.height, d.first.height) << d.screen;
    EXPECT_EQ(s.width * 16, s.height * 9) << "not 9:16";
    std::istringstream saved(textOf(remembered));
    int x = -1, y = -1, w = 0, h = 0;
    ASSERT_TRUE(saved >> x >> y >> w >> h) << textOf(remembered);
    EXPECT_EQ(w, d.first.width);
    EXPECT_EQ(h, d.first.height);
    EXPECT_GE(y, 0) << "the top is off the screen";

    // ---- the next launch opens where the last one was closed.
    { std::ofstream(remembered) << "40 30 300 500\n"; }
    r = launch({});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    s = pngSize(work.file("shot.png"));
    EXPECT_EQ(s.width, 300);
    EXPECT_EQ(s.height, 500);
    EXPECT_EQ(textOf(remembered), "40 30 300 500\n");

    // ---- --size as given, and nothing remembered from it.
    r = launch({"--size", "200x120"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    s = pngSize(work.file("shot.png"));
    EXPECT_EQ(s.width, 200);
    EXPECT_EQ(s.height, 120);
    EXPECT_EQ(textOf(remembered), "40 30 300 500\n");

    // ---- a place bigger than the display, and one that is not a place.
    for (const char* bad : {"0 0 9000 9000\n", "wide and tall\n"}) {
        { std::ofstream(remembered) << bad; }
        r = launch({});
        ASSERT_EQ(r.exitCode, 0) << r.output;
        s = pngSize(work.file("shot.png"));
        EXPECT_EQ(s.width, d.first.width) << bad;
        EXPECT_EQ(s.height, d.first.height) << bad;
    }
    EXPECT_NE(r.output.find("window.txt: not four whole numbers"), std::string::npos) << r.output;
}

INSTANTIATE_TEST_SUITE_P(Displays, WindowFirstSize,
                         ::testing::Values(Display{"1366x768", {432, 768}},
                                           Display{"2560x1440", {810, 1440}}),
                         [](const auto& test) { return std::string(test.param.screen); });

}  // namespace
