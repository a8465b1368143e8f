#include "engine/scene/TemplateRef.h"

#include "engine/core/World.h"
#include "engine/scene/Assets.h"

namespace engine {

using nlohmann::json;

void Codec<TemplateRef>::load(TemplateRef& v, const json& j, LoadContext& c) {
    if (j.is_null()) {
        v = {};
        return;
    }
    if (!j.is_string())
        c.fail(ContentError::BadValue,
               std::string("expected a template name, found ") + j.type_name());
    const std::string name = j.get<std::string>();
    // A value checked before it is set from outside names a template, but builds nothing.
    if (c.probe()) {
        if (c.assets() && !c.assets()->hasTemplateFile(name))
            c.fail(ContentError::UnknownName, "unknown template " + inQuotes(name));
        return;
    }
    if (!c.assets() || !c.world())
        c.fail(ContentError::BrokenInvariant, "templates cannot be referenced here");
    if (!c.assets()->hasTemplateFile(name))
        c.fail(ContentError::UnknownName, "unknown template " + inQuotes(name));
    v.target = &c.assets()->templ(*c.world(), name);
    c.world()->expectCopies(*v.target);
}

json Codec<TemplateRef>::dump(const TemplateRef& v) {
    return v ? json(v->name) : json(nullptr);
}

}  // namespace engine
