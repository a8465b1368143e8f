/*
 * Resolves template names in content to Template pointers, and writes them back as names. Loading
 * a field goes through templateNamed, which checks and reads the template, and then announces
 * coming copies to the world; a probe stops after checking the name.
 */
#include "engine/scene/TemplateRef.h"

#include "engine/core/World.h"
#include "engine/scene/Assets.h"

namespace engine {

using nlohmann::json;

namespace {
std::string nameIn(const json& j, LoadContext& c) {
    if (!j.is_string())
        c.fail(ContentError::BadValue,
               std::string("expected a template name, found ") + j.type_name());
    return j.get<std::string>();
}
}  // namespace

const Template* templateNamed(const json& j, LoadContext& c) {
    if (j.is_null()) return nullptr;
    const std::string name = nameIn(j, c);
    // Reading a template needs both the assets and a world to build in, so a context lacking
    // either is refused.
    if (!c.assets() || !c.world())
        c.fail(ContentError::BrokenInvariant, "templates cannot be referenced here");
    if (!c.assets()->hasTemplateFile(name))
        c.fail(ContentError::UnknownName, "unknown template " + inQuotes(name));
    return &c.assets()->templ(*c.world(), name);
}

void Codec<TemplateRef>::load(TemplateRef& v, const json& j, LoadContext& c) {
    // A value checked before it is set from outside names a template, but builds nothing.
    if (c.probe()) {
        // The target is left untouched on every path through a probe.
        if (j.is_null()) return;
        const std::string name = nameIn(j, c);
        if (c.assets() && !c.assets()->hasTemplateFile(name))
            c.fail(ContentError::UnknownName, "unknown template " + inQuotes(name));
        return;
    }
    v.target = templateNamed(j, c);
    if (v.target) c.world()->expectCopies(*v.target);
}

json Codec<TemplateRef>::dump(const TemplateRef& v) {
    return v ? json(v->name) : json(nullptr);
}

}  // namespace engine
