/*
 * Turns a controller's JSON into an AnimatorController, checking it as it goes. loadAsset hands
 * each section to a Reader, which converts one entry at a time and appends it to the controller,
 * so later entries and sections can be checked against what is already there. Names become indices
 * and clip paths become pointers here, which lets the Animator index its lists without checks. The
 * first fault ends the load through LoadContext::fail, with Step objects naming the part being
 * read. Parameters have to come first, then states, then transitions, as the later ones look up
 * names from the earlier.
 */
#include "engine/anim/AnimatorController.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "engine/anim/AnimationClip.h"
#include "engine/core/Codec.h"
#include "engine/core/ContentError.h"
#include "engine/scene/Assets.h"
#include "engine/scene/JsonRead.h"

namespace engine {

using nlohmann::json;

// FNV-1a, 32 bits: xor first, then multiply, with unsigned wrap-around. The byte is taken
// unsigned, so characters above 127 hash alike whatever the platform's char. The result may be
// negative, "a" for one gives -468965076, so a negative id is no sign of failure.
int parameterHash(std::string_view name) {
    uint32_t h = 2166136261u;
    for (unsigned char ch : name) {
        h ^= ch;
        h *= 16777619u;
    }
    return static_cast<int>(h);
}

// The text after the switch is reached only for a value outside the enum. These words go into
// messages; the loader matches types against its own literals, so a new kind needs adding in both.
const char* kindName(ParameterKind k) {
    switch (k) {
        case ParameterKind::Bool:
            return "bool";
        case ParameterKind::Int:
            return "int";
        case ParameterKind::Float:
            return "float";
        case ParameterKind::Trigger:
            return "trigger";
    }
    return "?";
}

// These words are also the file format: Reader::condition compares the authored mode with them, so
// changing one here changes what a controller file may say.
const char* modeName(ConditionMode m) {
    switch (m) {
        case ConditionMode::If:
            return "If";
        case ConditionMode::IfNot:
            return "IfNot";
        case ConditionMode::Greater:
            return "Greater";
        case ConditionMode::Less:
            return "Less";
        case ConditionMode::Equals:
            return "Equals";
        case ConditionMode::NotEqual:
            return "NotEqual";
    }
    return "?";
}

// Returns the position in parameters, or -1. The first match is the only one, as the loader
// refuses two parameters with one id.
int AnimatorController::parameterById(int id) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].id == id) return static_cast<int>(i);
    return -1;
}

// Also serves while the list is being filled: Reader::state uses it to find an earlier state of
// the same name.
int AnimatorController::stateByName(std::string_view name) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return static_cast<int>(i);
    return -1;
}

namespace {

constexpr const char* kAnyState = "Any";

using assetjson::allowKeys;
using assetjson::read;

void needObject(const json& j, LoadContext& c, const char* what) {
    if (!j.is_object())
        c.fail(ContentError::BadValue,
               std::string("expected ") + what + ", found " + j.type_name());
}

// Hands its argument back so that a check and a binding fit in one expression, as in transition().
const json& needList(const json& j, LoadContext& c, const char* what) {
    if (!j.is_array())
        c.fail(ContentError::BadValue,
               std::string("expected a list of ") + what + ", found " + j.type_name());
    return j;
}

// Fills the controller passed in and holds only references, so it must live no longer than the
// load. Its checks read back out_, so the entry under test must not have been appended yet.
class Reader {
public:
    Reader(Assets& assets, LoadContext& c, AnimatorController& out)
        : assets_(assets), c_(c), out_(out) {}

    void parameters(const json& list) {
        LoadContext::Step s(c_, "parameters");
        needList(list, c_, "parameters");
        for (size_t i = 0; i < list.size(); ++i) {
            LoadContext::Step si(c_, i);
            out_.parameters.push_back(parameter(list[i]));
        }
    }

    void states(const json& list) {
        LoadContext::Step s(c_, "states");
        needList(list, c_, "states");
        // Animator enters a default state on binding, so an empty list would leave it none to
        // index.
        if (list.empty()) c_.fail(ContentError::BadValue, "a controller needs at least one state");
        for (size_t i = 0; i < list.size(); ++i) {
            LoadContext::Step si(c_, i);
            out_.states.push_back(state(list[i]));
        }
    }

    // Takes the whole document, because read() wants the object and the key; the Step is opened
    // only for the lookup that follows.
    void defaultState(const json& j) {
        const std::string name = read<std::string>(j, "defaultState", c_);
        LoadContext::Step s(c_, "defaultState");
        out_.defaultState = stateIndex(name);
    }

    void transitions(const json& list) {
        LoadContext::Step s(c_, "transitions");
        needList(list, c_, "transitions");
        for (size_t i = 0; i < list.size(); ++i) {
            LoadContext::Step si(c_, i);
            out_.transitions.push_back(transition(list[i]));
        }
    }

private:
    AnimatorParameter parameter(const json& j) {
        needObject(j, c_, "a parameter {\"name\", \"type\"}");
        allowKeys(j, c_, {"name", "type", "default"}, "a parameter");
        if (!j.contains("name") || !j.contains("type"))
            c_.fail(ContentError::BadValue, "a parameter needs a \"name\" and a \"type\"");
        AnimatorParameter p;
        p.name = read<std::string>(j, "name", c_);
        {
            LoadContext::Step s(c_, "name");
            if (p.name.empty()) c_.fail(ContentError::BadValue, "empty parameter name");
            // Names are compared before ids, so a repeated name gets the plainer message. Two
            // different names with one hash are refused as well, since parameterById could reach
            // only the first of them.
            for (const AnimatorParameter& other : out_.parameters) {
                if (other.name == p.name)
                    c_.fail(ContentError::BrokenInvariant,
                            "a second parameter named " + inQuotes(p.name));
                if (other.id == parameterHash(p.name))
                    c_.fail(ContentError::BrokenInvariant, "parameters " + inQuotes(other.name) +
                                                               " and \"" + p.name +
                                                               "\" have the same id");
            }
        }
        p.id = parameterHash(p.name);
        const std::string kind = read<std::string>(j, "type", c_);
        {
            LoadContext::Step s(c_, "type");
            if (kind == "bool")
                p.kind = ParameterKind::Bool;
            else if (kind == "int")
                p.kind = ParameterKind::Int;
            else if (kind == "float")
                p.kind = ParameterKind::Float;
            else if (kind == "trigger")
                p.kind = ParameterKind::Trigger;
            else
                c_.fail(ContentError::UnknownName, "unknown parameter type " + inQuotes(kind) +
                                                       " (bool, int, float or trigger)");
        }
        // Just the field of the parameter's own kind is read; Animator copies all three as the
        // starting values.
        if (j.contains("default")) {
            switch (p.kind) {
                case ParameterKind::Bool:
                    p.b = read<bool>(j, "default", c_);
                    break;
                case ParameterKind::Int:
                    p.i = read<int>(j, "default", c_);
                    break;
                case ParameterKind::Float:
                    p.f = read<float>(j, "default", c_);
                    break;
                case ParameterKind::Trigger: {
                    LoadContext::Step s(c_, "default");
                    c_.fail(ContentError::BrokenInvariant,
                            "a trigger starts unset and takes no default");
                }
            }
        }
        return p;
    }

    AnimatorState state(const json& j) {
        needObject(j, c_, "a state {\"name\", \"clip\"}");
        allowKeys(j, c_, {"name", "clip", "speed", "speedParameter"}, "a state");
        if (!j.contains("name")) c_.fail(ContentError::BadValue, "a state needs a \"name\"");
        AnimatorState st;
        st.name = read<std::string>(j, "name", c_);
        {
            LoadContext::Step s(c_, "name");
            if (st.name.empty()) c_.fail(ContentError::BadValue, "empty state name");
            if (st.name == kAnyState)
                c_.fail(ContentError::BrokenInvariant,
                        "\"Any\" names every state in transitions; a state cannot be called so");
            if (out_.stateByName(st.name) >= 0)
                c_.fail(ContentError::BrokenInvariant, "a second state named " + inQuotes(st.name));
        }
        // Tested in this order because indexing a const json object by an absent key is undefined.
        // A null clip counts as missing.
        if (!j.contains("clip") || j["clip"].is_null())
            c_.fail(ContentError::BrokenInvariant,
                    "state " + inQuotes(st.name) + " has no \"clip\"");
        st.clipPath = read<std::string>(j, "clip", c_);
        {
            LoadContext::Step s(c_, "clip");
            if (const std::string fault = Assets::pathFault(st.clipPath); !fault.empty())
                c_.fail(ContentError::BadValue, fault);
            try {
                // The state keeps only the clip's address, so the clip must outlive the
                // controller.
                st.clip = &assets_.get<AnimationClip>(st.clipPath);
            } catch (const ContentError& e) {
                // A fault inside the clip's file is reported there; a missing file here.
                if (e.file() == st.clipPath && e.kind() == ContentError::MissingFile)
                    c_.fail(ContentError::UnknownName, "unknown clip " + inQuotes(st.clipPath));
                // Anything else goes on unchanged, which includes a missing file that the clip
                // itself asks for, since e.file() then differs from clipPath.
                throw;
            }
        }
        // No range is set here: in Animator::advance 0 holds the state's time still and a negative
        // speed turns it back.
        if (j.contains("speed")) st.speed = read<float>(j, "speed", c_);
        if (j.contains("speedParameter")) {
            const std::string name = read<std::string>(j, "speedParameter", c_);
            LoadContext::Step s(c_, "speedParameter");
            st.speedParameter = parameterIndex(name);
            // Animator::advance multiplies by the parameter's f field, which the setters of the
            // other kinds never write, so only a float can steer the speed.
            if (out_.parameters[st.speedParameter].kind != ParameterKind::Float)
                c_.fail(ContentError::BrokenInvariant,
                        "speed parameter " + inQuotes(name) + " is of type " +
                            kindName(out_.parameters[st.speedParameter].kind) +
                            "; it must be a float");
        }
        return st;
    }

    AnimatorTransition transition(const json& j) {
        needObject(j, c_, "a transition {\"from\", \"to\"}");
        allowKeys(j, c_,
                  {"from", "to", "conditions", "hasExitTime", "exitTime", "duration",
                   "canTransitionToSelf"},
                  "a transition");
        if (!j.contains("from") || !j.contains("to"))
            c_.fail(ContentError::BadValue, "a transition needs \"from\" and \"to\"");
        AnimatorTransition t;
        const std::string from = read<std::string>(j, "from", c_);
        {
            LoadContext::Step s(c_, "from");
            // "Any" is tested before the lookup, as no state carries that name. "to" has no such
            // case, so there it ends as an unknown state.
            t.from = from == kAnyState ? AnimatorTransition::kAny : stateIndex(from);
        }
        const std::string to = read<std::string>(j, "to", c_);
        {
            LoadContext::Step s(c_, "to");
            t.to = stateIndex(to);
        }
        if (j.contains("conditions")) {
            LoadContext::Step s(c_, "conditions");
            const json& list = needList(j["conditions"], c_, "conditions");
            for (size_t i = 0; i < list.size(); ++i) {
                LoadContext::Step si(c_, i);
                t.conditions.push_back(condition(list[i]));
            }
        }
        if (j.contains("hasExitTime")) t.hasExitTime = read<bool>(j, "hasExitTime", c_);
        if (j.contains("exitTime")) {
            // Counted in clip lengths and free to exceed 1: 2.5 on a 2-second clip comes at 5
            // seconds of playing time. The number alone switches nothing on, as Animator looks at
            // it only with hasExitTime.
            t.exitTime = read<float>(j, "exitTime", c_);
            LoadContext::Step s(c_, "exitTime");
            if (t.exitTime < 0)
                c_.fail(ContentError::BadValue, "the exit time must not be negative");
        }
        if (j.contains("duration")) {
            // In seconds of game time. 0 is valid and makes takeTransition jump without a blend.
            t.duration = read<float>(j, "duration", c_);
            LoadContext::Step s(c_, "duration");
            if (t.duration < 0)
                c_.fail(ContentError::BadValue, "the duration must not be negative");
        }
        if (j.contains("canTransitionToSelf"))
            t.canTransitionToSelf = read<bool>(j, "canTransitionToSelf", c_);
        // Animator's pass over the "Any" transitions never tests exit times, so one given here
        // would have no effect.
        if (t.from == AnimatorTransition::kAny && t.hasExitTime) {
            LoadContext::Step s(c_, "hasExitTime");
            c_.fail(ContentError::BrokenInvariant,
                    "a transition from \"Any\" has no source state to take an exit time from");
        }
        // Animator::conditionsHold answers true for an empty list, so nothing else would hold such
        // a transition back.
        if (t.conditions.empty() && !t.hasExitTime)
            c_.fail(
                ContentError::BadValue,
                "a transition needs conditions or an exit time, or it would be taken every frame");
        return t;
    }

    AnimatorCondition condition(const json& j) {
        needObject(j, c_, "a condition {\"parameter\", \"mode\"}");
        allowKeys(j, c_, {"parameter", "mode", "threshold"}, "a condition");
        if (!j.contains("parameter") || !j.contains("mode"))
            c_.fail(ContentError::BadValue, "a condition needs a \"parameter\" and a \"mode\"");
        AnimatorCondition cond;
        const std::string name = read<std::string>(j, "parameter", c_);
        {
            LoadContext::Step s(c_, "parameter");
            cond.parameter = parameterIndex(name);
        }
        // The reference stays good because no parameter is added once transitions are being read.
        const AnimatorParameter& p = out_.parameters[cond.parameter];
        const std::string mode = read<std::string>(j, "mode", c_);
        {
            LoadContext::Step s(c_, "mode");
            bool known = false;
            // An unknown word leaves cond.mode at its initial value, so known, not the mode, tells
            // whether one matched.
            for (ConditionMode m :
                 {ConditionMode::If, ConditionMode::IfNot, ConditionMode::Greater,
                  ConditionMode::Less, ConditionMode::Equals, ConditionMode::NotEqual})
                if (mode == modeName(m)) {
                    cond.mode = m;
                    known = true;
                }
            if (!known)
                c_.fail(
                    ContentError::UnknownName,
                    "unknown mode \"" + mode + "\" (If, IfNot, Greater, Less, Equals, NotEqual)");
            if (!fits(p.kind, cond.mode)) {
                const char* allowed = p.kind == ParameterKind::Int
                                          ? "Greater, Less, Equals or NotEqual"
                                      : p.kind == ParameterKind::Float ? "Greater or Less"
                                                                       : "If or IfNot";
                c_.fail(ContentError::BrokenInvariant, "mode " + mode + " does not apply to the " +
                                                           kindName(p.kind) + " parameter " +
                                                           inQuotes(p.name) + " (" + allowed + ")");
            }
        }
        const bool numeric = p.kind == ParameterKind::Int || p.kind == ParameterKind::Float;
        if (numeric) {
            if (!j.contains("threshold"))
                c_.fail(ContentError::BrokenInvariant,
                        "a condition on the " + std::string(kindName(p.kind)) + " parameter \"" +
                            p.name + "\" needs a \"threshold\"");
            LoadContext::Step s(c_, "threshold");
            if (p.kind == ParameterKind::Int) {
                // Read as an int and then kept in the float field that both kinds share;
                // conditionsHold casts it back before comparing.
                int v = 0;
                Codec<int>::load(v, j["threshold"], c_);
                cond.threshold = static_cast<float>(v);
            } else {
                Codec<float>::load(cond.threshold, j["threshold"], c_);
            }
        } else if (j.contains("threshold")) {
            LoadContext::Step s(c_, "threshold");
            c_.fail(ContentError::BrokenInvariant,
                    "a condition on the " + std::string(kindName(p.kind)) + " parameter \"" +
                        p.name + "\" takes no threshold");
        }
        return cond;
    }

    // Animator::conditionsHold leans on this table: its last int branch is taken as NotEqual and
    // its last float branch as Less, with no further test. Were Equals let through for a float, a
    // value of 1 against a threshold of 2 would pass as "less".
    static bool fits(ParameterKind k, ConditionMode m) {
        switch (k) {
            case ParameterKind::Bool:
            case ParameterKind::Trigger:
                return m == ConditionMode::If || m == ConditionMode::IfNot;
            case ParameterKind::Int:
                return m != ConditionMode::If && m != ConditionMode::IfNot;
            case ParameterKind::Float:
                return m == ConditionMode::Greater || m == ConditionMode::Less;
        }
        return false;
    }

    // Usable only after states() has run. The index is never negative, as fail does not return.
    int stateIndex(const std::string& name) {
        const int i = out_.stateByName(name);
        if (i < 0) c_.fail(ContentError::UnknownName, "unknown state " + inQuotes(name));
        return i;
    }

    // Ends without a return, so it depends on fail never coming back; callers index
    // out_.parameters with the result unchecked.
    int parameterIndex(const std::string& name) {
        for (size_t i = 0; i < out_.parameters.size(); ++i)
            if (out_.parameters[i].name == name) return static_cast<int>(i);
        c_.fail(ContentError::UnknownName, "unknown parameter " + inQuotes(name));
    }

    Assets& assets_;
    LoadContext& c_;
    AnimatorController& out_;
};

}  // namespace

std::unique_ptr<AnimatorController> AnimatorController::loadAsset(Assets& assets,
                                                                  const std::string& path) {
    const JsonDocument doc = assets.readJson(path);
    LoadContext c(doc.file, &assets, nullptr);
    c.setIncludes(doc.includes);
    const json& j = doc.root;
    if (!j.is_object())
        c.fail(ContentError::BadValue,
               std::string("a controller is an object, found ") + j.type_name());
    allowKeys(j, c, {"parameters", "states", "defaultState", "transitions"}, "a controller");
    if (!j.contains("states")) c.fail(ContentError::BadValue, "a controller needs \"states\"");

    // Owned from the start, so a failure in any section frees the half-filled controller.
    auto out = std::make_unique<AnimatorController>();
    out->file = path;
    Reader r(assets, c, *out);
    // Parameters first: states and transitions refer to them.
    if (j.contains("parameters")) r.parameters(j["parameters"]);
    r.states(j["states"]);
    if (j.contains("defaultState")) r.defaultState(j);
    // Read last, as it names both states and parameters. Without it the controller is still valid
    // and stays in its default state.
    if (j.contains("transitions")) r.transitions(j["transitions"]);
    return out;
}

}  // namespace engine
