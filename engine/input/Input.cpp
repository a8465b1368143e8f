#include "engine/input/Input.h"

namespace engine {

namespace {
constexpr const char* kNames[] = {
    "None",       "Left",       "Right", "Up",        "Down",       "Escape",   "Space",
    "Return",     "Backspace",  "Tab",   "LeftShift", "RightShift", "LeftCtrl", "RightCtrl",
    "A",          "B",          "C",     "D",         "E",          "F",        "G",
    "H",          "I",          "J",     "K",         "L",          "M",        "N",
    "O",          "P",          "Q",     "R",         "S",          "T",        "U",
    "V",          "W",          "X",     "Y",         "Z",          "0",        "1",
    "2",          "3",          "4",     "5",         "6",          "7",        "8",
    "9",          "F1",         "F2",    "F3",        "F4",         "F5",       "F6",
    "F7",         "F8",         "F9",    "F10",       "F11",        "F12",      "MouseLeft",
    "MouseRight", "MouseMiddle"};
static_assert(sizeof(kNames) / sizeof(kNames[0]) == static_cast<size_t>(Key::Count));
}  // namespace

std::optional<Key> keyFromName(std::string_view name) {
    for (size_t i = 1; i < static_cast<size_t>(Key::Count); ++i)
        if (name == kNames[i]) return static_cast<Key>(i);
    return std::nullopt;
}

const char* keyName(Key key) {
    return kNames[static_cast<size_t>(key)];
}

void Input::beginFrame() {
    down_.fill(false);
    up_.fill(false);
    anyDown_ = false;
    pointerDown_ = false;
    pointerUp_ = false;
}

void Input::keyDown(Key k) {
    if (k == Key::None || held_[idx(k)]) return;  // key repeat is not a new press
    held_[idx(k)] = true;
    down_[idx(k)] = true;
    anyDown_ = true;
}

void Input::keyUp(Key k) {
    if (k == Key::None || !held_[idx(k)]) return;
    held_[idx(k)] = false;
    up_[idx(k)] = true;
}

void Input::pointerDown(Vec2 pixels) {
    pointerPos_ = pixels;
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

bool Input::getButton(std::string_view name) const {
    if (name == "Fire1") return pointerHeld() || getKey(Key::LeftCtrl) || getKey(Key::MouseLeft);
    if (name == "Jump") return getKey(Key::Space);
    if (name == "Cancel") return getKey(Key::Escape);
    return false;
}

void Input::setTaken(bool taken) {
    if (taken && !taken_) takenAt_ = pointerPos_;
    taken_ = taken;
}

void Input::setAxis(const std::string& name, float value) {
    auto it = axes_.find(name);
    if (it != axes_.end()) it->second = value;
}

float Input::axis(const std::string& name) const {
    auto it = axes_.find(name);
    return it == axes_.end() ? 0.0f : it->second;
}

}  // namespace engine
