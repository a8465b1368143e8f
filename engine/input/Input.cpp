/*
 * Turns the events a backend feeds into per-frame state that readers query: what is held, and what
 * went down or up since beginFrame(). Each frame needs beginFrame() first, then the events, then
 * the reads, because the marks collect until the next beginFrame() clears them. Named buttons and
 * axes keep no merged result; they are worked out on each read from the key arrays, the stick and
 * the virtual controls. The taken flag blanks the game-facing reads, while feeding goes on
 * changing the state underneath.
 */
#include "engine/input/Input.h"

#include <algorithm>

namespace engine {

namespace {
constexpr const char* kNames[] = {"None",
                                  "Left",
                                  "Right",
                                  "Up",
                                  "Down",
                                  "Escape",
                                  "Space",
                                  "Return",
                                  "Backspace",
                                  "Tab",
                                  "LeftShift",
                                  "RightShift",
                                  "LeftCtrl",
                                  "RightCtrl",
                                  "A",
                                  "B",
                                  "C",
                                  "D",
                                  "E",
                                  "F",
                                  "G",
                                  "H",
                                  "I",
                                  "J",
                                  "K",
                                  "L",
                                  "M",
                                  "N",
                                  "O",
                                  "P",
                                  "Q",
                                  "R",
                                  "S",
                                  "T",
                                  "U",
                                  "V",
                                  "W",
                                  "X",
                                  "Y",
                                  "Z",
                                  "0",
                                  "1",
                                  "2",
                                  "3",
                                  "4",
                                  "5",
                                  "6",
                                  "7",
                                  "8",
                                  "9",
                                  "F1",
                                  "F2",
                                  "F3",
                                  "F4",
                                  "F5",
                                  "F6",
                                  "F7",
                                  "F8",
                                  "F9",
                                  "F10",
                                  "F11",
                                  "F12",
                                  "MouseLeft",
                                  "MouseRight",
                                  "MouseMiddle",
                                  "PadSouth",
                                  "PadRightTrigger"};
// Catches a missing or extra name, but not a swapped one: the entries must stand in the order of
// the Key enum, since both look-ups below use the enum value as index.
static_assert(sizeof(kNames) / sizeof(kNames[0]) == static_cast<size_t>(Key::Count));

// The keys behind one named button. Slots left out of an initialiser become Key::None, which
// anySource() skips.
struct ButtonKeys {
    std::string_view name;
    std::array<Key, 4> keys;
};
constexpr ButtonKeys kButtonKeys[] = {
    {"Fire1", {Key::MouseLeft, Key::Space, Key::PadSouth, Key::PadRightTrigger}},
    {"Jump", {Key::Space}},
    {"Cancel", {Key::Escape}},
};

// Gives -1, 0 or 1; both keys held cancel out to 0.
float keyAxis(const Input& in, Key neg, Key pos) {
    return (in.getKey(pos) ? 1.0f : 0.0f) - (in.getKey(neg) ? 1.0f : 0.0f);
}
}  // namespace

// Starts at 1, so "None" yields nullopt just as an unknown name does. The match is exact,
// including case.
std::optional<Key> keyFromName(std::string_view name) {
    for (size_t i = 1; i < static_cast<size_t>(Key::Count); ++i)
        if (name == kNames[i]) return static_cast<Key>(i);
    return std::nullopt;
}

// The key must be below Key::Count, as the index is not checked.
const char* keyName(Key key) {
    return kNames[static_cast<size_t>(key)];
}

void Input::beginFrame() {
    // Must run before this frame's events: the flag outlives the release by the rest of that
    // frame, so the release of a widget's press does not count as "Fire1" going up either.
    if (!held_[idx(Key::MouseLeft)]) mouseOnWidget_ = false;
    // Snapshot taken before any event, which getButtonDown() uses to tell a fresh press from a
    // second source joining in.
    heldAtStart_ = held_;
    for (auto& [name, b] : buttons_) {
        b.heldAtStart = b.held;
        b.down = b.up = false;
    }
    down_.fill(false);
    up_.fill(false);
    anyDown_ = false;
    pointerDown_ = false;
    pointerUp_ = false;
    // Fingers lifted last frame are gone; the rest keep their order.
    size_t kept = 0;
    for (size_t i = 0; i < touchCount_; ++i) {
        if (!touches_[i].held) continue;
        // Compacts in place, as kept never passes i: with fingers 7, 8, 9 and 8 lifted, 9 moves to
        // slot 1 and the count becomes 2.
        touches_[kept] = touches_[i];
        touches_[kept].down = touches_[kept].up = false;
        ++kept;
    }
    touchCount_ = kept;
}

void Input::keyDown(Key k) {
    if (k == Key::None || held_[idx(k)]) return;  // key repeat is not a new press
    held_[idx(k)] = true;
    down_[idx(k)] = true;
    // A controller's fire buttons are no key press to the menus' any-key checks.
    if (k != Key::PadSouth && k != Key::PadRightTrigger) anyDown_ = true;
}

// Leaves the down mark alone, so a key tapped within one frame reads as both pressed and released
// though it is no longer held.
void Input::keyUp(Key k) {
    if (k == Key::None || !held_[idx(k)]) return;
    held_[idx(k)] = false;
    up_[idx(k)] = true;
}

void Input::pointerDown(Vec2 pixels) {
    pointerPos_ = pixels;
    // A repeated press still moves the pointer but raises no new down mark.
    if (pointerHeld_) return;
    pointerHeld_ = true;
    pointerDown_ = true;
    anyDown_ = true;
}

void Input::pointerMove(Vec2 pixels) {
    pointerPos_ = pixels;
}

void Input::pointerUp() {
    if (!pointerHeld_) return;
    pointerHeld_ = false;
    pointerUp_ = true;
}

// Skips lifted entries, so an id that is lifted and pressed again within one frame gets a new
// entry and the old one keeps its up mark.
Input::Touch* Input::findTouch(int64_t id) {
    for (size_t i = 0; i < touchCount_; ++i)
        if (touches_[i].id == id && touches_[i].held) return &touches_[i];
    return nullptr;
}

void Input::touchDown(int64_t id, Vec2 pixels) {
    if (Touch* t = findTouch(id)) {
        t->position = pixels;
        return;
    }
    // Fingers lifted this frame still fill their slots until beginFrame() drops them.
    if (touchCount_ == touches_.size()) return;  // a fifth finger is not followed
    touches_[touchCount_++] = Touch{id, pixels, true, true, false};
    anyDown_ = true;
}

void Input::touchMove(int64_t id, Vec2 pixels) {
    if (Touch* t = findTouch(id)) t->position = pixels;
}

void Input::touchUp(int64_t id) {
    Touch* t = findTouch(id);
    if (!t) return;
    // The entry stays in the list so that touches() can show the lift for the rest of the frame.
    t->held = false;
    t->up = true;
}

void Input::releaseTouches() {
    for (size_t i = 0; i < touchCount_; ++i)
        if (touches_[i].held) {
            touches_[i].held = false;
            touches_[i].up = true;
        }
}

// `key` is given a key index and `virt` the virtual button, so one walk over the sources serves
// the held, start-of-frame, down and up tests alike.
template <class KeyTest, class VirtualTest>
bool Input::anySource(std::string_view name, KeyTest key, VirtualTest virt) const {
    for (const ButtonKeys& b : kButtonKeys)
        if (b.name == name)
            for (Key k : b.keys)
                if (k != Key::None && !(k == Key::MouseLeft && mouseOnWidget_) && key(idx(k)))
                    return true;
    auto it = buttons_.find(name);
    return it != buttons_.end() && virt(it->second);
}

bool Input::getButton(std::string_view name) const {
    return !taken_ && anySource(
                          name, [this](size_t k) { return held_[k]; },
                          [](const VirtualButton& b) { return b.held; });
}

// True only if no source held the button when the frame began. With Space held since an earlier
// frame, a click gives no new "Fire1" press; a tap inside one frame still counts, because the down
// marks outlast the release.
bool Input::getButtonDown(std::string_view name) const {
    if (taken_) return false;
    const bool heldBefore = anySource(
        name, [this](size_t k) { return heldAtStart_[k]; },
        [](const VirtualButton& b) { return b.heldAtStart; });
    return !heldBefore && anySource(
                              name, [this](size_t k) { return down_[k]; },
                              [](const VirtualButton& b) { return b.down; });
}

// Needs a source that went up and none still held: letting go of Space while the mouse button
// stays down is no release of "Fire1".
bool Input::getButtonUp(std::string_view name) const {
    if (taken_) return false;
    return !getButton(name) && anySource(
                                   name, [this](size_t k) { return up_[k]; },
                                   [](const VirtualButton& b) { return b.up; });
}

void Input::unregisterButton(const std::string& name) {
    buttons_.erase(name);
}

void Input::setButton(std::string_view name, bool held) {
    auto it = buttons_.find(name);
    // Ignores unregistered names and unchanged values, so a control may send its state every frame
    // without raising repeated marks.
    if (it == buttons_.end() || it->second.held == held) return;
    VirtualButton& b = it->second;
    b.held = held;
    (held ? b.down : b.up) = true;
    if (held) anyDown_ = true;
}

void Input::giveMousePressToWidget() {
    // The up mark is tested too, so a click that began and ended within this frame's events is
    // still claimed.
    if (held_[idx(Key::MouseLeft)] || up_[idx(Key::MouseLeft)]) mouseOnWidget_ = true;
}

void Input::setTaken(bool taken) {
    // Stored only on the change to taken; calling again with true does not shift the resting
    // position.
    if (taken && !taken_) takenAt_ = pointerPos_;
    taken_ = taken;
}

void Input::setAxis(const std::string& name, float value) {
    auto it = axes_.find(name);
    if (it != axes_.end()) it->second = value;
}

// Names other than the two built-in axes return the stored value unclamped, or 0 when
// unregistered.
float Input::axis(const std::string& name) const {
    if (taken_) return 0.0f;
    auto it = axes_.find(name);
    float v = it == axes_.end() ? 0.0f : it->second;
    // The window also holds an arrow down for a stick pushed past half way;
    // while the stick is off centre its own value stands for the arrows.
    const auto merge = [&](Key neg, Key pos, Key negArrow, Key posArrow, float stick) {
        const float arrows = stick != 0 ? stick : keyAxis(*this, negArrow, posArrow);
        // The inner clamp makes D and Right together count as 1, not 2, so a virtual value of -1
        // brings the sum to 0. The outer one limits the total: 0.5 virtual plus D is 1.5, returned
        // as 1.
        return std::clamp(v + std::clamp(keyAxis(*this, neg, pos) + arrows, -1.0f, 1.0f), -1.0f,
                          1.0f);
    };
    if (name == "Horizontal") return merge(Key::A, Key::D, Key::Left, Key::Right, leftStick_.x);
    if (name == "Vertical") return merge(Key::S, Key::W, Key::Down, Key::Up, leftStick_.y);
    return v;
}

}  // namespace engine
