/*
 * Reads a model from JSON, checks it and merges its parts into one mesh a material. loadAsset
 * settles the name and hands the root to readModel, which reads each part, builds the model
 * through fromParts and then calls itself for a "far" model, so a chain of plainer models is built
 * from the outside in and owned link by link. Parts and shapes are parallel lists matched by index
 * throughout.
 */
#include "engine/render/Model.h"

#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/ContentError.h"
#include "engine/render/Material.h"
#include "engine/scene/Assets.h"
#include "engine/scene/JsonRead.h"

namespace engine {

using nlohmann::json;
using namespace assetjson;

namespace {

// A whole number from `key` within [lo, hi].
int readCount(const json& j, const char* key, int lo, int hi, LoadContext& c) {
    // Both ends are allowed: segments of 3 and of 64 pass, 2 and 65 fail.
    const int n = read<int>(j, key, c);
    if (n < lo || n > hi)
        failAt(ContentError::BrokenInvariant, c, key,
               std::string(key) + " run from " + std::to_string(lo) + " to " + std::to_string(hi));
    return n;
}

// Returns the part and fills `shape` beside it. Keys that are absent leave the defaults of both in
// place, so the caller must pass a fresh shape. The mesh is read before segments and rings because
// whether those are allowed depends on the primitive.
Model::Part readPart(const json& j, Assets& assets, LoadContext& c, Model::PartShape& shape) {
    if (!j.is_object())
        c.fail(ContentError::BadValue,
               std::string("expected a part object, found ") + j.type_name());
    allowKeys(j, c,
              {"name", "mesh", "material", "position", "rotation", "scale", "segments", "rings",
               "uvRect"},
              "a part");
    Model::Part p;
    if (j.contains("name")) p.name = read<std::string>(j, "name", c);
    if (!j.contains("mesh"))
        c.fail(ContentError::BadValue,
               std::string("a part needs a \"mesh\" (") + primitiveNameList() + ")");
    const std::string mesh = read<std::string>(j, "mesh", c);
    if (auto prim = primitiveFromName(mesh))
        p.mesh = *prim;
    else
        failAt(ContentError::UnknownName, c, "mesh",
               "unknown primitive " + inQuotes(mesh) + " (" + primitiveNameList() + ")");
    if (j.contains("material") && !j["material"].is_null()) {
        const std::string path = read<std::string>(j, "material", c);
        LoadContext::Step s(c, "material");
        if (!assets.fileExists(path))
            c.fail(ContentError::UnknownName, "unknown material " + inQuotes(path));
        p.material = &assets.get<Material>(path);
    }
    if (j.contains("position")) p.position = read<Vec3>(j, "position", c);
    if (j.contains("rotation")) p.rotation = read<Vec3>(j, "rotation", c);
    if (j.contains("scale")) {
        p.scale = read<Vec3>(j, "scale", c);
        // Besides vanishing, a zero on one axis would leave the part's matrix without an inverse,
        // and MeshData::append needs the inverse transpose to turn the normals. Negative scales
        // pass.
        if (p.scale.x == 0 || p.scale.y == 0 || p.scale.z == 0)
            failAt(ContentError::BrokenInvariant, c, "scale",
                   "a part's scale has no zero (it would vanish)");
    }
    if (j.contains("segments")) {
        if (!primitiveIsRound(p.mesh))
            failAt(ContentError::BrokenInvariant, c, "segments",
                   "only a cylinder, cone, sphere or capsule has segments");
        shape.detail.segments =
            readCount(j, "segments", MeshDetail::kMinSegments, MeshDetail::kMaxSegments, c);
    }
    if (j.contains("rings")) {
        if (!primitiveHasRings(p.mesh))
            failAt(ContentError::BrokenInvariant, c, "rings", "only a sphere or capsule has rings");
        shape.detail.rings = readCount(j, "rings", MeshDetail::kMinRings, MeshDetail::kMaxRings, c);
    }
    if (j.contains("uvRect")) {
        const auto r = read<std::vector<float>>(j, "uvRect", c);
        if (r.size() != 4) failAt(ContentError::BadValue, c, "uvRect", "expected [u0, v0, u1, v1]");
        shape.uvRect = Vec4(r[0], r[1], r[2], r[3]);
        // Only equal ends are refused. A rect that runs backwards, such as [1, 0, 0, 1], passes
        // and mirrors the texture in u.
        if (shape.uvRect.x == shape.uvRect.z || shape.uvRect.y == shape.uvRect.w)
            failAt(ContentError::BrokenInvariant, c, "uvRect",
                   "a uvRect of no width or height squeezes the texture to a line");
    }
    return p;
}

// Serves both the model itself and, by recursion, each far model; `farOne` switches the allowed
// keys and the wording of errors. A far model has no "name" key and takes the name of the model it
// belongs to.
std::unique_ptr<Model> readModel(const json& j, Assets& assets, LoadContext& c,
                                 const std::string& name, bool farOne) {
    if (!j.is_object())
        c.fail(ContentError::BadValue, std::string(farOne ? "a far model" : "a model") +
                                           " is an object, found " + j.type_name());
    if (farOne)
        allowKeys(j, c, {"from", "parts", "far"}, "a far model");
    else
        allowKeys(j, c, {"name", "parts", "far"}, "a model");
    if (!j.contains("parts")) c.fail(ContentError::BadValue, "a model needs \"parts\"");
    std::vector<Model::Part> parts;
    std::vector<Model::PartShape> shapes;
    {
        LoadContext::Step s(c, "parts");
        const json& list = j["parts"];
        if (!list.is_array() || list.empty())
            c.fail(ContentError::BadValue, "expected a non-empty list of parts");
        // One shape a part from the start, so readPart can fill shapes[i] in place and a part that
        // sets none of its keys keeps the defaults.
        shapes.resize(list.size());
        for (size_t i = 0; i < list.size(); ++i) {
            LoadContext::Step si(c, i);
            parts.push_back(readPart(list[i], assets, c, shapes[i]));
        }
    }
    auto model = Model::fromParts(name, std::move(parts), std::move(shapes));
    if (j.contains("far")) {
        LoadContext::Step s(c, "far");
        const json& f = j["far"];
        auto far = readModel(f, assets, c, name, true);
        if (!f.contains("from"))
            c.fail(ContentError::BadValue, "a far model needs \"from\" (metres from the eye)");
        const float from = read<float>(f, "from", c);
        // Written as a negation so that NaN fails too.
        if (!(from > 0))
            failAt(ContentError::BrokenInvariant, c, "from", "a far model starts above 0 metres");
        // Model::at walks the chain and stops at the first distance not reached. With 25 and then
        // 60, an eye 40 away gets the first far model (1600 is past 625 but short of 3600). Were
        // the inner one to start at 10, the walk would run straight past the middle model, which
        // could never be drawn.
        if (far->far() && !(far->farFrom() > from))
            failAt(ContentError::BrokenInvariant, c, "from",
                   "a far model's own \"far\" has to start farther out than it");
        model->setFar(from, std::move(far));
    }
    return model;
}

}  // namespace

// Checks nothing itself: the rules on `from` are enforced in readModel, so code that calls this
// directly has to keep them.
void Model::setFar(float from, std::unique_ptr<Model> far) {
    farFrom_ = from;
    far_ = std::move(far);
}

std::unique_ptr<Model> Model::fromParts(std::string name, std::vector<Part> parts,
                                        std::vector<PartShape> shapes) {
    auto m = std::make_unique<Model>();
    m->name_ = std::move(name);
    m->parts_ = std::move(parts);
    m->shapes_ = std::move(shapes);
    // Evens the lists out, since merge indexes shapes_ by part: an empty or short list is filled
    // up with default shapes, and extra entries are dropped.
    m->shapes_.resize(m->parts_.size());
    m->merge();
    return m;
}

void Model::merge() {
    batches_.clear();
    bounds_ = {};
    for (size_t i = 0; i < parts_.size(); ++i) {
        const Part& p = parts_[i];
        const PartShape& shape = shapes_[i];
        Batch* batch = nullptr;
        // Materials are compared by address, and nullptr counts as one like the others, so the
        // parts that leave the material to the renderer share a batch.
        for (Batch& b : batches_)
            if (b.material == p.material) batch = &b;
        if (!batch) {
            // Growing the list may move the batches, so `batch` is looked up anew for each part
            // and not kept across rounds.
            batches_.push_back({p.material, MeshData()});
            batch = &batches_.back();
        }
        // Scale acts first, then rotation, then position, so a part is stretched along its own
        // axes and its position is not scaled.
        const Mat4 t = glm::translate(Mat4(1), p.position) *
                       glm::mat4_cast(quatFromEuler(p.rotation)) * glm::scale(Mat4(1), p.scale);
        batch->mesh.append(primitiveMesh(p.mesh, shape.detail), t, shape.uvRect);
    }
    for (const Batch& b : batches_) bounds_.add(b.mesh.bounds);
}

std::unique_ptr<Model> Model::loadAsset(Assets& assets, const std::string& path) {
    const JsonDocument doc = assets.readJson(path);
    LoadContext c(doc.file, &assets, nullptr);
    c.setIncludes(doc.includes);
    const json& j = doc.root;
    // The name is read only from an object; any other root falls back to the file's stem and gets
    // as far as readModel, which reports the wrong type.
    const std::string name = j.is_object() && j.contains("name")
                                 ? read<std::string>(j, "name", c)
                                 : stemOf(path, {".model.json", ".json"});
    return readModel(j, assets, c, name, false);
}

}  // namespace engine
