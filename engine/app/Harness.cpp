/*
 * Plays a script of timed input into a world and dumps watched values as JSON. parse turns text
 * into lines sorted by frame and checks names and values against the type registry, so apply can
 * look the same names up again untested and only the live component can still refuse. apply runs
 * one frame's lines: keys and pointer events go to the world's Input, calls and sets to a live
 * component of the type. Watcher::read resolves a watch to its current value, and sample writes a
 * line of them per call.
 */
#include "engine/app/Harness.h"

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <tuple>

#include "engine/core/ContentError.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"

namespace engine {

using nlohmann::json;

namespace {
// Splits at the last dot: "a.Runner.speed" gives "a.Runner" and "speed". Without a dot the member
// is empty.
std::pair<std::string, std::string> splitMember(const std::string& target) {
    const auto dot = target.rfind('.');
    if (dot == std::string::npos) return {target, {}};
    return {target.substr(0, dot), target.substr(dot + 1)};
}

// A value's fault, after its JSON path within the value when it has one.
std::string valueFault(const ContentError& e) {
    return e.path().empty() ? e.fault() : e.path() + ": " + e.fault();
}
}  // namespace

InputScript InputScript::load(const std::string& file, Assets* assets) {
    std::error_code ec;
    // A folder can open as a stream and fail only on reading, so it is ruled out first, with its
    // own message.
    if (std::filesystem::is_directory(file, ec))
        throw ScriptError(file, 0, "is a folder, not an input script");
    std::ifstream in(file);
    if (!in) throw ScriptError(file, 0, "cannot read the input script");
    std::stringstream buffer;
    buffer << in.rdbuf();
    if (in.bad()) throw ScriptError(file, 0, "cannot read the input script");
    return parse(buffer.str(), file, assets);
}

// Fills one Line per script line by reading words off a stream in order. The first fault throws,
// so no partial script is returned. The file name only labels messages and load contexts; nothing
// is opened here.
InputScript InputScript::parse(const std::string& text, const std::string& file, Assets* assets) {
    InputScript script;
    script.file_ = file;
    std::istringstream lines(text);
    std::string raw;
    int number = 0;
    while (std::getline(lines, raw)) {
        ++number;
        // The comment is cut before anything is read, so a # inside a value, even a quoted one,
        // ends the line too.
        if (auto hash = raw.find('#'); hash != std::string::npos) raw.erase(hash);
        std::istringstream in(raw);
        auto fail = [&](const std::string& why) { throw ScriptError(file, number, why); };
        Line line{};
        line.number = number;
        std::string verb;
        // No leading number means a blank line or a wrong one. The failed stream cannot tell
        // which, so the raw text is read again for a single word.
        if (!(in >> line.frame)) {
            std::string rest;
            if (std::istringstream(raw) >> rest) fail("expected a frame number first");
            continue;  // blank line
        }
        if (line.frame < 1) fail("frame numbers start at 1");
        if (!(in >> verb)) fail("expected an action after the frame number");
        // Names are looked up now: the registry is complete before a script loads.
        auto readTarget = [&]() -> const TypeInfo& {
            std::string target;
            // A failed read counts as no dot, so a missing target, ".speed" and "Runner." all give
            // the same message.
            const auto dot = (in >> target) ? target.rfind('.') : std::string::npos;
            if (dot == std::string::npos || dot == 0 || dot + 1 == target.size())
                fail("expected TYPE.member after \"" + verb + "\"");
            std::tie(line.type, line.member) = splitMember(target);
            const TypeInfo* type = TypeRegistry::global().find(line.type);
            if (!type) fail("unknown type \"" + line.type + "\"");
            return *type;
        };
        auto readKey = [&] {
            std::string name;
            if (!(in >> name)) fail("expected a key name");
            auto k = keyFromName(name);
            if (!k) fail("unknown key \"" + name + "\"");
            line.key = *k;
        };
        auto readPos = [&] {
            if (!(in >> line.pos.x >> line.pos.y)) fail("expected X Y in pixels");
        };
        if (verb == "key_down") {
            line.kind = Kind::KeyDown;
            readKey();
        } else if (verb == "key_up") {
            line.kind = Kind::KeyUp;
            readKey();
        } else if (verb == "pointer_down") {
            line.kind = Kind::PointerDown;
            readPos();
        } else if (verb == "pointer_move") {
            line.kind = Kind::PointerMove;
            readPos();
        } else if (verb == "pointer_up") {
            line.kind = Kind::PointerUp;
        } else if (verb == "call") {
            line.kind = Kind::Call;
            const TypeInfo& type = readTarget();
            const OpInfo* op = type.op(line.member);
            if (!op) fail(line.type + " has no operation \"" + line.member + "\"");
            // An absent argument leaves the value empty, which is refused at once only if the
            // operation takes one. op->fault then judges the text, an empty answer meaning it is
            // accepted.
            const bool given = static_cast<bool>(in >> line.value);
            if (!given && op->arg != ArgKind::None)
                fail(line.type + "." + op->name + " takes " + argKindName(op->arg) +
                     "; none given");
            if (std::string why = op->fault(line.type, line.value); !why.empty()) fail(why);
        } else if (verb == "set") {
            line.kind = Kind::Set;
            const TypeInfo& type = readTarget();
            const FieldInfo* f = type.field(line.member);
            if (!f) fail(line.type + " has no field \"" + line.member + "\"");
            std::string value;
            // A value may hold spaces, as in [1, 2, 3], so the rest of the line is taken whole and
            // trimmed by hand, including the \r of Windows line ends.
            std::getline(in, value);
            const auto first = value.find_first_not_of(" \t");
            if (first == std::string::npos) fail("expected a value after the field");
            value = value.substr(first);
            while (!value.empty() &&
                   (value.back() == ' ' || value.back() == '\t' || value.back() == '\r'))
                value.pop_back();
            // The false turns exceptions off: text that is not JSON comes back as discarded and is
            // kept as a string. So 3 is a number, "3" in quotes a string, and a bare Runner the
            // string "Runner".
            line.json = json::parse(value, nullptr, false);
            if (line.json.is_discarded()) line.json = value;
            if (!f->set) fail(line.type + "." + line.member + " cannot be set from a script");
            if (f->probe) {
                // The world is null here, so a field's probe must decode the value without one.
                LoadContext probe(file, assets, nullptr);
                probe.setProbe(true);
                try {
                    f->probe(line.json, probe);
                } catch (const ContentError& e) {
                    fail("cannot set " + line.type + "." + line.member + ": " + valueFault(e));
                }
            }
        } else if (verb == "app_pause" || verb == "app_resume") {
            line.kind = verb == "app_pause" ? Kind::AppPause : Kind::AppResume;
        } else if (verb == "screenshot") {
            line.kind = Kind::Screenshot;
            if (!(in >> line.value)) fail("expected a file after \"screenshot\"");
        } else {
            fail("unknown action \"" + verb + "\"");
        }
        std::string extra;
        // A set has already consumed the rest of its line; after other actions a further word is
        // an error.
        if (line.kind != Kind::Set && (in >> extra)) fail("unexpected \"" + extra + "\"");
        script.lines_.push_back(std::move(line));
    }
    // Script lines may come in any frame order. The sort must be stable so that a key_down and
    // key_up on the same frame act in file order. The binary search in apply and lastFrame both
    // rely on the sorting.
    std::stable_sort(script.lines_.begin(), script.lines_.end(),
                     [](const Line& a, const Line& b) { return a.frame < b.frame; });
    return script;
}

// Keeps no position between calls: the frame's lines are found by binary search each time. A frame
// that is skipped leaves its lines unplayed, and one passed twice plays them twice.
void InputScript::apply(int64_t frame, World& world, ScriptHost* host) const {
    auto first = std::lower_bound(lines_.begin(), lines_.end(), frame,
                                  [](const Line& l, int64_t f) { return l.frame < f; });
    Input& input = world.input();
    for (auto it = first; it != lines_.end() && it->frame == frame; ++it) {
        const Line& l = *it;
        const std::string where = file_ + ":" + std::to_string(l.number) + ": ";
        switch (l.kind) {
            case Kind::KeyDown:
                input.keyDown(l.key);
                break;
            case Kind::KeyUp:
                input.keyUp(l.key);
                break;
            case Kind::PointerDown:
                input.pointerDown(l.pos);
                break;
            case Kind::PointerMove:
                input.pointerMove(l.pos);
                break;
            case Kind::PointerUp:
                input.pointerUp();
                break;
            case Kind::AppPause:
            case Kind::AppResume:
                if (host)
                    host->appPause(l.kind == Kind::AppPause);
                else
                    world.broadcastAppPause(l.kind == Kind::AppPause);
                break;
            case Kind::Screenshot:
                if (host)
                    host->screenshot(l.value);
                else
                    world.log().write(where + "no screenshot without the window");
                break;
            case Kind::Call:
            case Kind::Set: {
                // Found at load; a live one is needed now.
                const TypeInfo& type = *TypeRegistry::global().find(l.type);
                // Looked up for each line, since an earlier line or the game may have added or
                // removed the component. The type, operation and field pointers go untested
                // because parse refused unknown names.
                Component* c = world.findFirst(type);
                if (!c) {
                    world.log().write(where + "no live " + l.type);
                    break;
                }
                if (l.kind == Kind::Call)
                    type.op(l.member)->call(*c, l.value);
                else
                    set(where, type, *c, *type.field(l.member), l.json, world);
                break;
            }
        }
    }
}

// Two stages can refuse: setRefusal before the value is touched, then f.set, which gets accept to
// run the type's check. Both kinds of failure are caught and logged, so the frame's next line
// still plays.
void InputScript::set(const std::string& where, const TypeInfo& type, Component& c,
                      const FieldInfo& f, const nlohmann::json& value, World& world) const {
    const std::string refused = where + "cannot set " + type.name + "." + f.name + ": ";
    if (type.setRefusal)
        if (std::string why = type.setRefusal(c, f); !why.empty()) {
            world.log().write(refused + why);
            return;
        }
    // The type's check of authored data holds for a set too; a refusal rolls back.
    auto accept = [&] {
        if (type.check) type.check(c);
    };
    try {
        LoadContext ctx(file_, &world.assets(), &world);
        f.set(type.self(c), value, ctx, accept);
    } catch (const ContentError& e) {
        world.log().write(refused + valueFault(e));
    } catch (const CheckFailure& e) {
        world.log().write(refused + (e.path.empty() ? "" : e.path + ": ") + e.fault);
    }
}

// trunc drops the dump of an earlier run. A failed open does not throw; it shows in ok().
Watcher::Watcher(std::vector<std::string> watches, const std::string& dumpFile)
    : watches_(std::move(watches)), out_(dumpFile, std::ios::trunc) {}

// Resolves the target afresh on each call, so objects may come and go during a run. A type or
// field that is not registered gives null as well, not an error.
json Watcher::read(World& world, const std::string& watch) {
    const auto [head, member] = splitMember(watch);
    if (!head.empty() && head[0] == '@') {
        // For "@Player/Runner.speed" head is "@Player/Runner" and slash is 7, so substr(1, 6)
        // gives "Player". Without a slash all after the @ is the name.
        const auto slash = head.find('/');
        const std::string name =
            head.substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
        Object* o = world.find(name);
        if (!o) {
            // An inactive object still has a position and fields; look for it too.
            for (Object* any : world.objects())
                if (!any->destroying() && any->name() == name) {
                    o = any;
                    break;
                }
        }
        if (!o) return nullptr;
        if (slash != std::string::npos) {
            const TypeInfo* type = TypeRegistry::global().find(head.substr(slash + 1));
            Component* c = type ? o->getComponent(*type) : nullptr;
            const FieldInfo* f = c ? type->field(member) : nullptr;
            return f ? f->dump(type->self(*c)) : json(nullptr);
        }
        if (member == "active") return o->activeInHierarchy();
        // parseCommandLine lets only position and active through without a slash, so what is left
        // here is position.
        const Vec3 p = o->position();
        return {p.x, p.y, p.z};
    }
    const TypeInfo* type = TypeRegistry::global().find(head);
    if (!type) return nullptr;
    // The same lookup as in InputScript::apply, so a watch and a script line naming one type
    // follow the same rule for picking the component.
    Component* c = world.findFirst(*type);
    if (!c) return nullptr;
    const FieldInfo* f = type->field(member);
    if (!f) return nullptr;
    return f->dump(type->self(*c));
}

void Watcher::sample(World& world) {
    // Keys in a fixed order: "frame", "time", then the watches as given.
    std::string line = "{\"frame\":" + std::to_string(world.time().frameCount) +
                       ",\"time\":" + json(world.time().time).dump();
    // Built as text because a json object would sort its keys by name. Dumping the watch as JSON
    // quotes and escapes it, giving a line such as {"frame":3,"time":0.05,"Runner.speed":6.5}.
    for (const auto& w : watches_) line += "," + json(w).dump() + ":" + read(world, w).dump();
    out_ << line << "}\n";
}

}  // namespace engine
