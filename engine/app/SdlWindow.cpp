/*
 * Runs one SDL2 window with an OpenGL context and turns SDL's event queue into calls on Input.
 * open() builds up in order (video, GL attributes, window, context, version check), and the
 * destructor takes down whatever was reached. poll() carries state from frame to frame, such as
 * who owns the pointer, which arrows the stick holds and whether the app is paused, so a release
 * can be matched with its press. Window placement, coordinate scaling and frame timing are worked
 * out in functions that make no SDL calls; pace() combines the last of these with the display's
 * rate and the vsync state.
 */
#include "engine/app/SdlWindow.h"

// epoxy must come before any header that declares GL itself.
#include <epoxy/gl.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/core/Log.h"

namespace engine {

namespace {

// An empty value counts as unset, so DISPLAY="" does not pass for a display.
bool envSet(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

// SDL's error text is empty when no error was recorded; the fallback keeps messages from ending in
// nothing.
std::string sdlError() {
    const char* e = SDL_GetError();
    return e && *e ? e : "unknown error";
}

constexpr int kVideoInitAttempts = 5;

// Window sizes are in screen coordinates, drawable sizes in pixels. The two differ on high-DPI
// displays, so pointer conversion needs both.
struct Sizes {
    int windowW = 0, windowH = 0, drawableW = 0, drawableH = 0;
};

Sizes sizesOf(SDL_Window* w) {
    Sizes s;
    SDL_GetWindowSize(w, &s.windowW, &s.windowH);
    SDL_GL_GetDrawableSize(w, &s.drawableW, &s.drawableH);
    return s;
}

Vec2 mousePixels(const Sizes& s, int x, int y) {
    return windowPointToPixels(static_cast<float>(x), static_cast<float>(y), s.windowW, s.windowH,
                               s.drawableW, s.drawableH);
}

// Finger coordinates are normalised to the window, y down.
Vec2 fingerPixels(const Sizes& s, float x, float y) {
    // The range is 0 to 1, so the drawable size alone scales it. On a 1080x1920 drawable, (0.5,
    // 0.25) becomes (540, 1440).
    return {x * static_cast<float>(s.drawableW), (1.0f - y) * static_cast<float>(s.drawableH)};
}

// One id for a finger across touch devices.
int64_t touchKey(SDL_TouchID touch, SDL_FingerID finger) {
    // Multiplying by an odd constant keeps different touch ids different, so finger 0 on two
    // devices gets two keys. The arithmetic is unsigned because the product may wrap.
    return int64_t(uint64_t(touch) * 0x9E3779B97F4A7C15ull ^ uint64_t(finger));
}

}  // namespace

std::string noDisplayReason() {
#if defined(__linux__) && !defined(__ANDROID__)
    // One of the three is enough. This only looks at the environment; whether the display answers
    // is found out by SDL_InitSubSystem in open().
    if (envSet("SDL_VIDEODRIVER") || envSet("DISPLAY") || envSet("WAYLAND_DISPLAY")) return {};
    return "no display to open a window on: DISPLAY and WAYLAND_DISPLAY are not set (run it in a "
           "desktop session, under xvfb-run, or with SDL_VIDEODRIVER=offscreen)";
#else
    return {};
#endif
}

// The three range mappings add an offset to the first Key of a run, so Key must list A to Z, Num0
// to Num9 and F1 to F12 consecutively and in that order. SDLK_c, two past SDLK_a, gives Key::A +
// 2.
Key keyFromSdlKeycode(int32_t sdlKeycode) {
    if (sdlKeycode >= SDLK_a && sdlKeycode <= SDLK_z)
        return static_cast<Key>(static_cast<int>(Key::A) + (sdlKeycode - SDLK_a));
    if (sdlKeycode >= SDLK_0 && sdlKeycode <= SDLK_9)
        return static_cast<Key>(static_cast<int>(Key::Num0) + (sdlKeycode - SDLK_0));
    // SDL's F-key codes are consecutive from F1 to F12.
    if (sdlKeycode >= SDLK_F1 && sdlKeycode <= SDLK_F12)
        return static_cast<Key>(static_cast<int>(Key::F1) + (sdlKeycode - SDLK_F1));
    switch (sdlKeycode) {
        case SDLK_LEFT:
            return Key::Left;
        case SDLK_RIGHT:
            return Key::Right;
        case SDLK_UP:
            return Key::Up;
        case SDLK_DOWN:
            return Key::Down;
        case SDLK_ESCAPE:
            return Key::Escape;
        case SDLK_AC_BACK:
            return Key::Escape;  // a phone's back button cancels like Escape
        case SDLK_SPACE:
            return Key::Space;
        case SDLK_RETURN:
            return Key::Return;
        case SDLK_KP_ENTER:
            return Key::Return;
        case SDLK_BACKSPACE:
            return Key::Backspace;
        case SDLK_TAB:
            return Key::Tab;
        case SDLK_LSHIFT:
            return Key::LeftShift;
        case SDLK_RSHIFT:
            return Key::RightShift;
        case SDLK_LCTRL:
            return Key::LeftCtrl;
        case SDLK_RCTRL:
            return Key::RightCtrl;
        // poll() hands Key::None on to Input for these keys as well.
        default:
            return Key::None;
    }
}

Vec2 windowPointToPixels(float x, float y, int windowWidth, int windowHeight, int drawableWidth,
                         int drawableHeight) {
    // A window size of zero gives scale 1 instead of a division by zero.
    const float sx = windowWidth > 0 ? static_cast<float>(drawableWidth) / windowWidth : 1.0f;
    const float sy = windowHeight > 0 ? static_cast<float>(drawableHeight) / windowHeight : 1.0f;
    // For a 540x960 window with a 1080x1920 drawable both scales are 2, so (100, 200) becomes
    // (200, 1920 - 400) = (200, 1520).
    return {x * sx, static_cast<float>(drawableHeight) - y * sy};
}

// Keeps a schedule of due ends in lastEnd_. At 50 frames a second the period is 0.02: a first call
// at 1.000 returns 0, a call at 1.012 is due at 1.020 and waits 0.008, and one at 1.030 is due at
// 1.040 and waits 0.010. A call at 1.075 is past 1.060, so it returns 0 and the schedule restarts
// from 1.075.
double FramePacer::waitSeconds(double nowSeconds, int targetFrameRate) {
    if (targetFrameRate <= 0) {
        // The next frame with a rate then starts a new schedule rather than measuring from an end
        // noted before pacing stopped.
        started_ = false;
        return 0;
    }
    const double period = 1.0 / targetFrameRate;
    if (!started_ || nowSeconds >= lastEnd_ + period) {
        started_ = true;
        lastEnd_ = nowSeconds;
        return 0;
    }
    // The next end is due a period after the last due end, not after the
    // wake-up, so a sleep that overshoots does not stretch the cadence.
    lastEnd_ += period;
    return lastEnd_ - nowSeconds;
}

int FramePacer::sleepRate(int targetFrameRate, bool vsyncPaces, int displayHz) {
    if (targetFrameRate < 0) return 0;
    // On a 60 Hz display a target of 30 returns 30, while 0, 60 and 120 return 0 because the swap
    // already spaces the frames.
    if (vsyncPaces) return targetFrameRate > 0 && targetFrameRate < displayHz ? targetFrameRate : 0;
    // A display that gives no rate (offscreen, a virtual one) has nothing to pace to.
    return targetFrameRate > 0 ? targetFrameRate : displayHz;
}

// The smaller quotient decides, and division rounds down, so the result cannot outgrow the area.
// For 1920x1040 at (0, 0) the quotients are 213 and 65, giving 585x1040 at x = 667, y = 0.
WindowRect largestPortraitIn(const WindowRect& area) {
    // Whole multiples of 9 x 16 keep the shape exact.
    const int unit = std::min(area.width / 9, area.height / 16);
    // Less than 9 wide or 16 high: not even one unit fits.
    if (unit < 1) return area;
    const int w = unit * 9, h = unit * 16;
    return {area.x + (area.width - w) / 2, area.y + (area.height - h) / 2, w, h};
}

std::optional<WindowRect> parseWindowRect(const std::string& text, std::string* why) {
    std::istringstream in(text);
    WindowRect r;
    std::string rest;
    // The extra read must fail: it succeeds only if something other than whitespace follows the
    // fourth number. The newline from formatWindowRect() therefore passes, while "1 2 3 4 5" and
    // "10 20 30 40.5" are refused.
    if (!(in >> r.x >> r.y >> r.width >> r.height) || (in >> rest)) {
        if (why) *why = "not four whole numbers \"x y width height\"";
        return std::nullopt;
    }
    // Only the size is limited. The position may be negative, as it is on a display left of or
    // above the primary one.
    if (r.width < 1 || r.height < 1 || r.width > 16384 || r.height > 16384) {
        if (why)
            *why = "the size " + std::to_string(r.width) + "x" + std::to_string(r.height) +
                   " is not a window's";
        return std::nullopt;
    }
    return r;
}

// Field order and separators must match what parseWindowRect() reads, since this line is read back
// at the next launch.
std::string formatWindowRect(const WindowRect& r) {
    return std::to_string(r.x) + " " + std::to_string(r.y) + " " + std::to_string(r.width) + " " +
           std::to_string(r.height) + "\n";
}

// The remembered rectangle must lie wholly inside one area; one that straddles two displays is
// dropped. In a 1920 wide area at x = 0, a window at x = 1500 and 585 wide ends at 2085 and does
// not fit.
WindowRect firstWindowRect(const std::vector<WindowRect>& areas,
                           const std::optional<WindowRect>& remembered) {
    if (remembered)
        for (const WindowRect& a : areas)
            if (remembered->x >= a.x && remembered->y >= a.y &&
                remembered->x + remembered->width <= a.x + a.width &&
                remembered->y + remembered->height <= a.y + a.height)
                return *remembered;
    // With no area to measure, a fixed 9:16 size is used.
    if (areas.empty()) return {0, 0, 540, 960};
    return largestPortraitIn(areas.front());
}

namespace {

// A display whose query fails or that reports an empty area is left out, so the list can be empty
// and callers must check before using front(). A negative display count, SDL's error value, skips
// the loop.
std::vector<WindowRect> usableAreas() {
    std::vector<WindowRect> out;
    const int n = SDL_GetNumVideoDisplays();
    for (int i = 0; i < n; ++i) {
        SDL_Rect r;
        if (SDL_GetDisplayUsableBounds(i, &r) == 0 && r.w > 0 && r.h > 0)
            out.push_back({r.x, r.y, r.w, r.h});
    }
    return out;
}

// A missing file is normal and stays silent; a file with unusable text is logged. Both return
// nullopt, and open() then works out a size itself.
std::optional<WindowRect> readRemembered(const std::string& file) {
    std::ifstream in(file);
    if (!in) return std::nullopt;  // nothing remembered yet
    std::stringstream text;
    text << in.rdbuf();
    std::string why;
    std::optional<WindowRect> r = parseWindowRect(text.str(), &why);
    if (!r) appLog().write(file + ": " + why + "; opening at the display's size");
    return r;
}

}  // namespace

std::unique_ptr<SdlWindow> SdlWindow::open(const WindowOptions& options, std::string* error) {
    // The message is built before open() returns and destroys the half-built window, so sdlError()
    // is read before the teardown's SDL calls could replace it. A null error pointer just drops
    // the text.
    auto fail = [error](std::string why) -> std::unique_ptr<SdlWindow> {
        if (error) *error = std::move(why);
        return nullptr;
    };
    // Only 0 x 0 asks for a chosen size. A single zero, such as 0 x 600, is refused below.
    const bool chooseSize = options.width == 0 && options.height == 0;
    if (!chooseSize && (options.width <= 0 || options.height <= 0))
        return fail("the window size must be positive, not " + std::to_string(options.width) + "x" +
                    std::to_string(options.height));

    // The destructor undoes whatever part of the set-up succeeded.
    std::unique_ptr<SdlWindow> w(new SdlWindow());
    // A busy X server refuses a connection now and then (EAGAIN, seen under
    // Xvfb when windows are opened one after another); a short retry gets in.
    int attempt = 1;
    while (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        // The count is compared before it is raised: failures 1 to 4 each wait 20 ms and the fifth
        // gives up, after about 80 ms of waiting.
        if (attempt++ == kVideoInitAttempts) return fail("SDL video: " + sdlError());
        SDL_Delay(20);
    }
    // Set only after success, because the destructor quits just the subsystems whose flags are
    // set. SDL counts these calls, so each init needs one quit.
    w->sdlVideoInit_ = true;
    // Controllers are optional: without the subsystem the game still plays.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) w->controllersInit_ = true;
    // SDL knows its driver only once video is up. The result decides whether setVsync() and
    // displayHz() may count on a real display.
    const char* driver = SDL_GetCurrentVideoDriver();
    w->offscreen_ = driver && std::strcmp(driver, "offscreen") == 0;

    // GL attributes are global to SDL and are read when the window and context are created, so
    // they are set first. Without the reset, an earlier desktop window's forward-compatible flag
    // would carry over into an ES request.
    SDL_GL_ResetAttributes();
    w->gles_ = options.gles;
    if (options.gles) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    } else {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);  // macOS
    }
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    // Depth and stencil are part of the default framebuffer, and beginFrame() clears both.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);

    // High-DPI permission is what lets the drawable have more pixels than the window has screen
    // units.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
    int width = options.width, height = options.height;
    std::optional<WindowRect> remembered;
    const std::vector<WindowRect> areas = chooseSize ? usableAreas() : std::vector<WindowRect>{};
    if (chooseSize) {
        if (!options.geometryFile.empty()) remembered = readRemembered(options.geometryFile);
        const WindowRect r = firstWindowRect(areas, remembered);
        // From here on, remembered is set only if its rectangle was really chosen. The frame
        // fitting below relies on that to leave a remembered place alone.
        if (!remembered || !(r == *remembered)) remembered.reset();
        x = r.x, y = r.y, width = r.width, height = r.height;
        // With an explicit size this stays empty, so such a run neither reads nor overwrites the
        // remembered place.
        w->geometryFile_ = options.geometryFile;
    }
    w->window_ = SDL_CreateWindow(options.title.c_str(), x, y, width, height, flags);
    if (!w->window_) return fail("cannot create the window: " + sdlError());
    // poll() uses the id to drop events meant for other windows.
    w->windowId_ = SDL_GetWindowID(w->window_);
    // The title bar and frame come on top of the size: a window that would
    // then reach past the usable area is made smaller to fit, frame and all.
    int top = 0, left = 0, bottom = 0, right = 0;
    // Border sizes can be asked only once the window exists, hence the second sizing. An
    // unremembered size came from areas.front(), so the same area is used again.
    if (chooseSize && !remembered && !areas.empty() &&
        SDL_GetWindowBordersSize(w->window_, &top, &left, &bottom, &right) == 0 &&
        top + bottom > 0) {
        const WindowRect& a = areas.front();
        // With a 1920x1040 area and a 30 high title bar as the only border, 1920x1010 is left. The
        // unit is 63, so the window becomes 567x1008 at (676, 31).
        const WindowRect inner = largestPortraitIn(
            {a.x + left, a.y + top, a.width - left - right, a.height - top - bottom});
        SDL_SetWindowSize(w->window_, inner.width, inner.height);
        SDL_SetWindowPosition(w->window_, inner.x, inner.y);
    }
    // Records the starting place, so a window that is never moved can still be remembered. One
    // opened fullscreen has no windowed place yet.
    if (!options.fullscreen) w->noteGeometry();

    w->context_ = SDL_GL_CreateContext(w->window_);
    const char* profile = options.gles ? "OpenGL ES 3.0" : "OpenGL 3.3";
    if (!w->context_) return fail(std::string("no ") + profile + " context: " + sdlError());
    // Equal values mean a mismatch: desktop GL when ES was asked for, or ES when desktop GL was.
    // Both epoxy queries need the current context that SDL_GL_CreateContext has just made.
    if (epoxy_is_desktop_gl() == options.gles)
        return fail(std::string("asked for ") + profile + ", the driver gives another kind");
    // epoxy gives the version as 10 x major + minor, so 3.3 is 33, and a driver answering 21 is
    // reported as 2.1.
    if (const int version = epoxy_gl_version(); version < (options.gles ? 30 : 33))
        return fail(std::string(profile) + " is needed, the driver gives " +
                    std::to_string(version / 10) + "." + std::to_string(version % 10));

    // The swap interval belongs to the current context, so it cannot be set any earlier.
    w->setVsync(options.vsync);
    w->counterStart_ = SDL_GetPerformanceCounter();
    w->counterFrequency_ = static_cast<double>(SDL_GetPerformanceFrequency());
    return w;
}

// Fullscreen, minimised and maximised states are passed over, so windowed_ keeps the last ordinary
// rectangle and the next launch does not open at a screen-filling size.
void SdlWindow::noteGeometry() {
    if (!window_ || fullscreen()) return;
    if (SDL_GetWindowFlags(window_) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED)) return;
    WindowRect r;
    SDL_GetWindowPosition(window_, &r.x, &r.y);
    SDL_GetWindowSize(window_, &r.width, &r.height);
    windowed_ = r;
}

// Uses the stored rectangle and not the window itself. windowed_ is empty if the window was never
// seen in an ordinary state, or if open() failed before creating it, and then the file is left
// alone.
void SdlWindow::rememberGeometry() {
    if (geometryFile_.empty() || !windowed_) return;
    std::ofstream out(geometryFile_, std::ios::trunc);
    // A file that could not be opened makes this write fail too, so one check covers both cases.
    if (!(out << formatWindowRect(*windowed_)))
        appLog().write("cannot remember the window's place in " + geometryFile_);
}

// Tears down in reverse order of creation: controllers before their subsystem, the context before
// its window, the window before video. Handles and flags start null or false, so this also serves
// an open() that failed half way.
SdlWindow::~SdlWindow() {
    rememberGeometry();
    for (void* c : controllers_) SDL_GameControllerClose(static_cast<SDL_GameController*>(c));
    if (controllersInit_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    if (sdlVideoInit_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Clears the record of what is held along with Input's state. If stickX_ kept Key::Right, a stick
// still pushed after the pause would look unchanged to controllerAxis() and the arrow would not go
// down again. With no pointer owner, a late mouse release does not reach pointerUp().
void SdlWindow::releaseAll(Input& input) {
    for (size_t k = 1; k < static_cast<size_t>(Key::Count); ++k) input.keyUp(static_cast<Key>(k));
    input.pointerUp();
    input.releaseTouches();
    pointerOwner_ = PointerOwner::None;
    stickX_ = stickY_ = Key::None;
    stick_ = Vec2(0);
    input.setLeftStick(stick_);
}

WindowEvents SdlWindow::poll(Input& input) {
    WindowEvents ev;
    const bool wasPaused = paused_;
    bool pauseChanged = false;
    // One switch away can bring several events, such as minimised and focus lost. Only a real
    // change counts, so releaseAll() runs once per pause.
    auto setPaused = [&](bool on) {
        if (paused_ == on) return;
        paused_ = on;
        pauseChanged = true;
        if (on) releaseAll(input);
    };
    // Refreshed on a size change inside the loop, so pointer events queued after a resize are
    // converted with the new scale.
    Sizes sizes = sizesOf(window_);

    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            // ---- the app and the window
            case SDL_QUIT:
            case SDL_APP_TERMINATING:
                // Quitting is only reported; the rest of the queue is still handled and the window
                // stays open until its owner destroys it.
                ev.quit = true;
                break;
            case SDL_APP_WILLENTERBACKGROUND:
                setPaused(true);
                break;
            case SDL_APP_DIDENTERFOREGROUND:
                setPaused(false);
                break;
            case SDL_WINDOWEVENT:
                if (e.window.windowID != windowId_) break;
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_CLOSE:
                        ev.quit = true;
                        break;
                    case SDL_WINDOWEVENT_MINIMIZED:
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        setPaused(true);
                        break;
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        setPaused(false);
                        break;
                    // SDL sends this for the user's resizes and for those made by the program, so
                    // a fullscreen switch is reported here too.
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                        ev.resized = true;
                        sizes = sizesOf(window_);
                        noteGeometry();
                        break;
                    case SDL_WINDOWEVENT_MOVED:
                        noteGeometry();
                        break;
                    default:
                        break;
                }
                break;

            // ---- keys
            case SDL_KEYDOWN: {
                // This comes before the fullscreen test, so holding F11 toggles once instead of
                // flickering.
                if (e.key.repeat) break;
                const SDL_Keycode sym = e.key.keysym.sym;
                if (sym == SDLK_F11 || (sym == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT))) {
                    setFullscreen(!fullscreen());
                    break;
                }
                input.keyDown(keyFromSdlKeycode(sym));
                break;
            }
            case SDL_KEYUP:
                input.keyUp(keyFromSdlKeycode(e.key.keysym.sym));
                break;
            // ---- game controllers
            case SDL_CONTROLLERDEVICEADDED:
                // For an added device, which is a device index, and that is what the open call
                // takes. SDL also sends this event for controllers already connected at start-up,
                // so no separate scan is needed.
                if (SDL_IsGameController(e.cdevice.which))
                    if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which))
                        controllers_.push_back(c);
                break;
            // Here which is an instance id, not an index, so each open controller is asked for its
            // own. The loop stops after the erase, since the remaining indices have shifted.
            case SDL_CONTROLLERDEVICEREMOVED:
                for (size_t i = 0; i < controllers_.size(); ++i) {
                    auto* c = static_cast<SDL_GameController*>(controllers_[i]);
                    if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)) ==
                        e.cdevice.which) {
                        SDL_GameControllerClose(c);
                        controllers_.erase(controllers_.begin() + static_cast<ptrdiff_t>(i));
                        break;
                    }
                }
                break;
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP:
                controllerButton(input, e.cbutton.button, e.type == SDL_CONTROLLERBUTTONDOWN);
                break;
            case SDL_CONTROLLERAXISMOTION:
                controllerAxis(input, e.caxis.axis, e.caxis.value);
                break;

            // ---- mouse; the events SDL makes up from touches are ignored, the
            // finger events below carry them
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.which == SDL_TOUCH_MOUSEID) break;
                if (e.button.button == SDL_BUTTON_LEFT) {
                    input.keyDown(Key::MouseLeft);
                    // The button always counts as a key, but it becomes the pointer only when
                    // nothing else owns it. A click during a touch gives Key::MouseLeft and no
                    // pointerDown().
                    if (pointerOwner_ == PointerOwner::None) {
                        pointerOwner_ = PointerOwner::Mouse;
                        input.pointerDown(mousePixels(sizes, e.button.x, e.button.y));
                    }
                } else if (e.button.button == SDL_BUTTON_RIGHT) {
                    input.keyDown(Key::MouseRight);
                } else if (e.button.button == SDL_BUTTON_MIDDLE) {
                    input.keyDown(Key::MouseMiddle);
                }
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.which == SDL_TOUCH_MOUSEID) break;
                if (e.button.button == SDL_BUTTON_LEFT) {
                    input.keyUp(Key::MouseLeft);
                    if (pointerOwner_ == PointerOwner::Mouse) {
                        // Moves first, so the release happens where the button came up and not at
                        // the last motion event.
                        input.pointerMove(mousePixels(sizes, e.button.x, e.button.y));
                        input.pointerUp();
                        pointerOwner_ = PointerOwner::None;
                    }
                } else if (e.button.button == SDL_BUTTON_RIGHT) {
                    input.keyUp(Key::MouseRight);
                } else if (e.button.button == SDL_BUTTON_MIDDLE) {
                    input.keyUp(Key::MouseMiddle);
                }
                break;
            case SDL_MOUSEMOTION:
                // A hovering mouse moves the pointer too, unless a finger holds it.
                if (e.motion.which == SDL_TOUCH_MOUSEID || pointerOwner_ == PointerOwner::Finger)
                    break;
                input.pointerMove(mousePixels(sizes, e.motion.x, e.motion.y));
                break;

            // ---- touch: the first finger down is the pointer until it lifts;
            // the others, down meanwhile, are extra touches for the widgets
            case SDL_FINGERDOWN:
                // These are touches SDL makes up from the mouse, the reverse of SDL_TOUCH_MOUSEID.
                // Handling them would turn one click into two presses.
                if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
                // The owner may also be the mouse: while its left button is held, even the first
                // finger is an extra touch.
                if (pointerOwner_ != PointerOwner::None) {
                    input.touchDown(touchKey(e.tfinger.touchId, e.tfinger.fingerId),
                                    fingerPixels(sizes, e.tfinger.x, e.tfinger.y));
                    break;
                }
                pointerOwner_ = PointerOwner::Finger;
                touchId_ = e.tfinger.touchId;
                fingerId_ = e.tfinger.fingerId;
                input.pointerDown(fingerPixels(sizes, e.tfinger.x, e.tfinger.y));
                break;
            case SDL_FINGERMOTION:
            case SDL_FINGERUP:
                if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
                // A finger is known by device and finger id together. A finger still down after a
                // pause has lost the pointer, so its later events take this path as well.
                if (pointerOwner_ != PointerOwner::Finger || e.tfinger.touchId != touchId_ ||
                    e.tfinger.fingerId != fingerId_) {
                    const int64_t key = touchKey(e.tfinger.touchId, e.tfinger.fingerId);
                    input.touchMove(key, fingerPixels(sizes, e.tfinger.x, e.tfinger.y));
                    if (e.type == SDL_FINGERUP) input.touchUp(key);
                    break;
                }
                input.pointerMove(fingerPixels(sizes, e.tfinger.x, e.tfinger.y));
                if (e.type == SDL_FINGERUP) {
                    input.pointerUp();
                    pointerOwner_ = PointerOwner::None;
                }
                break;
            default:
                break;
        }
    }

    // Compares the state before the loop with the state after it. Running to paused sets only
    // paused; running, paused, running sets both; paused to running sets only resumed. Paused,
    // running, paused sets neither, since nothing changed on balance.
    ev.paused = !wasPaused && pauseChanged;
    ev.resumed = !paused_ && pauseChanged;
    input.setScreenSize(
        Vec2(static_cast<float>(sizes.drawableW), static_cast<float>(sizes.drawableH)));
    return ev;
}

// Buttons without a mapping return early, so they cause no call on Input.
void SdlWindow::controllerButton(Input& input, int button, bool down) {
    Key key = Key::None;
    switch (button) {
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            key = Key::Left;
            break;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            key = Key::Right;
            break;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            key = Key::Up;
            break;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            key = Key::Down;
            break;
        case SDL_CONTROLLER_BUTTON_START:
            key = Key::Escape;
            break;
        case SDL_CONTROLLER_BUTTON_A:
            key = Key::PadSouth;
            break;
        default:
            return;
    }
    if (down)
        input.keyDown(key);
    else
        input.keyUp(key);
}

void SdlWindow::controllerAxis(Input& input, int axis, int value) {
    // Pressed past half way, released near the centre: no chatter in between.
    constexpr int kPress = 16000, kRelease = 8000;
    // The trigger keeps no held state here. A pull through 15000, 16500, 12000 and 7000 presses at
    // 16500, does nothing at 12000 and releases at 7000.
    if (axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT) {
        if (value >= kPress) input.keyDown(Key::PadRightTrigger);
        if (value < kRelease) input.keyUp(Key::PadRightTrigger);
        return;
    }
    // There is no return at the end of this block: the same motion goes on to drive the arrow keys
    // below.
    if (axis == SDL_CONTROLLER_AXIS_LEFTX || axis == SDL_CONTROLLER_AXIS_LEFTY) {
        // The analog stick for the movement axes; a resting stick's drift reads 0.
        constexpr float kDeadZone = 0.15f;
        // The lowest raw value, -32768, divides to slightly under -1, hence the clamp. A raw 4000
        // is about 0.12 and reads 0, while 8192 passes as 0.25; values beyond the dead zone are
        // not rescaled. Y is negated because SDL's axis grows downward and stick_ has +y up.
        float v = std::clamp(static_cast<float>(value) / 32767.0f, -1.0f, 1.0f);
        v = std::abs(v) < kDeadZone ? 0.0f : v;
        (axis == SDL_CONTROLLER_AXIS_LEFTX ? stick_.x : stick_.y) =
            axis == SDL_CONTROLLER_AXIS_LEFTX ? v : -v;
        input.setLeftStick(stick_);
    }
    Key* held;
    Key negative, positive;
    if (axis == SDL_CONTROLLER_AXIS_LEFTX) {
        held = &stickX_;
        negative = Key::Left;
        positive = Key::Right;
    } else if (axis == SDL_CONTROLLER_AXIS_LEFTY) {
        held = &stickY_;
        negative = Key::Up;  // SDL's y axis grows downward
        positive = Key::Down;
    } else {
        return;
    }
    // Starting from the arrow already held makes values between the two thresholds change nothing.
    // With Right held, 12000 keeps it and 7000 lets it go.
    Key want = *held;
    if (value <= -kPress)
        want = negative;
    else if (value >= kPress)
        want = positive;
    else if (value > -kRelease && value < kRelease)
        want = Key::None;
    if (want == *held) return;
    // The old arrow goes up before the new one goes down, so a jump from 20000 to -20000 does not
    // leave the stick holding Right and Left together.
    if (*held != Key::None) input.keyUp(*held);
    if (want != Key::None) input.keyDown(want);
    *held = want;
}

void SdlWindow::beginFrame(float r, float g, float b) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // The size is asked for each frame, so a resize needs no extra call to take effect here.
    glViewport(0, 0, drawableWidth(), drawableHeight());
    // Whatever the last frame's drawing left set, the clear covers everything.
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    // All bits on, since the stencil mask limits glClear as well.
    glStencilMask(~0u);
    glClearColor(r, g, b, 1.0f);
    if (gles_)
        glClearDepthf(1.0f);  // ES has no double-precision form
    else
        glClearDepth(1.0);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

// Goes through SDL's queue, so poll() takes the same path as for a real focus change. The window
// id must be filled in, or poll() would drop the event.
void SdlWindow::simulateFocus(bool lost) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = windowId_;
    e.window.event = lost ? SDL_WINDOWEVENT_FOCUS_LOST : SDL_WINDOWEVENT_FOCUS_GAINED;
    SDL_PushEvent(&e);
}

// With vsync in force this call may block until the display is ready, which is the wait that
// pace() counts on when vsyncPaces_ is set.
void SdlWindow::present() {
    SDL_GL_SwapWindow(window_);
}

std::vector<uint8_t> SdlWindow::readPixels(int* width, int* height) const {
    const int w = drawableWidth(), h = drawableHeight();
    // If either side is zero, both are reported as 0, so the sizes agree with the empty result.
    if (width) *width = w > 0 && h > 0 ? w : 0;
    if (height) *height = w > 0 && h > 0 ? h : 0;
    if (w <= 0 || h <= 0) return {};  // minimised

    // Read from the default framebuffer into client memory, leaving the
    // renderer's bindings as they were.
    GLint oldReadFbo = 0, oldPackBuffer = 0, oldAlignment = 4;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &oldReadFbo);
    glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &oldPackBuffer);
    glGetIntegerv(GL_PACK_ALIGNMENT, &oldAlignment);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // With a pack buffer bound, glReadPixels would take the pointer as an offset into that buffer
    // instead of a memory address.
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    // Rows must be tightly packed to fit the buffer sized below. An alignment of 8 left by other
    // code would pad a 541 pixel row from 2164 to 2168 bytes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);

    const size_t rowBytes = static_cast<size_t>(w) * 4;
    std::vector<uint8_t> bottomUp(rowBytes * static_cast<size_t>(h));
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());

    glPixelStorei(GL_PACK_ALIGNMENT, oldAlignment);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, static_cast<GLuint>(oldPackBuffer));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(oldReadFbo));

    // GL rows run bottom to top.
    std::vector<uint8_t> topDown(bottomUp.size());
    // Row y comes from row h - 1 - y: with three rows, row 0 is copied from row 2. The result has
    // the row order writePng() expects.
    for (int y = 0; y < h; ++y)
        std::memcpy(&topDown[static_cast<size_t>(y) * rowBytes],
                    &bottomUp[static_cast<size_t>(h - 1 - y) * rowBytes], rowBytes);
    return topDown;
}

// Asked from SDL on every call, so there is no stored size to go stale after a resize.
int SdlWindow::drawableWidth() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return w;
}

int SdlWindow::drawableHeight() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return h;
}

// The new size reaches the loop later, as a size-changed event in poll().
void SdlWindow::setFullscreen(bool on) {
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        appLog().write(std::string(on ? "cannot go fullscreen: " : "cannot leave fullscreen: ") +
                       sdlError());
}

bool SdlWindow::fullscreen() const {
    // SDL_WINDOW_FULLSCREEN_DESKTOP includes this bit, so the test holds for the desktop mode used
    // here.
    return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

// Takes one more reference on video and on the GL library and never gives it back, so the
// destructor's quit does not bring the count to zero. The static makes later calls do nothing,
// even if the first one failed.
void SdlWindow::keepDriverLoadedUntilExit() {
    static const bool held =
        SDL_InitSubSystem(SDL_INIT_VIDEO) == 0 && SDL_GL_LoadLibrary(nullptr) == 0;
    (void)held;
}

void SdlWindow::setVsync(bool on) {
    // vsyncPaces_ records whether the swap can really be relied on for timing, which is not the
    // same as what was asked for.
    const bool accepted = SDL_GL_SetSwapInterval(on ? 1 : 0) == 0;
    // An offscreen pbuffer has no display to wait for, whatever the driver answers.
    vsyncPaces_ = on && accepted && !offscreen_;
}

double SdlWindow::seconds() const {
    // Subtracting the integer counters before converting keeps full precision however large the
    // counter is. At 10,000,000 ticks a second, 25,000,000 ticks are 2.5 seconds.
    return static_cast<double>(SDL_GetPerformanceCounter() - counterStart_) / counterFrequency_;
}

// sleepRate() reads 0 as no rate to pace to, so a failed query leads to no sleep unless a target
// is set.
int SdlWindow::displayHz() const {
    SDL_DisplayMode mode;
    if (offscreen_ || SDL_GetWindowDisplayMode(window_, &mode) != 0) return 0;
    return mode.refresh_rate;
}

// Call once per frame, after the frame's work: each call that waits moves the due end on by a
// period, so a second call in the same frame would add another wait.
void SdlWindow::pace(int targetFrameRate) {
    const int rate = FramePacer::sleepRate(targetFrameRate, vsyncPaces_, displayHz());
    const double wait = pacer_.waitSeconds(seconds(), rate);
    if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
}

}  // namespace engine
