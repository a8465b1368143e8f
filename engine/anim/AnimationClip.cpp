/*
 * Turns a clip's JSON into checked keyframe data and works out what a curve shows at a given time.
 * Loading runs from loadAsset, which reads name, length and wrap mode, hands curves and events to
 * their readers along with the length, and last prepares the curves. In play, a playing time goes
 * through clipTime first, and the curves are sampled at the result. sampleRotation reads rotations
 * that prepare stored beside the keys, so keys edited in place need prepare again.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "engine/core/Codec.h"
#include "engine/core/ContentError.h"
#include "engine/scene/Assets.h"
#include "engine/scene/JsonRead.h"

namespace engine {

using nlohmann::json;

Vec3 AnimationCurve::sample(float t) const {
    if (keys.empty()) return Vec3(0);
    // The two end checks also serve a curve with one key. Past them t lies strictly between the
    // first and last times, so the search below finds neither begin() nor end().
    if (t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    // The first key after t; keys are few, but a binary search costs nothing.
    auto it = std::upper_bound(keys.begin(), keys.end(), t,
                               [](float x, const Keyframe& k) { return x < k.time; });
    const Keyframe& b = *it;
    const Keyframe& a = *(it - 1);
    // Here a.time <= t < b.time, so the divisor is above 0. With keys at 0 and 2, t = 0.5 gives a
    // weight of 0.25.
    return lerp(a.value, b.value, (t - a.time) / (b.time - a.time));
}

// Rebuilds from scratch, so it may be called again after the keys change. Other properties end
// with no turns, which sampleRotation takes as not prepared.
void AnimationCurve::prepare() {
    turns.clear();
    if (property != AnimProperty::LocalEulerAngles) return;
    turns.reserve(keys.size());
    for (size_t i = 0; i < keys.size(); ++i) {
        const Vec3& v = keys[i].value;
        KeyTurns t;
        t.whole = quatFromEuler(v);
        for (int a = 0; a < 3; ++a) {
            // Adding 0 turns an angle of -0 into +0, the zero a blend gives, so the stored turn
            // matches a freshly made one to the bit.
            t.about[a] = axisTurn(a, v[a] + 0.0f);
            // The last key has no next one and keeps all bits clear. Keys (0, 10, 0) and (0, 90,
            // 0) share x and z, so the first gets 1 | 4 = 5. An infinite angle is left to the
            // blend, which need not return it unchanged.
            if (i + 1 < keys.size() && v[a] == keys[i + 1].value[a] && std::isfinite(v[a]))
                t.heldToNext |= static_cast<uint8_t>(1u << a);
        }
        turns.push_back(t);
    }
}

namespace {

// p * q. Where no fused multiply-add can merge the sums (x86-64's baseline),
// glm's product is made in four lanes at once: each lane makes the same four
// products and adds them in the same order, so the bits are glm's.
Quat product(const Quat& p, const Quat& q) {
#if !defined(__x86_64__) || defined(__FMA__)
    // With fused multiply-add the compiler may round the two forms differently, so glm's own
    // product is used there.
    return p * q;
#else
    using Lanes = float __attribute__((vector_size(16)));  // x, y, z, w as Quat keeps them
    // The memcpy calls below move whole quaternions in and out of the lanes, which needs equal
    // sizes.
    static_assert(sizeof(Quat) == sizeof(Lanes));
    Lanes a, b;
    std::memcpy(&a, &p, sizeof a);
    std::memcpy(&b, &q, sizeof b);
    const Lanes t1 = __builtin_shufflevector(a, a, 3, 3, 3, 3) * b;
    const Lanes t2 =
        __builtin_shufflevector(a, a, 0, 1, 2, 0) * __builtin_shufflevector(b, b, 3, 3, 3, 0);
    const Lanes t3 =
        __builtin_shufflevector(a, a, 1, 2, 0, 1) * __builtin_shufflevector(b, b, 2, 0, 1, 1);
    const Lanes t4 =
        __builtin_shufflevector(a, a, 2, 0, 1, 2) * __builtin_shufflevector(b, b, 1, 2, 0, 2);
    // w = pw qw - px qx - py qy - pz qz; x = pw qx + px qw + py qz - pz qy, and so on.
    const Lanes sign = {1, 1, 1, -1};
    // The sign flips t2 and t3 in the w lane only, while t4 is subtracted in all four. The
    // brackets fix the order of the sums; regrouping them could change the last bits.
    const Lanes r = ((t1 + t2 * sign) + t3 * sign) - t4;
    Quat out;
    std::memcpy(&out, &r, sizeof out);
    return out;
#endif
}

}  // namespace

Quat AnimationCurve::sampleRotation(float t, Vec3& euler) const {
    // Without turns that match the keys in number, this takes the plain route through the Euler
    // angles. The count is the only test, so a changed value with the same count goes unnoticed.
    if (turns.size() != keys.size() || keys.empty()) {
        euler = sample(t);
        return quatFromEuler(euler);
    }
    // The end checks are those of sample(), so at and beyond the ends both show the same key, here
    // with its rotation ready made.
    if (t <= keys.front().time) {
        euler = keys.front().value;
        return turns.front().whole;
    }
    if (t >= keys.back().time) {
        euler = keys.back().value;
        return turns.back().whole;
    }
    // As sample() finds and blends the two keys.
    const auto at = static_cast<size_t>(
        std::upper_bound(keys.begin(), keys.end(), t,
                         [](float x, const Keyframe& k) { return x < k.time; }) -
        keys.begin());
    const Keyframe& ka = keys[at - 1];
    const Keyframe& kb = keys[at];
    euler = lerp(ka.value, kb.value, (t - ka.time) / (kb.time - ka.time));
    // An angle the two keys share comes out of the blend as that angle plus 0.
    const KeyTurns& from = turns[at - 1];
    // The bits belong to the earlier key of the pair. Bit 0 is x, bit 1 is y and bit 2 is z, hence
    // the masks 1, 2 and 4 below.
    const unsigned held = from.heldToNext;
    // axisTurn's own sum, made here without the call: most samples turn one
    // angle (a coin's spin).
    auto turn = [](const Vec3& axis, float degrees) {
        return glm::angleAxis(glm::radians(degrees), axis);
    };
    const Quat y = (held & 2u) ? from.about[1] : turn({0, 1, 0}, euler.y);
    const Quat x = (held & 1u) ? from.about[0] : turn({1, 0, 0}, euler.x);
    const Quat z = (held & 4u) ? from.about[2] : turn({0, 0, 1}, euler.z);
    // The order is y * x * z, grouped from the left. Quaternion products do not commute, so
    // another order gives another rotation, and another grouping may round differently.
    return product(product(y, x), z);
}

void AnimationClip::prepare() {
    for (AnimationCurve& c : curves) c.prepare();
}

float AnimationClip::clipTime(double t) const {
    if (loops()) {
        // fmod's exact answer without its cost, which grows with the cycles
        // played: k * l is exact (l has a float's 24 bits), and so is t - k * l,
        // both lying within a factor of 2 (Sterbenz); a k that t / l rounded
        // one off is set right.
        const double l = length;
        // Below this bound k needs at most 28 bits, and with the length's 24 the product fits a
        // double's 53. Negative and larger times take the fmod route.
        if (t >= 0 && t < 0x1p28 * l) {
            // For a length of 1.5 and t = 4, k is 2 and r is 1. At t = 3, r is 0: a looping clip
            // at a whole number of cycles shows its start.
            const double k = std::floor(t / l);
            double r = t - k * l;
            if (r < 0)
                r = t - (k - 1) * l;
            else if (r >= l)
                r = t - (k + 1) * l;
            return static_cast<float>(r);
        }
        double r = std::fmod(t, static_cast<double>(length));
        // fmod keeps the sign of t, as when a clip plays backwards past 0. With a length of 2,
        // -0.5 stays -0.5 and becomes 1.5 here.
        if (r < 0) r += length;
        return static_cast<float>(r);
    }
    // Once and Clamp clips share this; they differ only in whether play ends, which the player
    // decides.
    return static_cast<float>(std::clamp(t, 0.0, static_cast<double>(length)));
}

// readProperty compares file text with these strings, so changing one changes the clip format as
// well as the messages.
const char* propertyName(AnimProperty p) {
    switch (p) {
        case AnimProperty::LocalPosition:
            return "localPosition";
        case AnimProperty::LocalEulerAngles:
            return "localEulerAngles";
        case AnimProperty::LocalScale:
            return "localScale";
    }
    return "?";
}

namespace {

std::string defaultName(const std::string& path) {
    return assetjson::stemOf(path, {".clip.json", ".json", ".clip"});
}

using assetjson::allowKeys;
using assetjson::read;

// A number as a person would write it (0.3, not 0.30000001192092896).
std::string number(float v) {
    // %g keeps six significant digits, so 1234567 prints as 1.23457e+06. The result goes into
    // error messages only, and its longest form fits the buffer.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
    return buf;
}

void checkPath(const std::string& path, LoadContext& c) {
    // An empty path means the animated object itself. It must leave here, as front() and back()
    // need at least one character.
    if (path.empty()) return;
    if (path.front() == '/' || path.back() == '/' || path.find("//") != std::string::npos)
        c.fail(ContentError::MalformedFile,
               "malformed child path \"" + path +
                   "\" (names joined by single '/', no leading or trailing '/')");
}

// The caller makes sure that "property" exists, since indexing a const json object with a missing
// key is undefined.
AnimProperty readProperty(const json& j, LoadContext& c) {
    LoadContext::Step s(c, "property");
    std::string name;
    Codec<std::string>::load(name, j["property"], c);
    for (AnimProperty p :
         {AnimProperty::LocalPosition, AnimProperty::LocalEulerAngles, AnimProperty::LocalScale})
        if (name == propertyName(p)) return p;
    // Nothing is returned after this call, so the function relies on fail() throwing.
    c.fail(ContentError::UnknownName, "unknown property " + inQuotes(name) +
                                          " (localPosition, localEulerAngles or localScale)");
}

// Needs the clip's length, already checked, to bound the key times. A missing path leaves "", the
// animated object itself.
AnimationCurve readCurve(const json& j, float length, LoadContext& c) {
    if (!j.is_object())
        c.fail(ContentError::BadValue,
               std::string("expected a curve object, found ") + j.type_name());
    allowKeys(j, c, {"path", "property", "keys"}, "a curve");
    AnimationCurve curve;
    if (j.contains("path")) {
        curve.path = read<std::string>(j, "path", c);
        LoadContext::Step s(c, "path");
        checkPath(curve.path, c);
    }
    if (!j.contains("property")) c.fail(ContentError::BadValue, "a curve needs a \"property\"");
    curve.property = readProperty(j, c);
    if (!j.contains("keys")) c.fail(ContentError::BadValue, "a curve needs \"keys\"");
    LoadContext::Step sk(c, "keys");
    const json& keys = j["keys"];
    if (!keys.is_array() || keys.empty())
        c.fail(ContentError::BadValue, "expected a non-empty list of keys");
    for (size_t i = 0; i < keys.size(); ++i) {
        LoadContext::Step si(c, i);
        const json& k = keys[i];
        if (!k.is_object())
            c.fail(ContentError::BadValue,
                   std::string("expected a key {\"time\", \"value\"}, found ") + k.type_name());
        allowKeys(k, c, {"time", "value"}, "a key");
        if (!k.contains("time") || !k.contains("value"))
            c.fail(ContentError::BadValue, "a key needs \"time\" and \"value\"");
        Keyframe key;
        key.time = read<float>(k, "time", c);
        {
            // The braces end this step before the value is read, so a bad value is not reported
            // under "time".
            LoadContext::Step st(c, "time");
            // Both ends are allowed: a clip of length 2 may have keys at exactly 0 and 2.
            if (key.time < 0 || key.time > length)
                c.fail(ContentError::BadValue, "time " + k["time"].dump() +
                                                   " outside the clip [0, " + number(length) + "]");
            // Equal times fail too. The binary search in sampling needs sorted keys, and they are
            // not sorted here but refused.
            if (!curve.keys.empty() && key.time <= curve.keys.back().time)
                c.fail(ContentError::BrokenInvariant,
                       "keys out of order: time " + k["time"].dump() + " does not come after " +
                           keys[i - 1]["time"].dump());
        }
        key.value = read<Vec3>(k, "value", c);
        // Each key is either added or ends the load, so curve.keys and the JSON list keep the same
        // indices, which the order message above counts on.
        curve.keys.push_back(key);
    }
    return curve;
}

// Checks the event's form and time only. Whether the object has such an operation depends on the
// component that holds the clip, so Animation tests that in its own check.
AnimationEvent readEvent(const json& j, float length, LoadContext& c) {
    if (!j.is_object())
        c.fail(ContentError::BadValue,
               std::string("expected an event object, found ") + j.type_name());
    allowKeys(j, c, {"time", "function", "stringParameter"}, "an event");
    if (!j.contains("time") || !j.contains("function"))
        c.fail(ContentError::BadValue, "an event needs \"time\" and \"function\"");
    AnimationEvent e;
    e.time = read<float>(j, "time", c);
    if (e.time < 0 || e.time > length) {
        LoadContext::Step s(c, "time");
        c.fail(ContentError::BadValue,
               "time " + j["time"].dump() + " outside the clip [0, " + number(length) + "]");
    }
    e.function = read<std::string>(j, "function", c);
    if (e.function.empty()) {
        LoadContext::Step s(c, "function");
        c.fail(ContentError::BadValue, "empty operation name");
    }
    // Without the parameter the string stays empty.
    if (j.contains("stringParameter"))
        e.stringParameter = read<std::string>(j, "stringParameter", c);
    return e;
}

}  // namespace

std::unique_ptr<AnimationClip> AnimationClip::loadAsset(Assets& assets, const std::string& path) {
    const JsonDocument doc = assets.readJson(path);
    LoadContext c(doc.file, &assets, nullptr);
    c.setIncludes(doc.includes);
    const json& j = doc.root;
    if (!j.is_object())
        c.fail(ContentError::BadValue, std::string("a clip is an object, found ") + j.type_name());
    allowKeys(j, c, {"name", "length", "wrapMode", "curves", "events"}, "a clip");

    auto clip = std::make_unique<AnimationClip>();
    clip->file = path;
    // Only a missing name falls back to the path; a name given as "" is an error below.
    clip->name = j.contains("name") ? read<std::string>(j, "name", c) : defaultName(path);
    if (clip->name.empty()) {
        LoadContext::Step s(c, "name");
        c.fail(ContentError::BadValue, "empty clip name");
    }
    if (!j.contains("length"))
        c.fail(ContentError::BadValue, "a clip needs a \"length\" in seconds");
    clip->length = read<float>(j, "length", c);
    // Written as a negated test so that NaN would fail as well. clipTime and normalizedTime divide
    // by the length, and the curves and events read below are checked against it.
    if (!(clip->length > 0)) {
        LoadContext::Step s(c, "length");
        c.fail(ContentError::BadValue, "the length must be greater than 0");
    }
    // Without this key the clip keeps the default mode, Once.
    if (j.contains("wrapMode")) {
        const std::string mode = read<std::string>(j, "wrapMode", c);
        LoadContext::Step s(c, "wrapMode");
        if (mode == "loop")
            clip->wrapMode = WrapMode::Loop;
        else if (mode == "once")
            clip->wrapMode = WrapMode::Once;
        else if (mode == "clamp")
            clip->wrapMode = WrapMode::Clamp;
        else
            c.fail(ContentError::UnknownName,
                   "unknown wrap mode " + inQuotes(mode) + " (loop, once or clamp)");
    }

    if (j.contains("curves")) {
        LoadContext::Step s(c, "curves");
        const json& list = j["curves"];
        if (!list.is_array())
            c.fail(ContentError::BadValue,
                   std::string("expected a list of curves, found ") + list.type_name());
        for (size_t i = 0; i < list.size(); ++i) {
            LoadContext::Step si(c, i);
            AnimationCurve curve = readCurve(list[i], clip->length, c);
            // The path and property together identify a curve: one object may have a position and
            // a scale curve, but not two position curves.
            for (const AnimationCurve& other : clip->curves)
                if (other.path == curve.path && other.property == curve.property)
                    c.fail(ContentError::BrokenInvariant, std::string("a second curve of ") +
                                                              propertyName(curve.property) +
                                                              " on " + inQuotes(curve.path));
            clip->curves.push_back(std::move(curve));
        }
    }
    if (j.contains("events")) {
        LoadContext::Step s(c, "events");
        const json& list = j["events"];
        if (!list.is_array())
            c.fail(ContentError::BadValue,
                   std::string("expected a list of events, found ") + list.type_name());
        for (size_t i = 0; i < list.size(); ++i) {
            LoadContext::Step si(c, i);
            // Unlike keys, events may stand in any order in the file, as they are sorted
            // afterwards. Times 0.5, 0.2, 0.5 become 0.2, 0.5, 0.5, the two equal ones in file
            // order.
            clip->events.push_back(readEvent(list[i], clip->length, c));
        }
        // Events at one time keep the file's order.
        std::stable_sort(
            clip->events.begin(), clip->events.end(),
            [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    }
    // Comes last, once all curves are in place, because the turns are made from the final keys.
    clip->prepare();
    return clip;
}

}  // namespace engine
