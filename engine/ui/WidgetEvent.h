#pragma once
// What a widget does when it is used: a button's click, a slider's new value.
// A WidgetEvent holds authored calls (a target component and the name of one of
// its type's operations, from scene data) and listeners added in code. Invoking
// it runs the authored calls in order, then the listeners in the order added.
//
// Scene data: a list of calls,
//   "onClick": [{"target": {"ref": "gui"}, "operation": "clickPause"}]
// The target is a component id, or an object id: then the first component of
// that object whose type has the operation. Operations are those registered
// with TypeBuilder::op (no argument) and, for events that carry a number,
// those registered with floatOperation (they receive the number).
#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/core/Codec.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

// ---- operations that take a number

struct FloatOpInfo {
    std::string name;
    std::function<void(Component&, float)> call;
};

void addFloatOperation(std::type_index type, FloatOpInfo op);
const FloatOpInfo* findFloatOperation(const TypeInfo& type, std::string_view name);

// Registers `fn` as an operation taking a number; call it from the type's reflect:
//   static void reflect(TypeBuilder<Mixer>& b) { floatOperation(b, "SetSfxLvl", &Mixer::SetSfxLvl);
//   }
template <class T>
void floatOperation(TypeBuilder<T>&, std::string name, void (T::*fn)(float)) {
    addFloatOperation(
        typeid(T), {std::move(name), [fn](Component& c, float v) { (static_cast<T&>(c).*fn)(v); }});
}

// ---- one authored call

struct WidgetCall {
    Ref<Component> target;
    std::string operation;

    // Runs the operation without an argument; nothing when the target is gone.
    void run() const;
    // Runs the operation with `value` if it takes a number, else without.
    void run(float value) const;
    // Why this call cannot run ("" when it can). `withNumber`: float operations count.
    std::string fault(bool withNumber) const;
};

template <>
struct Codec<WidgetCall> {
    static void load(WidgetCall& v, const nlohmann::json& j, LoadContext& c);
    static nlohmann::json dump(const WidgetCall& v);
};

// Throws CheckFailure at "field/i/operation" (".../target" when it has none)
// for the first call that cannot run.
void checkCalls(const std::vector<WidgetCall>& calls, const std::string& field, bool withNumber);

// ---- the event

using ListenerId = uint64_t;

template <class... Args>
class WidgetEvent {
public:
    using Listener = std::function<void(Args...)>;

    std::vector<WidgetCall> calls;  // authored

    // Adds a listener; keep the id to remove it.
    ListenerId addListener(Listener fn) {
        listeners_.emplace_back(++lastId_, std::move(fn));
        return lastId_;
    }
    // False when no listener had that id.
    bool removeListener(ListenerId id) {
        return std::erase_if(listeners_, [id](const auto& l) { return l.first == id; }) != 0;
    }
    void removeAllListeners() { listeners_.clear(); }
    size_t listenerCount() const { return listeners_.size(); }

    // Listeners removed while the event runs are not called; ones added wait
    // for the next time.
    void invoke(Args... args) {
        for (const WidgetCall& call : calls) call.run(args...);
        // Ids grow, so the list stays sorted and the next listener is the first
        // with an id past the last one called, however the list changed meanwhile.
        const ListenerId last = lastId_;
        ListenerId done = 0;
        for (;;) {
            auto it = std::upper_bound(listeners_.begin(), listeners_.end(), done,
                                       [](ListenerId id, const auto& l) { return id < l.first; });
            if (it == listeners_.end() || it->first > last) break;
            done = it->first;
            Listener fn = it->second;  // a copy: the listener may remove itself
            fn(args...);
        }
    }

private:
    std::vector<std::pair<ListenerId, Listener>> listeners_;
    ListenerId lastId_ = 0;
};

template <class... Args>
struct Codec<WidgetEvent<Args...>> {
    static void load(WidgetEvent<Args...>& v, const nlohmann::json& j, LoadContext& c) {
        Codec<std::vector<WidgetCall>>::load(v.calls, j, c);
    }
    static nlohmann::json dump(const WidgetEvent<Args...>& v) {
        return Codec<std::vector<WidgetCall>>::dump(v.calls);
    }
};

}  // namespace engine
