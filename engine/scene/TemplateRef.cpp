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
    if (!c.assets() || !c.world())
        c.fail(ContentError::BrokenInvariant, "templates cannot be referenced here");
    const std::string name = j.get<std::string>();
    if (!c.assets()->hasTemplateFile(name))
        c.fail(ContentError::UnknownName, "unknown template \"" + name + "\"");
    v.target = &c.assets()->templ(*c.world(), name);
    c.world()->expectCopies(*v.target);
}

json Codec<TemplateRef>::dump(const TemplateRef& v) {
    return v ? json(v->name) : json(nullptr);
}

}  // namespace engine
