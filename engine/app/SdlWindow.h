#pragma once
// The window backend: one SDL2 window with an OpenGL 3.3 core (or ES 3.0) context, driven
// by the app's frame loop. Each frame the loop calls poll() (after
// input.beginFrame()), steps the world, then beginFrame(), draws, and
// present(). Only SdlWindow.cpp sees SDL and GL; this header is safe for any
// engine code.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/input/Input.h"

struct SDL_Window;

namespace engine {

// A window's place on the desktop, in screen coordinates.
struct WindowRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const WindowRect&) const = default;
};

// The largest 9:16 (portrait) size that fits the area, centred in it. An
// area too small for any gives the whole area.
WindowRect largestPortraitIn(const WindowRect& area);

// A remembered window, one line "x y width height"; nullopt with *why set
// when the text is not that, or the size is not positive.
std::optional<WindowRect> parseWindowRect(const std::string& text, std::string* why);
std::string formatWindowRect(const WindowRect& r);

// Where the first window opens: the remembered place when it still fits one
// of the usable areas (a display's, less its panels), else the largest
// portrait size on the first area.
WindowRect firstWindowRect(const std::vector<WindowRect>& usableAreas,
                           const std::optional<WindowRect>& remembered);

struct WindowOptions {
    // Window size in screen coordinates; 0 x 0: the remembered window, or the
    // largest portrait size that fits the display's usable area.
    int width = 0, height = 0;
    // Where the window's size and place are remembered across launches
    // ("" remembers nothing). Read when the size is 0 x 0, written at close.
    std::string geometryFile;
    bool resizable = true;
    bool fullscreen = false;  // desktop fullscreen (no mode change)
    bool vsync = true;
    bool gles = false;  // OpenGL ES 3.0 (the phone profile) instead of 3.3 core
    std::string title = "Lane Runner";
};

// Why a window cannot be opened, or empty when one can be tried: on a Linux
// desktop, no X11 or Wayland display (DISPLAY and WAYLAND_DISPLAY unset or
// empty) and SDL_VIDEODRIVER not set on purpose (e.g. to "offscreen").
std::string noDisplayReason();

// What happened to the window since the last poll, besides input.
// Pause and resume report net transitions; when both are set, the pause came
// first (the app went to the background and back within one frame).
struct WindowEvents {
    bool quit = false;     // window closed, SDL_QUIT or the OS ends the app
    bool paused = false;   // minimised, lost focus or went to the background
    bool resumed = false;  // restored, regained focus or came to the foreground
    bool resized = false;  // the drawable size may have changed
};

// The engine key for an SDL keycode (SDL_Keycode's value), Key::None when the
// game has no use for it.
Key keyFromSdlKeycode(int32_t sdlKeycode);

// A point in window coordinates (y down) as drawable pixels with y up. The
// drawable can be larger than the window on high-DPI screens.
Vec2 windowPointToPixels(float x, float y, int windowWidth, int windowHeight, int drawableWidth,
                         int drawableHeight);

// Spaces frames at least 1/targetFrameRate apart on a monotonic clock. A late
// frame restarts the cadence rather than being caught up with short frames.
class FramePacer {
public:
    // Seconds to wait, at `nowSeconds` (the end of a frame's work), so that
    // this frame lasts a whole period. 0 for targetFrameRate <= 0.
    double waitSeconds(double nowSeconds, int targetFrameRate);
    // The rate to sleep frames out to for a target frame rate (see Time.h),
    // 0 for none: when vsync holds frames to the display (`vsyncPaces`, at
    // `displayHz`) it needs help only for a target below the display's rate;
    // without vsync, 0 means the display's rate (none when it gives none).
    static int sleepRate(int targetFrameRate, bool vsyncPaces, int displayHz);

private:
    double lastEnd_ = 0;  // when the last frame ended, or was due to
    bool started_ = false;
};

class SdlWindow {
public:
    // nullptr with *error set when the options are bad or SDL, the window or
    // the GL 3.3 core (or ES 3.0) context fails. The context is current on return.
    static std::unique_ptr<SdlWindow> open(const WindowOptions& options, std::string* error);
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    // Feeds this frame's SDL events into `input` (the caller has called
    // input.beginFrame()) and sets its screen size to the drawable size.
    // Keys: key repeat is ignored. The primary pointer is the left mouse button
    // or the first finger down, in drawable pixels with y up; the mouse events
    // SDL makes up from touches are ignored, so one touch is one press. Left,
    // right and middle buttons are also Key::MouseLeft/MouseRight/MouseMiddle.
    // F11 and Alt+Return toggle fullscreen and do not reach the game. A game
    // controller's d-pad and left stick arrive as the arrow keys, its start
    // button as Escape, its south button and right trigger as Key::PadSouth /
    // PadRightTrigger; the left stick is also fed as Input's analog stick. Going to
    // the background releases every held key and the pointer, since their
    // releases may never arrive.
    WindowEvents poll(Input& input);

    // Queues the event a focus loss (true) or gain makes, as if the user had
    // switched away or back; the next poll() reports it like a real one.
    void simulateFocus(bool lost);

    // Binds the default framebuffer, sets the viewport to the drawable and
    // clears colour, depth and stencil. Drawing goes between this and present().
    void beginFrame(float r, float g, float b);
    void present();

    // The frame drawn since beginFrame() (call before present()), as RGBA8
    // rows top to bottom.
    std::vector<uint8_t> readPixels(int* width, int* height) const;

    int drawableWidth() const;
    int drawableHeight() const;

    // Desktop fullscreen on or off; a failure is logged and leaves the window as is.
    void setFullscreen(bool on);
    bool fullscreen() const;
    // True when the swap shows the frame on a display (it waits for the frame
    // to be finished on a software rasteriser); false for SDL's offscreen driver.
    bool onDisplay() const { return !offscreen_; }
    // Swap interval 1 or 0; a driver that refuses leaves the frames unpaced by the display.
    void setVsync(bool on);
    // Keeps SDL's video subsystem and the GL driver loaded until the process
    // ends. Mesa's EGL leaks a few KB each time SDL unloads it; a game that is
    // closing gains nothing from the unload, and the leak checker then sees
    // only our own code. Call once a window is open.
    static void keepDriverLoadedUntilExit();
    // Writes the window's last windowed size and place to the geometry file,
    // if there is one; a failure is logged. Called by the destructor too.
    void rememberGeometry();
    // Monotonic real time in seconds since the window was opened.
    double seconds() const;
    // Sleeps so that frames keep to a target frame rate (Time::targetFrameRate:
    // 0 the display's, above 0 that many a second, below 0 unpaced) where vsync
    // does not already hold them to it.
    void pace(int targetFrameRate);
    // The display's refresh rate in Hz, 0 when it does not say.
    int displayHz() const;

private:
    enum class PointerOwner { None, Mouse, Finger };

    SdlWindow() = default;
    void releaseAll(Input& input);
    // A game controller reaches the game as keys: d-pad and left stick as the
    // arrow keys, start as Escape, so the game's key handling serves it as is;
    // the left stick also reaches Input as analog movement axes.
    void controllerButton(Input& input, int button, bool down);
    void controllerAxis(Input& input, int axis, int value);

    // The place of the window while it is not fullscreen, as last seen.
    void noteGeometry();

    SDL_Window* window_ = nullptr;
    std::string geometryFile_;
    std::optional<WindowRect> windowed_;
    void* context_ = nullptr;  // SDL_GLContext
    uint32_t windowId_ = 0;
    bool sdlVideoInit_ = false;
    bool offscreen_ = false;  // SDL's offscreen driver: an EGL pbuffer, no display
    bool gles_ = false;
    bool vsyncPaces_ = false;
    bool paused_ = false;
    PointerOwner pointerOwner_ = PointerOwner::None;
    int64_t touchId_ = 0, fingerId_ = 0;  // the finger that owns the pointer
    uint64_t counterStart_ = 0;
    double counterFrequency_ = 1;
    FramePacer pacer_;
    bool controllersInit_ = false;
    std::vector<void*> controllers_;  // SDL_GameController*
    // The arrow each stick axis holds down now (Key::None: centred).
    Key stickX_ = Key::None, stickY_ = Key::None;
    Vec2 stick_{0};  // the left stick, +y up
};

}  // namespace engine
