#pragma once
// A model asset ("models/Coin.model.json"): a prop, building or character made
// of primitive parts, each with its own local pose and material. The parts
// that share a material are merged, at load, into one mesh, so a model costs
// one draw a material however many parts it has. GL-free.
//
//   { "name": "Coin",                          (default: the file's name)
//     "parts": [
//       { "name": "Rim",                       (optional, for messages)
//         "mesh": "cylinder",                  (a primitive, see Mesh.h)
//         "material": "materials/Gold.mat.json",
//                                              (null or absent: the material
//                                               of the renderer drawing it)
//         "position": [0, 0, 0], "rotation": [90, 0, 0], "scale": [1, 0.1, 1],
//         "segments": 8, "rings": 4,           (round primitives, see MeshDetail)
//         "uvRect": [0, 0, 1, 1] } ] },        (where the part's 0..1 texture
//                                               coordinates land: u0, v0, u1, v1)
//     "far": { "from": 25, "parts": [ ... ] } } (optional: a plainer model drawn
//                                               in its place from 25 m on; it
//                                               may have a "far" of its own)
//
// Positions are in the model's space, rotations Euler degrees as for objects,
// scales non-zero. A far model should fit within the near one's bounds: the
// renderer is culled by those.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Mesh.h"

namespace engine {

class Assets;
class Material;

class Model {
public:
    struct Part {
        std::string name;
        Primitive mesh = Primitive::Box;
        const Material* material = nullptr;  // nullptr: the renderer's
        Vec3 position{0};
        Vec3 rotation{0};  // Euler degrees
        Vec3 scale{1};
    };
    // How a part's primitive is cut and where its texture lands; kept beside
    // Part so code that lists a part's six fields stays as it is.
    struct PartShape {
        MeshDetail detail;        // segments and rings of a round primitive
        Vec4 uvRect{0, 0, 1, 1};  // u0, v0, u1, v1
    };
    // The merged parts of one material.
    struct Batch {
        const Material* material = nullptr;  // nullptr: the renderer's
        MeshData mesh;
    };

    // The asset loader. Throws ContentError naming the file and the JSON path.
    static std::unique_ptr<Model> loadAsset(Assets& assets, const std::string& path);
    // A model made in code; parts need a non-zero scale. `shapes` is empty
    // (every part as its primitive is) or holds one a part.
    static std::unique_ptr<Model> fromParts(std::string name, std::vector<Part> parts,
                                            std::vector<PartShape> shapes = {});

    const std::string& name() const { return name_; }
    const std::vector<Part>& parts() const { return parts_; }
    // One a part.
    const std::vector<PartShape>& shapes() const { return shapes_; }
    // One a material, in the order the materials first appear among the parts.
    const std::vector<Batch>& batches() const { return batches_; }
    // Of every part, in the model's space.
    const Bounds& bounds() const { return bounds_; }

    // The plainer model drawn in this one's place from `farFrom()` metres on
    // (between the eye and the bounds' centre), nullptr when there is none.
    const Model* far() const { return far_.get(); }
    float farFrom() const { return farFrom_; }
    // Gives this model `far`, drawn from `from` metres on (above 0, and nearer
    // than any far model of `far`'s own).
    void setFar(float from, std::unique_ptr<Model> far);
    // The model to draw at a squared distance from the eye.
    const Model& at(float distanceSquared) const {
        const Model* m = this;
        while (m->far_ && distanceSquared >= m->farFrom_ * m->farFrom_) m = m->far_.get();
        return *m;
    }

private:
    void merge();
    std::string name_;
    std::vector<Part> parts_;
    std::vector<PartShape> shapes_;
    std::vector<Batch> batches_;
    Bounds bounds_;
    std::unique_ptr<Model> far_;
    float farFrom_ = 0;
};

}  // namespace engine
