#pragma once
// Pictures of the real run scene for the screen tests: the "GamePlay" files
// stepped headless at a fixed frame time, then drawn by the game's own
// renderer and widget overlay on an offscreen GL context (desktop 3.3 core or
// OpenGL ES 3.0), read back and looked at by regions.
#include <epoxy/gl.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/Screenshot.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/prefs/PrefStore.h"
#include "engine/render/RenderQuality.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/Renderer.h"
#include "engine/render/UiOverlay.h"
#include "engine/scene/Assets.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ScreenRect.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiSystem.h"
#include "support/GlTarget.h"

namespace sceneshot {

using testing_support::GlTarget;
using testing_support::Profile;
using testing_support::profileName;

// A screen a picture is taken at, named in test names and file names.
struct Screen {
    Profile profile;
    int width, height;
    engine::RenderQuality quality = engine::RenderQuality::High;
};

inline std::string screenName(const Screen& s, char sep = '-') {
    return std::string(profileName(s.profile)) + sep + std::to_string(s.width) + "x" +
           std::to_string(s.height) +
           (s.quality == engine::RenderQuality::Fast ? std::string(1, sep) + "fast" : "");
}

inline void PrintTo(const Screen& s, std::ostream* os) {
    *os << screenName(s);
}

struct Rgb {
    double r = 0, g = 0, b = 0;
    double luma() const { return 0.299 * r + 0.587 * g + 0.114 * b; }
};

// RGBA8 rows, top to bottom. Regions are ScreenRects: pixels, y up.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;

    Rgb at(int x, int yUp) const {
        const size_t i = (static_cast<size_t>(height - 1 - yUp) * width + x) * 4;
        return {double(rgba[i]), double(rgba[i + 1]), double(rgba[i + 2])};
    }
    // Calls f(x, yUp) for every pixel of the rect that lies on the picture.
    void each(const engine::ScreenRect& r, const std::function<void(int, int)>& f) const {
        const int x0 = std::max(0, int(r.min.x + 0.5f)),
                  x1 = std::min(width, int(r.max().x + 0.5f));
        const int y0 = std::max(0, int(r.min.y + 0.5f)),
                  y1 = std::min(height, int(r.max().y + 0.5f));
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) f(x, y);
    }
    engine::ScreenRect whole() const { return {{0, 0}, {float(width), float(height)}}; }
    Rgb mean(const engine::ScreenRect& r) const {
        Rgb sum;
        long n = 0;
        each(r, [&](int x, int y) {
            const Rgb p = at(x, y);
            sum.r += p.r, sum.g += p.g, sum.b += p.b, ++n;
        });
        if (n) sum.r /= n, sum.g /= n, sum.b /= n;
        return sum;
    }
    // Standard deviation of the brightness: 0 for a flat colour.
    double lumaSpread(const engine::ScreenRect& r) const {
        double s = 0, s2 = 0;
        long n = 0;
        each(r, [&](int x, int y) {
            const double l = at(x, y).luma();
            s += l, s2 += l * l, ++n;
        });
        if (!n) return 0;
        const double m = s / n;
        return std::sqrt(std::max(0.0, s2 / n - m * m));
    }
    // The share of the rect's pixels near a colour (every channel within tol).
    double shareNear(const engine::ScreenRect& r, Rgb c, double tol) const {
        long hit = 0, n = 0;
        each(r, [&](int x, int y) {
            const Rgb p = at(x, y);
            ++n;
            if (std::abs(p.r - c.r) <= tol && std::abs(p.g - c.g) <= tol &&
                std::abs(p.b - c.b) <= tol)
                ++hit;
        });
        return n ? double(hit) / n : 0;
    }
    bool write(const std::string& file) const {
        return engine::writePng(file, rgba, width, height);
    }
};

// How many of the rect's pixels differ between two pictures of one size
// (some channel by more than tol), and how many it has on the picture.
inline long changedCount(const Picture& a, const Picture& b, const engine::ScreenRect& r,
                         long* pixels = nullptr, double tol = 24) {
    long hit = 0, n = 0;
    a.each(r, [&](int x, int y) {
        const Rgb p = a.at(x, y), q = b.at(x, y);
        ++n;
        if (std::abs(p.r - q.r) > tol || std::abs(p.g - q.g) > tol || std::abs(p.b - q.b) > tol)
            ++hit;
    });
    if (pixels) *pixels = n;
    return hit;
}
// The share of the rect's pixels that differ.
inline double changed(const Picture& a, const Picture& b, const engine::ScreenRect& r) {
    long n = 0;
    const long hit = changedCount(a, b, r, &n);
    return n ? double(hit) / n : 0;
}

// The run scene from its real files, stepped by hand, drawn on demand. The
// Fast tier bakes what has kept its place over the frames drawn, so there
// every step is drawn too, as in the game.
class RunScene {
public:
    static constexpr double kDt = 1.0 / 30;

    RunScene(Profile profile, int width, int height, const std::string& scene = "GamePlay",
             engine::RenderQuality quality = engine::RenderQuality::High)
        : assets_(std::string(LR_SOURCE_DIR) + "/assets"), prefs_(engine::makeMemoryPrefStore()) {
        target_ = GlTarget::open(profile, width, height, &why_);
        if (!target_) return;
        engine::RendererOptions options;
        options.quality = quality;
        drawEachStep_ = quality == engine::RenderQuality::Fast;
        renderer_ = engine::Renderer::create(&why_, options);
        if (!renderer_) return;
        renderer_->setOverlay(overlay_.get());
        engine::WorldConfig c;
        c.assets = &assets_;
        c.prefs = prefs_.get();
        c.seed = 7;
        world_ = std::make_unique<engine::World>(c);
        engine::renderWorldOf(*world_);
        world_->loadSceneNow(scene);
    }
    // Empty when it can draw; else why not.
    const std::string& unavailable() const { return why_; }
    engine::World& world() { return *world_; }

    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            world_->input().beginFrame();
            world_->input().setScreenSize(
                engine::Vec2(float(target_->width()), float(target_->height())));
            world_->step(kDt);
            if (drawEachStep_) draw();
        }
    }
    // Steps until `done` holds; false when it does not within `maxFrames`.
    bool stepUntil(const std::function<bool()>& done, int maxFrames) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            step();
        }
        return done();
    }
    // Draws the world as it stands (no step) and reads it back.
    Picture draw() {
        glBindFramebuffer(GL_FRAMEBUFFER, target_->fbo());
        glViewport(0, 0, target_->width(), target_->height());
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        renderer_->render(*world_, target_->width(), target_->height());
        glBindFramebuffer(GL_FRAMEBUFFER, target_->fbo());
        Picture p;
        p.width = target_->width();
        p.height = target_->height();
        std::vector<uint8_t> bottomUp(size_t(p.width) * p.height * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, p.width, p.height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
        p.rgba.resize(bottomUp.size());
        const size_t row = size_t(p.width) * 4;
        for (int y = 0; y < p.height; ++y)
            std::copy_n(&bottomUp[size_t(y) * row], row, &p.rgba[size_t(p.height - 1 - y) * row]);
        return p;
    }

private:
    engine::Assets assets_;
    std::unique_ptr<engine::PrefStore> prefs_;
    std::string why_;
    // Declared so the GPU objects go first, while the context is current.
    std::unique_ptr<GlTarget> target_;
    std::unique_ptr<engine::UiOverlay> overlay_ = std::make_unique<engine::UiOverlay>();
    std::unique_ptr<engine::Renderer> renderer_;
    bool drawEachStep_ = false;
    std::unique_ptr<engine::World> world_;
};

// Hiding the widget changes the picture inside its rect (at least `minShare`
// of it) and next to nothing beyond `reach` pixels around it: it is drawn,
// and where it belongs. `shown` is the picture with the widget as it is now.
inline void expectDrawnInPlace(RunScene& scene, const Picture& shown, engine::Object& widget,
                               float reach, double minShare = 0.04) {
    const engine::ScreenRect rect = engine::widgetRectOf(widget);
    const engine::ScreenRect around{rect.min - engine::Vec2(reach),
                                    rect.size + engine::Vec2(2 * reach)};
    widget.setActive(false);
    const Picture hidden = scene.draw();
    widget.setActive(true);
    EXPECT_GT(changed(shown, hidden, rect), minShare) << widget.name() << ": not drawn in its rect";
    const long outside =
        changedCount(shown, hidden, shown.whole()) - changedCount(shown, hidden, around);
    EXPECT_LT(outside, 0.002 * shown.width * shown.height)
        << widget.name() << ": drawn outside its rect";
}

// Every graphic drawn lies on the screen: nothing is cut off at this size.
inline void expectAllOnScreen(engine::World& world, engine::Vec2 screenSize, const char* state) {
    std::vector<engine::WidgetDraw> draws;
    engine::uiOf(world).drawList(world, draws);
    const engine::ScreenRect screen{{0, 0}, screenSize};
    for (const auto& d : draws)
        EXPECT_TRUE(screen.contains(d.rect.min + engine::Vec2(0.5f)) &&
                    screen.contains(d.rect.max() - engine::Vec2(0.5f)))
            << state << ": " << d.graphic->object().name() << " runs off the screen";
}

// Where pictures are left to be looked at.
inline std::string shotPath(const std::string& name) {
    const std::filesystem::path dir = std::filesystem::path(LR_BINARY_DIR) / "screens";
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

}  // namespace sceneshot
