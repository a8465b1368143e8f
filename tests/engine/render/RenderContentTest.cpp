// Materials, models and the render components as authored: what loads, and
// the one clear message for each fault.
#include <filesystem>

#include <gtest/gtest.h>

#include "RenderFixtures.h"
#include "engine/app/Screenshot.h"
#include "engine/core/ContentError.h"

using namespace engine;
using namespace rendertest;
using nlohmann::json;

namespace {

// A case passes when file and path match whole and fault occurs somewhere inside the message, so
// wording around that fragment may change but its own words may not. An empty path is the JSON
// pointer to the whole document, used when no single key can be blamed.
struct Fault {
    const char* what;
    const char* text;   // the file's content
    const char* file;   // the file the message names
    const char* path;   // JSON pointer
    const char* fault;  // part of the message
};

// Loads each text as an Asset and expects a ContentError that names the given place. Asset has to
// be a type that the fixture's assets can load from assetPath. An exception of another type is not
// caught here, so it ends the calling test instead of being reported against one case.
template <class Asset>
void expectFaults(const char* assetPath, std::initializer_list<Fault> faults) {
    for (const Fault& c : faults) {
        SCOPED_TRACE(c.what);
        // A new fixture for each case keeps files and loaded assets of one case from reaching the
        // next, which matters because all cases of a test write to the same assetPath.
        RenderWorldFixture f;
        f.write("materials/Good.mat.json", R"({"color": [1, 0, 0]})");
        // The broken material and the bad picture are for cases where the asset itself is well
        // formed but refers to something faulty. The error must then name the file that holds the
        // fault, not assetPath.
        f.write("materials/Broken.mat.json", R"({"shading": "glossy"})");
        f.write("textures/Bad.png", "not a picture at all");
        f.write(assetPath, c.text);
        try {
            // The returned asset is ignored, as the load itself is under test. Reaching the line
            // after it means the faulty text was accepted, and ADD_FAILURE records that without
            // leaving the loop, so the remaining cases still run.
            f.assets().get<Asset>(assetPath);
            ADD_FAILURE() << "loaded";
        } catch (const ContentError& e) {
            EXPECT_EQ(e.file(), c.file) << e.what();
            EXPECT_EQ(e.path(), c.path) << e.what();
            EXPECT_NE(e.fault().find(c.fault), std::string::npos) << e.what();
        }
    }
}

}  // namespace

TEST(MaterialAsset, ReadsEveryKeyAndDefaultsTheRest) {
    RenderWorldFixture f;
    // The colour has three numbers and the opacity comes from its own key. The two must join into
    // one colour, so the expected value further down ends in 0.5, and that 0.5 is what makes
    // blended() true. The emissive colour has no such key and gets 1 as its fourth value.
    f.write("materials/Gold.mat.json", R"({"color": [1, 0.8, 0.1], "emissive": [0.2, 0.1, 0],
        "shading": "flat", "unlit": true, "alpha": 0.5, "textureScale": [1, 4],
        "pattern": {"type": "stripes", "cells": 4, "colorA": [1, 1, 1], "colorB": [0, 0, 0], "direction": "v"}})");
    f.write("materials/Plain.mat.json", "{}");
    const Material& gold = f.assets().get<Material>("materials/Gold.mat.json");
    // The file gives no name, so it is taken from the file name without its .mat.json ending. The
    // picture test below covers a file that sets one.
    EXPECT_EQ(gold.name, "Gold");
    EXPECT_EQ(gold.color, (Color{1, 0.8f, 0.1f, 0.5f}));
    EXPECT_TRUE(gold.blended());
    EXPECT_EQ(gold.emissive, (Color{0.2f, 0.1f, 0, 1}));
    EXPECT_EQ(gold.shading, Shading::Flat);
    EXPECT_TRUE(gold.unlit);
    EXPECT_EQ(gold.textureScale, Vec2(1, 4));
    // Stripes across v: rows alternate, columns do not.
    ASSERT_NE(gold.texture(), nullptr);
    const TextureImage& t = *gold.texture();
    ASSERT_EQ(t.width(), 128);
    // Reads the red byte of a pixel, four bytes to a pixel and rows following each other. Red is
    // enough to tell the stripes apart because both colours are grey levels, 255 and 0.
    auto px = [&](int x, int y) { return t.rgba()[(static_cast<size_t>(y) * t.width() + x) * 4]; };
    EXPECT_EQ(px(0, 0), 255);
    EXPECT_EQ(px(127, 0), 255);
    // With 4 cells in 128 rows a stripe is 32 rows deep. Row 40 falls in the second stripe (32 to
    // 63), which has colour B, and row 70 in the third (64 to 95), which is colour A again. The
    // two reads in row 0, at columns 0 and 127, show that the colour does not change along a row.
    EXPECT_EQ(px(0, 40), 0);
    EXPECT_EQ(px(0, 70), 255);

    // An empty object is a valid material. The expected values below are therefore the defaults
    // that authored files rely on when they leave a key out, and changing one changes how those
    // files look.
    const Material& plain = f.assets().get<Material>("materials/Plain.mat.json");
    EXPECT_EQ(plain.name, "Plain");
    EXPECT_EQ(plain.color, (Color{1, 1, 1, 1}));
    EXPECT_FALSE(plain.blended());
    EXPECT_EQ(plain.shading, Shading::Smooth);
    EXPECT_FALSE(plain.unlit);
    EXPECT_EQ(plain.texture(), nullptr);
    // A copy is a material of its own for batching.
    Material copy = plain;
    EXPECT_NE(copy.serial(), plain.serial());
}

// A pattern is painted when first asked for, and painted the same again once
// a renderer has released its pixels; its opacity is known before either.
TEST(MaterialAsset, APatternPaintsTheSamePixelsAfterARelease) {
    struct Case {
        Pattern pattern;
        bool opaque;
    };
    // The cases differ in what decides opacity: both checker colours have alpha 1, while the
    // second stripe colour has 0.5, and one translucent colour is enough to make the whole texture
    // not opaque.
    const Case cases[] = {
        {{PatternType::Checker, 3, {1, 0, 0, 1}, {0, 0, 1, 1}, false}, true},
        {{PatternType::Stripes, 5, {1, 1, 1, 1}, {0, 0, 0, 0.5f}, true}, false},
    };
    for (const Case& c : cases) {
        const std::unique_ptr<TextureImage> t = makePatternTexture(c.pattern);
        // This has to stay ahead of the first rgba() call. Once the pixels are painted, opaque()
        // could be answered from them, and the check would no longer show that the pattern alone
        // is enough.
        EXPECT_EQ(t->opaque(), c.opaque);
        // A copy, not a reference: the pixels are released below, and the comparison after that
        // needs the old bytes to outlive them.
        const std::vector<uint8_t> first = t->rgba();
        ASSERT_EQ(first.size(), static_cast<size_t>(t->width()) * t->height() * 4);
        EXPECT_EQ(first[0], 255);  // colour A in the first cell
        // After this the texture has to paint itself again on the next rgba() call. Equality over
        // the whole buffer means that painting may depend on nothing but the pattern, such as no
        // random or running state.
        t->releasePixels();
        EXPECT_EQ(t->rgba(), first);
    }
}

TEST(MaterialAsset, ReadsAPictureOnceForEveryMaterialUsingIt) {
    RenderWorldFixture f;
    // A 2 x 1 picture: red then blue, written as a real PNG.
    std::filesystem::create_directories(f.dir.file("textures"));
    // An ASSERT, since both materials refer to this file and nothing after it makes sense without
    // it. The second pixel is half transparent so that the byte comparison at the end also covers
    // alpha: blue must come back as 255 beside an alpha of 128, not scaled down by it.
    ASSERT_TRUE(writePng(f.dir.file("textures/Two.png"), {255, 0, 0, 255, 0, 0, 255, 128}, 2, 1));
    f.write("materials/A.mat.json", R"({"texture": "textures/Two.png"})");
    f.write("materials/B.mat.json", R"({"texture": "textures/Two.png", "name": "Bee"})");
    const Material& a = f.assets().get<Material>("materials/A.mat.json");
    const Material& b = f.assets().get<Material>("materials/B.mat.json");
    // A name in the file wins over the one taken from the file name, which would have been "B".
    EXPECT_EQ(b.name, "Bee");
    ASSERT_NE(a.texture(), nullptr);
    // Compares addresses, not pixels: both materials must hold the same TextureImage. Two separate
    // loads of the same picture would have equal bytes and still fail here.
    EXPECT_EQ(a.texture(), b.texture());
    EXPECT_EQ(a.texture()->width(), 2);
    EXPECT_EQ(a.texture()->height(), 1);
    EXPECT_EQ(a.texture()->rgba(), (std::vector<uint8_t>{255, 0, 0, 255, 0, 0, 255, 128}));
}

// Where a fault is reported follows a pattern that new cases should keep. A wrong or unknown key
// is named itself, as in /pattern/type, while a missing key is reported at the object that lacks
// it, as in /pattern. A colour outside 0 to 1 is reported at /color as a whole, but a number too
// big for a float at its own element, /color/0.
TEST(MaterialAsset, RefusesBadFilesWithTheFileAndPath) {
    // Some inputs pin down the order of checks. The case with both texture and pattern names a
    // picture that cannot be read, yet expects the fault at /pattern in the material, so that
    // check must come before the picture is opened. The cell count 4294967297 is 2^32 + 1, which
    // cut to 32 bits would be 1 and pass the 1 to 64 check, so the range has to be tested before
    // the number is narrowed. Likewise 1e39 is a valid double but lies past the largest float,
    // about 3.4e38.
    expectFaults<Material>(
        "materials/M.mat.json",
        {
            {"not JSON", "{", "materials/M.mat.json", "", "malformed JSON"},
            {"not an object", "[1]", "materials/M.mat.json", "", "a material is an object"},
            {"unknown key", R"({"colour": [1, 0, 0]})", "materials/M.mat.json", "/colour",
             "unknown key"},
            {"colour of the wrong kind", R"({"color": "red"})", "materials/M.mat.json", "/color",
             "expected a colour"},
            {"colour out of range", R"({"color": [2, 0, 0]})", "materials/M.mat.json", "/color",
             "from 0 to 1"},
            {"alpha twice", R"({"color": [1, 0, 0, 0.5], "alpha": 0.5})", "materials/M.mat.json",
             "/alpha", "twice"},
            {"alpha out of range", R"({"alpha": -0.5})", "materials/M.mat.json", "/alpha",
             "from 0 to 1"},
            {"unknown shading", R"({"shading": "glossy"})", "materials/M.mat.json", "/shading",
             "smooth or flat"},
            {"texture scale of 0", R"({"textureScale": [0, 1]})", "materials/M.mat.json",
             "/textureScale", "0"},
            {"missing texture", R"({"texture": "textures/None.png"})", "materials/M.mat.json",
             "/texture", "unknown texture \"textures/None.png\""},
            {"texture and pattern",
             R"({"texture": "textures/Bad.png", "pattern": {"type": "checker"}})",
             "materials/M.mat.json", "/pattern", "not both"},
            {"unknown pattern", R"({"pattern": {"type": "dots"}})", "materials/M.mat.json",
             "/pattern/type", "checker or stripes"},
            {"pattern without a type", R"({"pattern": {"cells": 4}})", "materials/M.mat.json",
             "/pattern", "needs a \"type\""},
            {"too many cells", R"({"pattern": {"type": "checker", "cells": 65}})",
             "materials/M.mat.json", "/pattern/cells", "from 1 to 64"},
            {"a checker's direction", R"({"pattern": {"type": "checker", "direction": "u"}})",
             "materials/M.mat.json", "/pattern/direction", "only stripes"},
            {"colour past a float", R"({"color": [1e39, 0, 0]})", "materials/M.mat.json",
             "/color/0", "out of range of a float"},
            {"cells past an int", R"({"pattern": {"type": "checker", "cells": 4294967297}})",
             "materials/M.mat.json", "/pattern/cells", "out of range"},
            {"key given twice", R"({"shading": "flat", "unlit": true, "shading": "smooth"})",
             "materials/M.mat.json", "/shading", "given twice"},
            // A broken picture is reported in its own name.
            {"not a picture", R"({"texture": "textures/Bad.png"})", "textures/Bad.png", "",
             "not a picture"},
        });
}

// A picture file that says it is bigger than it is asks for no memory: a PNG
// chunk longer than the file, or a header past any picture of ours.
TEST(MaterialAsset, RefusesAPictureThatClaimsMoreThanItHolds) {
    // PNG stores its numbers with the highest byte first. Each shift brings one byte to the bottom
    // and the conversion to char drops the rest, so 9000 (0x2328) becomes 00 00 23 28 whatever the
    // byte order of the machine.
    auto be32 = [](uint32_t v) {
        return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    };
    // The length is passed separately from the data so that a case can claim more than it holds.
    // The order is that of a PNG chunk: length, type, data, checksum. The checksum is written as
    // 0, so these files load only while the reader does not insist on a correct one.
    auto chunk = [&](const char* type, uint32_t length, const std::string& data) {
        return be32(length) + type + data + be32(0);
    };
    // Builds a whole file whose claimed width, height and pixel data length are up to the caller,
    // while the stored data stays the same 13 bytes. The header is 4 + 4 + 5 = 13 bytes; its 8 and
    // 6 mean 8 bits a channel and RGBA. The pixel bytes contain zeros, so their string needs its
    // explicit length: without it the text would end at the first zero.
    auto png = [&](uint32_t w, uint32_t h, uint32_t idatLength) {
        const std::string header = be32(w) + be32(h) + std::string{8, 6, 0, 0, 0};
        // One red pixel, deflated.
        const std::string pixels("\x78\x9c\x63\xf8\xcf\xc0\xf0\x1f\x00\x05\x00\x01\xff", 13);
        return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", 13, header) +
               chunk("IDAT", idatLength, pixels) + chunk("IEND", 0, "");
    };
    // An honest file is 8 bytes of signature, 25 of header chunk, 25 of pixel chunk and 12 of end
    // chunk, 70 in all. The first case claims 0x7ffffff0 bytes, which still fits a signed 32-bit
    // int, so a plain test for a negative length would not catch it. Cutting at 50 ends the file
    // inside the pixel data, which runs from byte 41 to 53. The third case has consistent lengths
    // and fails on its width alone.
    struct Case {
        const char* what;
        std::string bytes;
        const char* fault;
    } cases[] = {
        {"a chunk of 2 GB in 60 bytes", png(1, 1, 0x7ffffff0), "runs past the end of the file"},
        {"no end chunk", png(1, 1, 13).substr(0, 50), "runs past the end of the file"},
        {"9000 pixels wide", png(9000, 1, 13), "9000x1 is over 8192 pixels on a side"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RenderWorldFixture f;
        f.write("textures/X.png", c.bytes);
        try {
            f.assets().get<TextureImage>("textures/X.png");
            ADD_FAILURE() << "loaded";
        } catch (const ContentError& e) {
            // The path is left out of the comparison, as a picture is not JSON and has no key to
            // point at.
            EXPECT_EQ(e.file(), "textures/X.png") << e.what();
            EXPECT_NE(e.fault().find(c.fault), std::string::npos) << e.what();
        }
    }
    // The same bytes with honest lengths are a picture.
    RenderWorldFixture f;
    // Without this control the cases above could pass for the wrong reason, for example because
    // the zero checksums or the hand-made pixel data were refused. Only the claimed sizes and the
    // cut differ between this file and those.
    f.write("textures/Y.png", png(1, 1, 13));
    const TextureImage& t = f.assets().get<TextureImage>("textures/Y.png");
    EXPECT_EQ(t.width(), 1);
}

// Parts that share a material become one mesh, so that they can be drawn together. The Gold parts
// here are first and third with a Dark one between them, which shows that merging does not depend
// on parts being neighbours and that a batch takes the place of its first part.
TEST(ModelAsset, MergesPartsAMaterialInTheOrderTheyAppear) {
    RenderWorldFixture f;
    f.write("materials/Gold.mat.json", R"({"color": [1, 0.8, 0.1]})");
    f.write("materials/Dark.mat.json", R"({"color": [0.1, 0.1, 0.1]})");
    f.write("models/Coin.model.json", R"({"parts": [
        {"name": "Face", "mesh": "cylinder", "material": "materials/Gold.mat.json",
         "rotation": [90, 0, 0], "scale": [1, 0.1, 1]},
        {"name": "Mark", "mesh": "box", "material": "materials/Dark.mat.json",
         "position": [0, 0, -0.06], "scale": [0.2, 0.5, 0.02]},
        {"name": "Rim", "mesh": "cylinder", "material": "materials/Gold.mat.json",
         "rotation": [90, 0, 0], "scale": [1.1, 0.05, 1.1]},
        {"name": "Glow", "mesh": "sphere", "material": null, "scale": [0.08, 0.08, 0.08]}]})");
    const Model& coin = f.assets().get<Model>("models/Coin.model.json");
    EXPECT_EQ(coin.name(), "Coin");
    ASSERT_EQ(coin.parts().size(), 4u);
    ASSERT_EQ(coin.batches().size(), 3u);
    const Material& gold = f.assets().get<Material>("materials/Gold.mat.json");
    // Compares addresses: the model must use the same material object that a later get() of the
    // same path returns, not a copy, since a copy has a serial of its own.
    EXPECT_EQ(coin.batches()[0].material, &gold);
    EXPECT_EQ(coin.batches()[0].mesh.triangleCount(),
              2 * primitiveMesh(Primitive::Cylinder).triangleCount());
    EXPECT_EQ(coin.batches()[1].material->name, "Dark");
    // A null material is kept as null and forms its own batch. The model does not put a fallback
    // in its place.
    EXPECT_EQ(coin.batches()[2].material, nullptr);
    // Turned 90 degrees about x, the flattened cylinders stand up facing -z/+z.
    EXPECT_NEAR(coin.bounds().max.y, 0.55f, 1e-4f);
    // The Face is 1 high, scaled to 0.1 and turned so that its height runs along z, giving 0.05 to
    // either side. That is more than the Glow's radius of 0.04 and the Rim's 0.025. On the other
    // side the Mark reaches further, from its centre at -0.06 by half of 0.02 to -0.07. The 0.55
    // above is the Rim's radius, half of 1.1.
    EXPECT_NEAR(coin.bounds().max.z, 0.05f, 1e-4f);
    EXPECT_NEAR(coin.bounds().min.z, -0.07f, 1e-4f);
}

// None of the parts has a material, so all four land in one batch with their vertices one after
// another in the order of the parts. The index arithmetic below depends on that order.
TEST(ModelAsset, CutsRoundPartsToTheirSegmentsAndMapsTexturesOntoTheirRect) {
    RenderWorldFixture f;
    f.write("models/Tree.model.json", R"({"parts": [
        {"name": "Trunk", "mesh": "cylinder", "segments": 3, "scale": [0.2, 2, 0.2]},
        {"name": "Crown", "mesh": "sphere", "segments": 6, "rings": 3, "position": [0, 1.5, 0]},
        {"name": "Sign", "mesh": "box", "uvRect": [0.25, 0.5, 0.5, 1],
         "position": [0, 0.5, -0.2], "scale": [0.4, 0.2, 0.02]},
        {"name": "Mirrored", "mesh": "plane", "uvRect": [1, 0, 0, 3], "position": [0, 3, 0]}]})");
    const Model& tree = f.assets().get<Model>("models/Tree.model.json");
    ASSERT_EQ(tree.shapes().size(), 4u);
    EXPECT_EQ(tree.shapes()[0].detail.segments, 3);
    EXPECT_EQ(tree.shapes()[1].detail.rings, 3);
    ASSERT_EQ(tree.batches().size(), 1u);
    const MeshData& m = tree.batches()[0].mesh;
    // The expected counts come from the primitives themselves. A 3-sided cylinder has two side
    // rings and two discs of 4 vertices each, 16 in all, and a sphere of 6 segments and 3 rings
    // has 4 rows of 7, or 28.
    const size_t trunk = primitiveMesh(Primitive::Cylinder, {3, 0}).vertices.size();
    const size_t crown = primitiveMesh(Primitive::Sphere, {6, 3}).vertices.size();
    // Has to be an ASSERT: the loops below index up to the last of these 16 + 28 + 24 + 4 = 72
    // vertices and would read past the end of a shorter mesh.
    ASSERT_EQ(m.vertices.size(), trunk + crown + 24 + 4);
    EXPECT_EQ(trunk, 16u);
    EXPECT_EQ(crown, 28u);
    // Every face of the box shows the whole rect, corner to corner.
    Vec2 lo(1e9f), hi(-1e9f);
    // The box takes up vertices 44 to 67. Starting or ending the range elsewhere would mix in the
    // crown or the mirrored plane, whose texture coordinates are not confined to this rect.
    for (size_t i = trunk + crown; i < trunk + crown + 24; ++i) {
        lo = glm::min(lo, m.vertices[i].uv);
        hi = glm::max(hi, m.vertices[i].uv);
    }
    EXPECT_NEAR(lo.x, 0.25f, 1e-6f);
    EXPECT_NEAR(lo.y, 0.5f, 1e-6f);
    EXPECT_NEAR(hi.x, 0.5f, 1e-6f);
    EXPECT_NEAR(hi.y, 1.0f, 1e-6f);
    // A rect may run backwards (mirrored) or past 1 (repeats): u 0..1 becomes 1..0, v 0..1 0..3.
    const MeshData& plane = primitiveMesh(Primitive::Plane);
    // Pairs vertex k of the plane with merged vertex 68 + k, which holds because merging keeps a
    // primitive's vertices in their order.
    for (size_t k = 0; k < 4; ++k) {
        const Vec2 was = plane.vertices[k].uv;
        const Vec2 now = m.vertices[trunk + crown + 24 + k].uv;
        EXPECT_NEAR(now.x, 1 - was.x, 1e-6f);
        EXPECT_NEAR(now.y, 3 * was.y, 1e-6f);
    }
    // Parts without either key are the default primitives, texture mapped 0..1.
    const auto plain = Model::fromParts("Plain", {Model::Part{}});
    // A default-made Part is a box with no detail and no rect. Its texture coordinate is compared
    // exactly, without a tolerance, so the default rect has to leave the primitive's values
    // unchanged.
    ASSERT_EQ(plain->shapes().size(), 1u);
    EXPECT_EQ(plain->batches()[0].mesh.vertices[2].uv,
              primitiveMesh(Primitive::Box).vertices[2].uv);
}

// The far models form a chain, each nested in the one before it. Nesting them in this file checks
// both that the whole chain is read and that a distance is looked up along all of it.
TEST(ModelAsset, ReadsItsFarModelsNearestFirst) {
    RenderWorldFixture f;
    f.write("materials/Gold.mat.json", R"({"color": [1, 0.8, 0.1]})");
    f.write("models/Coin.model.json", R"({"parts": [
        {"mesh": "cylinder", "material": "materials/Gold.mat.json", "scale": [0.6, 0.1, 0.6]}],
      "far": {"from": 20, "parts": [
        {"mesh": "cylinder", "segments": 8, "material": "materials/Gold.mat.json",
         "scale": [0.6, 0.1, 0.6]}],
        "far": {"from": 50, "parts": [{"mesh": "box", "scale": [0.5, 0.1, 0.5]}]}}})");
    const Model& coin = f.assets().get<Model>("models/Coin.model.json");
    ASSERT_NE(coin.far(), nullptr);
    const Model& eight = *coin.far();
    ASSERT_NE(eight.far(), nullptr);
    // A far model may not have a name of its own, as the fault cases below show, so it takes that
    // of the model it stands in for.
    EXPECT_EQ(eight.name(), "Coin");
    // A "from" distance is kept by the nearer model, as the point where its far model takes over:
    // the 20 written inside the first far object is read from coin, and the 50 inside the second
    // from eight.
    EXPECT_EQ(coin.farFrom(), 20);
    EXPECT_EQ(eight.farFrom(), 50);
    EXPECT_EQ(eight.far()->far(), nullptr);
    EXPECT_EQ(eight.batches()[0].mesh.triangleCount(),
              primitiveMesh(Primitive::Cylinder, {8, 0}).triangleCount());
    EXPECT_EQ(eight.batches()[0].material, &f.assets().get<Material>("materials/Gold.mat.json"));
    // at() takes a squared distance, hence metres * metres; passing plain metres would switch
    // models much too early or late. The switch includes its own distance: 19.9 squared is 396.01,
    // below 400, and stays with coin, while 20 squared is exactly 400 and gives eight. In the same
    // way 49 (2401) stays below 2500 and 50 reaches it.
    for (const auto& [metres, drawn] :
         std::vector<std::pair<float, const Model*>>{{0, &coin},
                                                     {19.9f, &coin},
                                                     {20, &eight},
                                                     {49, &eight},
                                                     {50, eight.far()},
                                                     {500, eight.far()}})
        EXPECT_EQ(&coin.at(metres * metres), drawn) << metres << " m";
    // The last model of a chain has no successor and returns itself at any greater distance, so a
    // caller gets a model to draw without checking for null.
    EXPECT_EQ(&eight.far()->at(1e9f), eight.far());
}

TEST(ModelAsset, RefusesBadFilesWithTheFileAndPath) {
    // Several inputs sit just past a limit. 18446744073709551616 is 2^64, too big for an unsigned
    // 64-bit integer, so it is refused as no whole number; one less still fits, and must be
    // refused by range before it is narrowed, since it would wrap to -1. The named far model also
    // has an empty parts list, yet the name is the expected fault, so keys are checked before
    // parts. Two far models both starting at 30 are refused: the distances must strictly grow. A
    // part's mesh must be a primitive, so models cannot contain models.
    expectFaults<Model>(
        "models/M.model.json",
        {
            {"no parts", R"({"name": "X"})", "models/M.model.json", "", "needs \"parts\""},
            {"empty parts", R"({"parts": []})", "models/M.model.json", "/parts", "non-empty list"},
            {"unknown key", R"({"parts": [{"mesh": "box"}], "scale": 2})", "models/M.model.json",
             "/scale", "unknown key"},
            {"part without mesh", R"({"parts": [{"name": "A"}]})", "models/M.model.json",
             "/parts/0", "needs a \"mesh\""},
            {"unknown primitive", R"({"parts": [{"mesh": "box"}, {"mesh": "cube"}]})",
             "models/M.model.json", "/parts/1/mesh", "unknown primitive \"cube\""},
            {"nested model", R"({"parts": [{"mesh": "models/Other.model.json"}]})",
             "models/M.model.json", "/parts/0/mesh", "unknown primitive"},
            {"unknown material",
             R"({"parts": [{"mesh": "box", "material": "materials/None.mat.json"}]})",
             "models/M.model.json", "/parts/0/material", "unknown material"},
            {"zero scale", R"({"parts": [{"mesh": "box", "scale": [1, 0, 1]}]})",
             "models/M.model.json", "/parts/0/scale", "no zero"},
            {"unknown part key", R"({"parts": [{"mesh": "box", "colour": [1, 1, 1]}]})",
             "models/M.model.json", "/parts/0/colour", "unknown key of a part"},
            {"segments of a box", R"({"parts": [{"mesh": "box", "segments": 6}]})",
             "models/M.model.json", "/parts/0/segments",
             "only a cylinder, cone, sphere or capsule"},
            {"too few segments", R"({"parts": [{"mesh": "cone", "segments": 2}]})",
             "models/M.model.json", "/parts/0/segments", "segments run from 3 to 64"},
            {"too many segments", R"({"parts": [{"mesh": "cylinder", "segments": 65}]})",
             "models/M.model.json", "/parts/0/segments", "segments run from 3 to 64"},
            {"rings of a cylinder", R"({"parts": [{"mesh": "cylinder", "rings": 4}]})",
             "models/M.model.json", "/parts/0/rings", "only a sphere or capsule has rings"},
            {"too few rings", R"({"parts": [{"mesh": "sphere", "rings": 1}]})",
             "models/M.model.json", "/parts/0/rings", "rings run from 2 to 32"},
            {"uvRect of three", R"({"parts": [{"mesh": "box", "uvRect": [0, 0, 1]}]})",
             "models/M.model.json", "/parts/0/uvRect", "[u0, v0, u1, v1]"},
            {"uvRect of no width", R"({"parts": [{"mesh": "box", "uvRect": [0.5, 0, 0.5, 1]}]})",
             "models/M.model.json", "/parts/0/uvRect", "no width or height"},
            {"segments past an unsigned 64-bit number",
             R"({"parts": [{"mesh": "cone", "segments": 18446744073709551616}]})",
             "models/M.model.json", "/parts/0/segments", "expected a whole number"},
            {"segments that wrapped to a fit",
             R"({"parts": [{"mesh": "cone", "segments": 18446744073709551615}]})",
             "models/M.model.json", "/parts/0/segments", "out of range"},
            {"rotation past a double", R"({"parts": [{"mesh": "box", "rotation": [0, 1e400, 0]}]})",
             "models/M.model.json", "/parts/0/rotation/1", "number 1e400 out of range"},
            {"far model not an object", R"({"parts": [{"mesh": "box"}], "far": 20})",
             "models/M.model.json", "/far", "a far model is an object"},
            {"far model without from",
             R"({"parts": [{"mesh": "box"}], "far": {"parts": [{"mesh": "box"}]}})",
             "models/M.model.json", "/far", "needs \"from\""},
            {"far model from 0",
             R"({"parts": [{"mesh": "box"}], "far": {"from": 0, "parts": [{"mesh": "box"}]}})",
             "models/M.model.json", "/far/from", "starts above 0"},
            {"far model without parts", R"({"parts": [{"mesh": "box"}], "far": {"from": 5}})",
             "models/M.model.json", "/far", "needs \"parts\""},
            {"far model with a name",
             R"({"parts": [{"mesh": "box"}], "far": {"from": 5, "name": "X", "parts": []}})",
             "models/M.model.json", "/far/name", "unknown key of a far model"},
            {"far model's part", R"({"parts": [{"mesh": "box"}],
                 "far": {"from": 5, "parts": [{"mesh": "cube"}]}})",
             "models/M.model.json", "/far/parts/0/mesh", "unknown primitive"},
            {"farther model starting nearer", R"({"parts": [{"mesh": "box"}],
                 "far": {"from": 30, "parts": [{"mesh": "box"}],
                   "far": {"from": 30, "parts": [{"mesh": "box"}]}}})",
             "models/M.model.json", "/far/from", "has to start farther out"},
            // A fault in a material a part uses is reported in the material's file.
            {"broken material",
             R"({"parts": [{"mesh": "box", "material": "materials/Broken.mat.json"}]})",
             "materials/Broken.mat.json", "/shading", "unknown shading"},
        });
}

// Takes components through the whole path from scene text to the render registry, with one object
// for each kind of component. Keys left out of the scene, such as the sun's range, are as much a
// part of the test as those given, since they must come out as the defaults.
TEST(RenderComponents, LoadFromSceneFiles) {
    RenderWorldFixture f;
    f.write("materials/Red.mat.json", R"({"color": [1, 0, 0]})");
    f.write("models/Tree.model.json",
            R"({"parts": [{"mesh": "cone"}, {"mesh": "cylinder", "position": [0, -1, 0]}]})");
    // In these braces a list whose entries are all pairs starting with a string becomes a JSON
    // object, and any other list an array. That is why {1, 2} for a speed and the lists of three
    // numbers stay arrays. An object holding a single component still needs the extra pair of
    // braces, or its components would not be a list.
    f.writeJson(
        "scenes/Look.json",
        json{{"objects",
              {{{"name", "Camera"},
                {"tag", "MainCamera"},
                {"position", {0, 2, -5}},
                {"components",
                 {{{"type", "ViewCamera"},
                   {"fieldOfView", 50},
                   {"farClip", 120},
                   {"clear", "SolidColor"},
                   {"clearColor", {0.1, 0.2, 0.3}}}}}},
               {{"name", "Lamp"},
                {"components",
                 {{{"type", "Light"}, {"lightType", "Point"}, {"range", 6}, {"intensity", 3}}}}},
               {{"name", "Sun"},
                {"rotation", {50, 30, 0}},
                {"components", {{{"type", "Light"}, {"intensity", 1.2}, {"shadowDistance", 30}}}}},
               {{"name", "Look"},
                {"components",
                 {{{"type", "RenderSettings"},
                   {"fogStart", 20},
                   {"fogEnd", 90},
                   {"skyTop", {0, 0, 1}}}}}},
               {{"name", "Crate"},
                {"components",
                 {{{"type", "MeshRenderer"},
                   {"mesh", "ramp"},
                   {"material", "materials/Red.mat.json"},
                   {"castShadows", false},
                   {"localScale", {2, 1, 1}}}}}},
               {{"name", "Tree"},
                {"components", {{{"type", "MeshRenderer"}, {"mesh", "models/Tree.model.json"}}}}},
               {{"name", "Sparks"},
                {"components",
                 {{{"type", "ParticleSystem"},
                   {"burstCount", 5},
                   {"startSpeed", {1, 2}},
                   {"playOnEnable", false}}}}},
               {{"name", "Gun"},
                {"components",
                 {{{"type", "LineRenderer"},
                   {"positions", {{0, 1, 0}, {0, 1, 10}}},
                   {"width", 0.1}}}}}}}});
    f.world.loadSceneNow("Look");
    const RenderWorld& rw = f.registry();
    // The counts are asserted before the first element or the main camera is used, so that a
    // component that failed to register ends the test with a message instead of a crash.
    ASSERT_EQ(rw.cameras().size(), 1u);
    const ViewCamera& cam = *rw.mainCamera();
    EXPECT_FLOAT_EQ(cam.fieldOfView, 50);
    EXPECT_FLOAT_EQ(cam.farClip, 120);
    EXPECT_EQ(cam.clear, ViewCamera::Clear::SolidColor);
    ASSERT_NE(rw.mainLight(), nullptr);
    EXPECT_FLOAT_EQ(rw.mainLight()->intensity, 1.2f) << "the sun, not the lamp listed before it";
    const Light* lamp = f.world.find("Lamp")->getComponent<Light>();
    EXPECT_EQ(lamp->type, LightType::Point);
    EXPECT_FLOAT_EQ(lamp->range, 6);
    EXPECT_EQ(rw.mainLight()->type, LightType::Directional);
    EXPECT_FLOAT_EQ(rw.mainLight()->range, 10) << "the default";
    // A pitch of 50 degrees tips the light downward, so y is -sin 50, about -0.766. The turn of 30
    // degrees about the vertical axis does not change y, which is why it is missing from the
    // expected value.
    EXPECT_NEAR(rw.mainLight()->direction().y, -std::sin(glm::radians(50.0f)), 1e-5f);
    ASSERT_NE(rw.activeSettings(), nullptr);
    EXPECT_FLOAT_EQ(rw.activeSettings()->fogEnd, 90);
    ASSERT_EQ(rw.meshRenderers().size(), 2u);
    const MeshRenderer* crate = f.world.find("Crate")->getComponent<MeshRenderer>();
    // The scene says "ramp", which is a second name for the wedge and not a shape of its own.
    EXPECT_EQ(crate->mesh.primitive, Primitive::Wedge);
    EXPECT_EQ(crate->drawMaterial().name, "Red");
    EXPECT_FALSE(crate->castShadows);
    const MeshRenderer* tree = f.world.find("Tree")->getComponent<MeshRenderer>();
    ASSERT_NE(tree->mesh.model, nullptr);
    EXPECT_EQ(tree->mesh.model->name(), "Tree");
    // Neither the renderer nor the model's parts name a material here. The address is compared
    // because the fallback is one shared material and not a new one for each renderer.
    EXPECT_EQ(&tree->drawMaterial(), &Material::fallback());
    ASSERT_EQ(rw.particleSystems().size(), 1u);
    // The system is registered as soon as it is loaded, but with playOnEnable off its burst of 5
    // must not have been released.
    EXPECT_TRUE(rw.particleSystems()[0]->particles().empty());
    ASSERT_EQ(rw.lines().size(), 1u);
    EXPECT_EQ(rw.lines()[0]->positionCount(), 2);
}

// Faults in components are found while the scene loads, not when something is first drawn. Where
// two fields contradict each other, the later one of the pair is blamed: near 5 with far 2 is
// reported at farClip, and fog from 50 to 10 at fogEnd.
TEST(RenderComponents, RefuseBadFieldsWithTheSceneAndPath) {
    struct Case {
        const char* what;
        json component;
        const char* path;
        const char* fault;
    } cases[] = {
        {"unknown primitive",
         {{"type", "MeshRenderer"}, {"mesh", "cube"}},
         "/objects/0/components/0/mesh",
         "unknown mesh \"cube\""},
        {"missing model",
         {{"type", "MeshRenderer"}, {"mesh", "models/None.model.json"}},
         "/objects/0/components/0/mesh",
         "unknown model"},
        {"mesh of the wrong kind",
         {{"type", "MeshRenderer"}, {"mesh", 3}},
         "/objects/0/components/0/mesh",
         "expected a mesh name"},
        {"missing material",
         {{"type", "MeshRenderer"}, {"material", "materials/None.mat.json"}},
         "/objects/0/components/0/material",
         "unknown asset"},
        {"field of view",
         {{"type", "ViewCamera"}, {"fieldOfView", 0}},
         "/objects/0/components/0/fieldOfView",
         "between 0 and 180"},
        {"near clip",
         {{"type", "ViewCamera"}, {"nearClip", 0}},
         "/objects/0/components/0/nearClip",
         "above 0"},
        {"far clip",
         {{"type", "ViewCamera"}, {"nearClip", 5}, {"farClip", 2}},
         "/objects/0/components/0/farClip",
         "beyond the near"},
        {"unknown clear",
         {{"type", "ViewCamera"}, {"clear", "Skybox"}},
         "/objects/0/components/0/clear",
         "unknown value"},
        {"shadow strength",
         {{"type", "Light"}, {"shadowStrength", 2}},
         "/objects/0/components/0/shadowStrength",
         "from 0 to 1"},
        {"light range",
         {{"type", "Light"}, {"lightType", "Point"}, {"range", 0}},
         "/objects/0/components/0/range",
         "above 0"},
        {"unknown light type",
         {{"type", "Light"}, {"lightType", "Spot"}},
         "/objects/0/components/0/lightType",
         "unknown value"},
        {"fog ends first",
         {{"type", "RenderSettings"}, {"fogStart", 50}, {"fogEnd", 10}},
         "/objects/0/components/0/fogEnd",
         "beyond where it starts"},
        {"lifetime",
         {{"type", "ParticleSystem"}, {"lifetime", 0}},
         "/objects/0/components/0/lifetime",
         "longer than 0"},
        {"speed range",
         {{"type", "ParticleSystem"}, {"startSpeed", {4, 1}}},
         "/objects/0/components/0/startSpeed",
         "min <= max"},
        {"line width",
         {{"type", "LineRenderer"}, {"width", -1}},
         "/objects/0/components/0/width",
         "not negative"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RenderWorldFixture f;
        // The scene holds one object with one component, which is why all the expected paths begin
        // with /objects/0/components/0.
        f.writeJson("scenes/Bad.json",
                    json{{"objects", {{{"name", "A"}, {"components", {c.component}}}}}});
        try {
            f.world.loadSceneNow("Bad");
            ADD_FAILURE() << "loaded";
        } catch (const ContentError& e) {
            // A missing model or material is reported in the scene, at the field that refers to
            // it, because the fault is in the reference and there is no other file to name.
            EXPECT_EQ(e.file(), "scenes/Bad.json") << e.what();
            EXPECT_EQ(e.path(), c.path) << e.what();
            EXPECT_NE(e.fault().find(c.fault), std::string::npos) << e.what();
        }
        // Checked after the exception has been handled: object A itself is valid and may already
        // have been made when its component is refused, so a failed load has to leave the world as
        // empty as it was.
        EXPECT_EQ(f.world.objects().size(), 0u) << "nothing half-loaded";
    }
}
