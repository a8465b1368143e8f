#pragma once
// Per-frame input state. A backend (window, script, test) feeds the events of
// a frame between beginFrame() and the world's step; game code reads them.
// Pointer positions are screen pixels with y growing upward.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/core/Math.h"

namespace engine {

enum class Key : uint8_t {
    None,
    Left,
    Right,
    Up,
    Down,
    Escape,
    Space,
    Return,
    Backspace,
    Tab,
    LeftShift,
    RightShift,
    LeftCtrl,
    RightCtrl,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Num0,
    Num1,
    Num2,
    Num3,
    Num4,
    Num5,
    Num6,
    Num7,
    Num8,
    Num9,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    MouseLeft,
    MouseRight,
    MouseMiddle,
    Count
};

std::optional<Key> keyFromName(std::string_view name);
const char* keyName(Key key);

class Input {
public:
    // ---- feeding
    // Clears the went-down / went-up marks of the previous frame.
    void beginFrame();
    void keyDown(Key k);
    void keyUp(Key k);
    // The primary pointer: a touch, or the left mouse button.
    void pointerDown(Vec2 pixels);
    void pointerMove(Vec2 pixels);
    void pointerUp();
    void setScreenSize(Vec2 pixels) { screenSize_ = pixels; }

    // ---- reading
    // any key or button went down this frame
    bool anyKeyDown() const { return !taken_ && anyDown_; }
    bool getKey(Key k) const { return !taken_ && held_[idx(k)]; }
    bool getKeyDown(Key k) const { return !taken_ && down_[idx(k)]; }
    bool getKeyUp(Key k) const { return !taken_ && up_[idx(k)]; }

    bool pointerWentDown() const { return !taken_ && pointerDown_; }
    bool pointerHeld() const { return !taken_ && pointerHeld_; }
    bool pointerWentUp() const { return !taken_ && pointerUp_; }
    Vec2 pointerPosition() const { return taken_ ? takenAt_ : pointerPos_; }
    Vec2 screenSize() const { return screenSize_; }

    // Named buttons ("Fire1": left mouse button or left control).
    bool getButton(std::string_view name) const;

    // ---- an overlay that takes the input (an ad card over the game)
    // While taken, the readers above see no key or button held, pressed or
    // released and the pointer resting where it was when taken, so nothing
    // reaches the game, its widgets or its 3D objects. Feeding goes on; the
    // overlay reads the real state through the raw readers.
    void setTaken(bool taken);
    bool taken() const { return taken_; }
    bool rawKeyDown(Key k) const { return down_[idx(k)]; }
    bool rawPointerWentDown() const { return pointerDown_; }
    bool rawPointerHeld() const { return pointerHeld_; }
    bool rawPointerWentUp() const { return pointerUp_; }
    Vec2 rawPointerPosition() const { return pointerPos_; }

    // ---- virtual axes, fed by on-screen controls
    void registerAxis(const std::string& name) { axes_.try_emplace(name, 0.0f); }
    void unregisterAxis(const std::string& name) { axes_.erase(name); }
    bool hasAxis(const std::string& name) const { return axes_.count(name) != 0; }
    void setAxis(const std::string& name, float value);
    float axis(const std::string& name) const;

private:
    static size_t idx(Key k) { return static_cast<size_t>(k); }
    std::array<bool, static_cast<size_t>(Key::Count)> held_{}, down_{}, up_{};
    bool anyDown_ = false;
    bool pointerDown_ = false, pointerHeld_ = false, pointerUp_ = false;
    Vec2 pointerPos_{0};
    bool taken_ = false;
    Vec2 takenAt_{0};
    Vec2 screenSize_{540, 960};
    std::unordered_map<std::string, float> axes_;
};

}  // namespace engine
