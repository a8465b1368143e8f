#pragma once
// Automation: scripts of timed inputs and calls (--input) and per-frame dumps
// of watched fields (--watch, --dump).
//
// Script lines, one a line ("#" starts a comment):
//   FRAME key_down KEY | key_up KEY
//   FRAME pointer_down X Y | pointer_move X Y | pointer_up      (pixels, y up)
//   FRAME call TYPE.operation [ARG]   ARG as the operation takes it: true/false,
//                                     a whole number, a number, or one word of text
//   FRAME set TYPE.FIELD VALUE                                  (VALUE as JSON, else text)
//   FRAME app_pause | app_resume     the app goes to the background or comes back
//                                    (with the window: as its focus events, seen next frame)
//   FRAME screenshot FILE.png        this frame as drawn (window only)
// A line applies at the start of frame FRAME (the first frame is 1), after
// that frame's window events and before its start step.
//
// Everything that can be known before the run is checked at load: the types,
// fields and operations named (they must be registered by then), an
// operation's argument, and that a value decodes for its field (kind and range).
// What only the live component can tell (the type's own check, a field a
// routine is walking) refuses the set in its frame, with one log line, and
// leaves the field as it was.
#include <cstdint>
#include <fstream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/input/Input.h"

namespace engine {

class Assets;
class Component;
class World;
struct FieldInfo;
struct TypeInfo;

// A script line that cannot be played: "FILE:LINE: fault", or "FILE: fault"
// for a file that cannot be read (line 0).
class ScriptError : public std::runtime_error {
public:
    ScriptError(const std::string& file, int line, const std::string& fault)
        : std::runtime_error(file + (line > 0 ? ":" + std::to_string(line) : std::string()) + ": " +
                             fault),
          file_(file),
          line_(line) {}
    const std::string& file() const { return file_; }
    int line() const { return line_; }

private:
    std::string file_;
    int line_;
};

// Where a script's app lines go: the app routes them through its window.
class ScriptHost {
public:
    virtual ~ScriptHost() = default;
    virtual void appPause(bool paused) = 0;
    virtual void screenshot(const std::string& file) = 0;
};

class InputScript {
public:
    // Throws ScriptError for a line that cannot be played. With `assets`,
    // template names in values are checked against the files too.
    static InputScript load(const std::string& file, Assets* assets = nullptr);
    static InputScript parse(const std::string& text, const std::string& file,
                             Assets* assets = nullptr);

    // Applies every line of `frame`. Calls and sets that find no live target
    // write one log line and go on. Without a host, app_pause and app_resume
    // reach the world's components at once and a screenshot is logged as not taken.
    void apply(int64_t frame, World& world, ScriptHost* host = nullptr) const;
    int64_t lastFrame() const { return lines_.empty() ? 0 : lines_.back().frame; }

private:
    enum class Kind {
        KeyDown,
        KeyUp,
        PointerDown,
        PointerMove,
        PointerUp,
        Call,
        Set,
        AppPause,
        AppResume,
        Screenshot
    };
    struct Line {
        int64_t frame;
        Kind kind;
        Key key = Key::None;
        Vec2 pos{0};
        std::string type, member;  // for call and set
        std::string value;         // the call's argument; the file for screenshot
        nlohmann::json json;       // for set
        int number;                // line number in the file
    };
    // A set in its frame: refused with one log line, the field unchanged, when
    // the live component says no.
    void set(const std::string& where, const TypeInfo& type, Component& c, const FieldInfo& f,
             const nlohmann::json& value, World& world) const;

    std::vector<Line> lines_;  // sorted by frame, file order within a frame
    std::string file_;
};

class Watcher {
public:
    // `watches` as given on the command line (already syntax-checked).
    Watcher(std::vector<std::string> watches, const std::string& dumpFile);
    bool ok() const { return static_cast<bool>(out_); }
    // Writes one JSON line for the frame just run.
    void sample(World& world);
    // The value of one watch now, or null when its target does not exist.
    static nlohmann::json read(World& world, const std::string& watch);

private:
    std::vector<std::string> watches_;
    std::ofstream out_;
};

}  // namespace engine
