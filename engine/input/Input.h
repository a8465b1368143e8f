#pragma once
// Per-frame input state. A backend (window, script, test) feeds the events of
// a frame between beginFrame() and the world's step; game code reads them.
// Pointer positions are screen pixels with y growing upward.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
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
    PadSouth,         // a controller's bottom face button
    PadRightTrigger,  // pulled past half way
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
    // Fingers down while the primary pointer is held by another: they reach
    // on-screen controls only, so a stick and a fire button can be held
    // together. Ids are the backend's; a few at most are followed.
    void touchDown(int64_t id, Vec2 pixels);
    void touchMove(int64_t id, Vec2 pixels);
    void touchUp(int64_t id);
    void releaseTouches();
    void setScreenSize(Vec2 pixels) { screenSize_ = pixels; }
    // A controller's left stick, each axis in [-1, 1] with +y up; the
    // backend applies the dead zone.
    void setLeftStick(Vec2 value) { leftStick_ = value; }

    // ---- reading
    // any key or button went down this frame (a controller's south button
    // and right trigger are not counted)
    bool anyKeyDown() const { return !taken_ && anyDown_; }
    bool getKey(Key k) const { return !taken_ && held_[idx(k)]; }
    bool getKeyDown(Key k) const { return !taken_ && down_[idx(k)]; }
    bool getKeyUp(Key k) const { return !taken_ && up_[idx(k)]; }

    bool pointerWentDown() const { return !taken_ && pointerDown_; }
    bool pointerHeld() const { return !taken_ && pointerHeld_; }
    bool pointerWentUp() const { return !taken_ && pointerUp_; }
    Vec2 pointerPosition() const { return taken_ ? takenAt_ : pointerPos_; }
    Vec2 screenSize() const { return screenSize_; }

    // The other fingers of this frame, including those lifted in it (up set,
    // held clear); none while the input is taken.
    struct Touch {
        int64_t id = 0;
        Vec2 position{0};
        bool down = false, held = false, up = false;
    };
    static constexpr size_t kMaxTouches = 4;
    std::span<const Touch> touches() const {
        return taken_ ? std::span<const Touch>()
                      : std::span<const Touch>(touches_.data(), touchCount_);
    }

    // Named buttons, held while any of their keys or their virtual button is:
    // "Fire1" (left mouse button, Space, a controller's south button or right
    // trigger), "Jump" (Space), "Cancel" (Escape). Down / up mark the frame
    // the button as a whole went down / up, so a second source pressed while
    // another holds it is no new press.
    bool getButton(std::string_view name) const;
    bool getButtonDown(std::string_view name) const;
    bool getButtonUp(std::string_view name) const;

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

    // ---- virtual axes and buttons, fed by on-screen controls
    // axis("Horizontal") and axis("Vertical") add the keys (A/D and Left/Right,
    // S/W and Down/Up, +y up) and the left stick to the virtual value, clamped
    // to [-1, 1]; they read the keys and stick also with no axis registered.
    // An off-centre stick stands in for the arrow keys of its axis, which the
    // window holds down for it past half way.
    void registerAxis(const std::string& name) { axes_.try_emplace(name, 0.0f); }
    void unregisterAxis(const std::string& name) { axes_.erase(name); }
    bool hasAxis(const std::string& name) const { return axes_.count(name) != 0; }
    void setAxis(const std::string& name, float value);
    float axis(const std::string& name) const;
    // A virtual button (an on-screen fire button) counts toward the named
    // button of the same name, or is a named button of its own.
    void registerButton(const std::string& name) { buttons_.try_emplace(name); }
    void unregisterButton(const std::string& name);
    bool hasButton(std::string_view name) const { return buttons_.find(name) != buttons_.end(); }
    void setButton(std::string_view name, bool held);
    // A left-button press that began on a widget belongs to the widget: the
    // named buttons ("Fire1") leave it out until it is released, so dragging
    // an on-screen stick with the mouse does not also fire.
    void giveMousePressToWidget();

private:
    static size_t idx(Key k) { return static_cast<size_t>(k); }
    std::array<bool, static_cast<size_t>(Key::Count)> held_{}, down_{}, up_{};
    bool anyDown_ = false;
    bool pointerDown_ = false, pointerHeld_ = false, pointerUp_ = false;
    Vec2 pointerPos_{0};
    std::array<Touch, kMaxTouches> touches_{};
    size_t touchCount_ = 0;
    Touch* findTouch(int64_t id);  // a held one
    bool taken_ = false;
    Vec2 takenAt_{0};
    Vec2 screenSize_{540, 960};
    std::unordered_map<std::string, float> axes_;
    Vec2 leftStick_{0};

    struct VirtualButton {
        bool held = false, down = false, up = false, heldAtStart = false;
    };
    std::map<std::string, VirtualButton, std::less<>> buttons_;
    std::array<bool, static_cast<size_t>(Key::Count)> heldAtStart_{};
    bool mouseOnWidget_ = false;
    // Whether any source of the named button satisfies `test`.
    template <class KeyTest, class VirtualTest>
    bool anySource(std::string_view name, KeyTest key, VirtualTest virt) const;
};

}  // namespace engine
