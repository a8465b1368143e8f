#include "engine/app/Harness.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>

#include "engine/core/ContentError.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"

namespace engine {

using nlohmann::json;

namespace {
std::pair<std::string, std::string> splitMember(const std::string& target) {
    const auto dot = target.rfind('.');
    if (dot == std::string::npos) return {target, {}};
    return {target.substr(0, dot), target.substr(dot + 1)};
}
}  // namespace

InputScript InputScript::load(const std::string& file) {
    std::ifstream in(file);
    if (!in) throw std::runtime_error(file + ": cannot read the input script");
    std::stringstream buffer;
    buffer << in.rdbuf();
    return parse(buffer.str(), file);
}

InputScript InputScript::parse(const std::string& text, const std::string& file) {
    InputScript script;
    script.file_ = file;
    std::istringstream lines(text);
    std::string raw;
    int number = 0;
    while (std::getline(lines, raw)) {
        ++number;
        if (auto hash = raw.find('#'); hash != std::string::npos) raw.erase(hash);
        std::istringstream in(raw);
        auto fail = [&](const std::string& why) {
            throw std::runtime_error(file + ":" + std::to_string(number) + ": " + why);
        };
        Line line{};
        line.number = number;
        std::string verb;
        if (!(in >> line.frame)) {
            std::string rest;
            if (std::istringstream(raw) >> rest) fail("expected a frame number first");
            continue;  // blank line
        }
        if (line.frame < 1) fail("frame numbers start at 1");
        if (!(in >> verb)) fail("expected an action after the frame number");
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
        } else if (verb == "call" || verb == "set") {
            line.kind = verb == "call" ? Kind::Call : Kind::Set;
            if (!(in >> line.target) || line.target.find('.') == std::string::npos)
                fail("expected TYPE.member after \"" + verb + "\"");
            if (line.kind == Kind::Set) {
                std::getline(in, line.value);
                const auto first = line.value.find_first_not_of(" \t");
                if (first == std::string::npos) fail("expected a value after the field");
                line.value = line.value.substr(first);
                while (!line.value.empty() &&
                       (line.value.back() == ' ' || line.value.back() == '\r'))
                    line.value.pop_back();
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
        if (line.kind != Kind::Set && (in >> extra)) fail("unexpected \"" + extra + "\"");
        script.lines_.push_back(std::move(line));
    }
    std::stable_sort(script.lines_.begin(), script.lines_.end(),
                     [](const Line& a, const Line& b) { return a.frame < b.frame; });
    return script;
}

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
                const auto [typeName, member] = splitMember(l.target);
                const TypeInfo* type = TypeRegistry::global().find(typeName);
                Component* c = type ? world.findFirst(*type) : nullptr;
                if (!c) {
                    world.log().write(where + "no live " + typeName);
                    break;
                }
                if (l.kind == Kind::Call) {
                    const OpInfo* op = type->op(member);
                    if (!op) {
                        world.log().write(where + typeName + " has no operation " + member);
                        break;
                    }
                    op->call(*c, std::string());
                } else {
                    const FieldInfo* f = type->field(member);
                    if (!f) {
                        world.log().write(where + typeName + " has no field " + member);
                        break;
                    }
                    json value = json::parse(l.value, nullptr, false);
                    if (value.is_discarded()) value = l.value;
                    try {
                        LoadContext ctx(file_, &world.assets(), &world);
                        f->load(type->self(*c), value, ctx);
                    } catch (const ContentError& e) {
                        world.log().write(where + "cannot set " + l.target + ": " + e.fault());
                    }
                }
                break;
            }
        }
    }
}

Watcher::Watcher(std::vector<std::string> watches, const std::string& dumpFile)
    : watches_(std::move(watches)), out_(dumpFile, std::ios::trunc) {}

json Watcher::read(World& world, const std::string& watch) {
    const auto [head, member] = splitMember(watch);
    if (!head.empty() && head[0] == '@') {
        Object* o = world.find(std::string_view(head).substr(1));
        if (!o) {
            // An inactive object still has a position; look for it too.
            for (Object* any : world.objects())
                if (!any->destroying() && any->name() == std::string_view(head).substr(1)) {
                    o = any;
                    break;
                }
        }
        if (!o) return nullptr;
        if (member == "active") return o->activeInHierarchy();
        const Vec3 p = o->position();
        return {p.x, p.y, p.z};
    }
    const TypeInfo* type = TypeRegistry::global().find(head);
    if (!type) return nullptr;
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
    for (const auto& w : watches_) line += "," + json(w).dump() + ":" + read(world, w).dump();
    out_ << line << "}\n";
}

}  // namespace engine
