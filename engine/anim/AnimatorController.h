#pragma once
// An animation controller: a state machine over clips, driven by named
// parameters. It is an asset read from JSON (format in docs/animation.md) and
// shared by every Animator that uses it; the running values live in the
// Animator. Indices below are positions in the controller's own lists.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Assets;
class AnimationClip;

enum class ParameterKind { Bool, Int, Float, Trigger };

struct AnimatorParameter {
    std::string name;
    int id = 0;  // Animator::stringToHash(name)
    ParameterKind kind = ParameterKind::Bool;
    // The start value: bool and trigger use b, int uses i, float uses f.
    bool b = false;
    int i = 0;
    float f = 0;
};

enum class ConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorCondition {
    int parameter = 0;
    ConditionMode mode = ConditionMode::If;
    float threshold = 0;  // Greater, Less, Equals, NotEqual
};

struct AnimatorState {
    std::string name;
    const AnimationClip* clip = nullptr;
    std::string clipPath;
    float speed = 1;
    int speedParameter = -1;  // a float parameter multiplying speed, or -1
};

struct AnimatorTransition {
    static constexpr int kAny = -1;
    int from = kAny;  // a state, or kAny
    int to = 0;
    std::vector<AnimatorCondition> conditions;  // all must hold
    bool hasExitTime = false;
    float exitTime = 1;                // normalized time of the source state
    float duration = 0;                // cross-fade seconds
    bool canTransitionToSelf = false;  // for "Any" transitions
};

class AnimatorController {
public:
    std::string file;
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;  // file order
    int defaultState = 0;

    int parameterById(int id) const;  // -1 when there is none
    int stateByName(std::string_view name) const;

    // Reads a controller file and the clips it names. Throws ContentError.
    static std::unique_ptr<AnimatorController> loadAsset(Assets& assets, const std::string& path);
};

// The id of a parameter name (32-bit FNV-1a); Animator::stringToHash.
int parameterHash(std::string_view name);

const char* kindName(ParameterKind k);
const char* modeName(ConditionMode m);

}  // namespace engine
