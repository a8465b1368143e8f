/*
 * Reads authored widget calls from scene data, checks them and runs them. A call keeps only a
 * target and an operation name, and the name is looked up on the target's type at each run.
 * Operations without an argument come from the type's own list, those taking a number from a
 * process-wide table kept here. Running a call that cannot work does nothing, so mistakes show
 * only through load and checkCalls.
 */
#include "engine/ui/WidgetEvent.h"

#include <map>

#include "engine/core/Object.h"

namespace engine {

using nlohmann::json;

namespace {
std::map<std::type_index, std::vector<FloatOpInfo>>& floatOps() {
    static std::map<std::type_index, std::vector<FloatOpInfo>> ops;
    return ops;
}

// Argument-less operations fit either sort of event, since a number can simply be dropped; float
// operations fit only when there is a number to pass.
bool canRun(const TypeInfo& type, const std::string& op, bool withNumber) {
    if (const OpInfo* o = type.op(op); o && o->arg == ArgKind::None) return true;
    return withNumber && findFloatOperation(type, op);
}
}  // namespace

// The first registration of a name wins for a type. Adding may move the list's elements, so a
// pointer from findFloatOperation must not be kept across a later add for the same type.
void addFloatOperation(std::type_index type, FloatOpInfo op) {
    auto& list = floatOps()[type];
    for (const auto& existing : list)
        if (existing.name == op.name) return;  // registered once, like types
    list.push_back(std::move(op));
}

const FloatOpInfo* findFloatOperation(const TypeInfo& type, std::string_view name) {
    const auto& ops = floatOps();
    auto it = ops.find(type.type);
    if (it == ops.end()) return nullptr;
    for (const auto& op : it->second)
        if (op.name == name) return &op;
    return nullptr;
}

void WidgetCall::run() const {
    Component* c = target.get();
    if (!c) return;
    if (const OpInfo* op = c->type().op(operation); op && op->arg == ArgKind::None)
        op->call(*c, {});
}

void WidgetCall::run(float value) const {
    Component* c = target.get();
    if (!c) return;
    // The float operation is tried first, so it wins when a type has both forms under one name.
    if (const FloatOpInfo* op = findFloatOperation(c->type(), operation)) {
        op->call(*c, value);
        return;
    }
    run();
}

std::string WidgetCall::fault(bool withNumber) const {
    const Component* c = target.get();
    if (!c) return "the call has no target";
    const TypeInfo& type = c->type();
    // The reasons below are reached only by a call that cannot run, and go from the most specific
    // to the unknown name.
    if (canRun(type, operation, withNumber)) return {};
    if (const OpInfo* o = type.op(operation); o && o->arg == ArgKind::String)
        return "operation " + inQuotes(operation) + " of " + type.name +
               " takes a text argument, which a widget cannot give";
    if (const OpInfo* o = type.op(operation); o && o->arg != ArgKind::None)
        return "operation " + inQuotes(operation) + " of " + type.name + " takes " +
               argKindName(o->arg) + ", which a widget cannot give";
    if (!withNumber && findFloatOperation(type, operation))
        return "operation " + inQuotes(operation) + " of " + type.name +
               " takes a number, which this event does not carry";
    return "unknown operation " + inQuotes(operation) + " of " + type.name;
}

void Codec<WidgetCall>::load(WidgetCall& v, const json& j, LoadContext& c) {
    if (!j.is_object())
        c.fail(ContentError::BadValue,
               std::string("expected a call {\"target\": {\"ref\": \"id\"}, \"operation\": "
                           "\"name\"}, found ") +
                   j.type_name());
    // Unknown keys are refused before the required ones are looked for, so a misspelt "operation"
    // is reported as the key that was written, not as a missing one.
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "target" && it.key() != "operation") {
            LoadContext::Step s(c, it.key());
            c.fail(ContentError::UnknownName,
                   "unknown key of a call (a call has \"target\" and \"operation\")");
        }
    if (!j.contains("operation")) c.fail(ContentError::BadValue, "a call needs an \"operation\"");
    {
        // The operation is read before the target because picking a component of an object below
        // depends on it.
        LoadContext::Step s(c, "operation");
        Codec<std::string>::load(v.operation, j["operation"], c);
    }
    if (!j.contains("target")) c.fail(ContentError::BadValue, "a call needs a \"target\"");
    LoadContext::Step s(c, "target");
    const std::string id = refId(j["target"], c);
    if (id.empty()) c.fail(ContentError::BadValue, "a call needs a target");
    // A component named directly is taken without looking at its operations; whether it can run
    // the call is left to fault.
    if (Component* comp = c.componentById(id)) {
        v.target = comp;
        return;
    }
    const Object* o = c.objectById(id);
    if (!o) c.fail(ContentError::UnknownName, "unknown object or component " + inQuotes(id));
    // An object stands for its first component that can run the operation.
    for (size_t i = 0; i < o->componentCount(); ++i)
        if (canRun(o->component(i).type(), v.operation, true)) {
            v.target = &o->component(i);
            return;
        }
    c.fail(ContentError::UnknownName,
           "no component of object " + inQuotes(id) + " has an operation " + inQuotes(v.operation));
}

json Codec<WidgetCall>::dump(const WidgetCall& v) {
    return {{"target", dumpRefName(v.target ? &v.target->object() : nullptr)},
            {"operation", v.operation}};
}

void checkCalls(const std::vector<WidgetCall>& calls, const std::string& field, bool withNumber) {
    for (size_t i = 0; i < calls.size(); ++i) {
        std::string fault = calls[i].fault(withNumber);
        if (fault.empty()) continue;
        // With a live target the operation is at fault. For example, a bad operation in the third
        // call of "onClick" is reported at "onClick/2/operation".
        const char* key = calls[i].target ? "operation" : "target";
        throw CheckFailure{field + "/" + std::to_string(i) + "/" + key, std::move(fault)};
    }
}

}  // namespace engine
