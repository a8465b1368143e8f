// Bad content is refused at load with one ContentError that names the file,
// the JSON path and the fault, and nothing of the refused scene joins the world.
#include <map>

#include <gtest/gtest.h>

#include "SceneFixtures.h"

using namespace engine;
using namespace coretest;
using namespace scenetest;

namespace {

struct ErrorCase {
    const char* name;
    std::map<std::string, std::string>
        files;  // relative path -> text; the scene is scenes/Bad.json
    std::string file;
    std::string path;
    std::string fault;  // a part of the fault
};

// A scene of one object with one TestKinds component carrying `fields`.
std::string kindsScene(const std::string& fields) {
    return R"({"objects": [{"name": "Holder", "components": [{"type": "TestKinds", )" + fields +
           "}]}]}";
}

const ErrorCase kCases[] = {
    {"MalformedJson",
     {{"scenes/Bad.json", "{\"objects\": [\n  {\"name\": \"A\"},\n  {\"name\": \"B\",, }\n]}"}},
     "scenes/Bad.json",
     "",
     "malformed JSON at line 3, column 16"},
    {"UnknownComponentType",
     {{"scenes/Bad.json", R"({"objects": [{"components": [{"type": "Nonesuch"}]}]})"}},
     "scenes/Bad.json",
     "/objects/0/components/0/type",
     "unknown component type \"Nonesuch\""},
    {"UnknownField",
     {{"scenes/Bad.json", kindsScene(R"("sped": 2)")}},
     "scenes/Bad.json",
     "/objects/0/components/0/sped",
     "unknown field of TestKinds"},
    {"StringForFloat",
     {{"scenes/Bad.json", kindsScene(R"("speed": "fast")")}},
     "scenes/Bad.json",
     "/objects/0/components/0/speed",
     "expected a number, found string"},
    {"FloatForInt",
     {{"scenes/Bad.json", kindsScene(R"("count": 2.5)")}},
     "scenes/Bad.json",
     "/objects/0/components/0/count",
     "expected a whole number"},
    {"TwoNumbersForVec3",
     {{"scenes/Bad.json", kindsScene(R"("offset": [1, 2])")}},
     "scenes/Bad.json",
     "/objects/0/components/0/offset",
     "expected a list of 3 numbers"},
    {"UnknownObjectKey",
     {{"scenes/Bad.json", R"({"objects": [{"postion": [0, 0, 1]}]})"}},
     "scenes/Bad.json",
     "/objects/0/postion",
     "unknown key of an object description"},
    {"TwoNumbersForPosition",
     {{"scenes/Bad.json", R"({"objects": [{"position": [1, 2]}]})"}},
     "scenes/Bad.json",
     "/objects/0/position",
     "expected a list of 3 numbers"},
    {"WrongKindInAList",
     {{"scenes/Bad.json", kindsScene(R"("weights": [1, 2, true])")}},
     "scenes/Bad.json",
     "/objects/0/components/0/weights/2",
     "expected a number, found boolean"},
    {"UnknownRecordField",
     {{"scenes/Bad.json", kindsScene(R"("stats": {"hp": 1, "mana": 2})")}},
     "scenes/Bad.json",
     "/objects/0/components/0/stats/mana",
     "unknown field"},
    {"UnknownTemplateCopy",
     {{"scenes/Bad.json", R"({"objects": [{"template": "Ghost"}]})"}},
     "scenes/Bad.json",
     "/objects/0/template",
     "unknown template \"Ghost\""},
    {"UnknownTemplateField",
     {{"scenes/Bad.json", kindsScene(R"("spawn": "Ghost")")}},
     "scenes/Bad.json",
     "/objects/0/components/0/spawn",
     "unknown template \"Ghost\""},
    {"UnknownObjectInARef",
     {{"scenes/Bad.json", kindsScene(R"("target": {"ref": "nobody"})")}},
     "scenes/Bad.json",
     "/objects/0/components/0/target",
     "unknown object \"nobody\""},
    {"RefToAnObjectLackingTheComponent",
     {{"scenes/Bad.json", R"({"objects": [
        {"id": "bare", "components": [{"type": "TestKinds", "other": {"ref": "bare"}}]}]})"}},
     "scenes/Bad.json",
     "/objects/0/components/0/other",
     "object \"bare\" has no component of the expected type"},
    {"DuplicateId",
     {{"scenes/Bad.json", R"({"objects": [{"id": "x"}, {"id": "x"}]})"}},
     "scenes/Bad.json",
     "/objects/1/id",
     "id \"x\" is used twice"},
    {"UnknownTag",
     {{"scenes/Bad.json", R"({"objects": [{"tag": "Itme"}]})"}},
     "scenes/Bad.json",
     "/objects/0/tag",
     "unknown tag \"Itme\""},
    {"UnknownEnumName",
     {{"scenes/Bad.json", kindsScene(R"("lane": "Sideways")")}},
     "scenes/Bad.json",
     "/objects/0/components/0/lane",
     "unknown value \"Sideways\""},
    {"IncludeOfAMissingFile",
     {{"scenes/Bad.json", R"({"objects": [{"name": "A"}, {"$include": "parts/gone.json"}]})"}},
     "scenes/Bad.json",
     "/objects/1/$include",
     "\"parts/gone.json\""},
    {"ErrorInsideAnIncludedFile",
     {{"scenes/Bad.json", R"({"objects": [{"name": "A"}, {"$include": "parts/holder.json"}]})"},
      {"parts/holder.json", R"({"components": [{"type": "TestKinds", "speed": "fast"}]})"}},
     "parts/holder.json",
     "/components/0/speed",
     "expected a number"},
    {"ErrorInsideANestedInclude",
     {{"scenes/Bad.json", R"({"objects": [{"$include": "parts/outer.json"}]})"},
      {"parts/outer.json", R"({"children": [{"name": "a"}, {"$include": "parts/inner.json"}]})"},
      {"parts/inner.json", R"({"components": [{"type": "TestKinds", "count": "x"}]})"}},
     "parts/inner.json",
     "/components/0/count",
     "expected a whole number"},
    {"MissingFileOfANestedInclude",
     {{"scenes/Bad.json", R"({"objects": [{"$include": "parts/outer.json"}]})"},
      {"parts/outer.json", R"({"children": [{"name": "a"}, {"$include": "parts/gone.json"}]})"}},
     "parts/outer.json",
     "/children/1/$include",
     "\"parts/gone.json\""},
    {"TypeCheck",
     {{"scenes/Bad.json", kindsScene(R"("weights": [1, -2])")}},
     "scenes/Bad.json",
     "/objects/0/components/0/weights/1",
     "must not be negative"},
    {"ErrorInATemplateTheSceneUses",
     {{"scenes/Bad.json", R"({"objects": [{"template": "Broken"}]})"},
      {"templates/Broken.json", R"({"name": "Broken", "children": [{"scale": "big"}]})"}},
     "templates/Broken.json",
     "/children/0/scale",
     "expected a list of 3 numbers"},
};

void PrintTo(const ErrorCase& c, std::ostream* os) {
    *os << c.name;
}

class ContentErrors : public ::testing::TestWithParam<ErrorCase> {};

}  // namespace

TEST_P(ContentErrors, OneMessageNamingFilePathAndFaultAndNothingLoaded) {
    const ErrorCase& c = GetParam();
    registerSceneTypes();
    Content content;
    content.scene("Good", R"({"objects": [{"name": "Old", "children": [{"name": "OldKid"}]}]})");
    for (const auto& [rel, text] : c.files) content.write(rel, text);
    World w(content.config());
    w.loadSceneNow("Good");
    const std::vector<Object*> before = w.objects();

    try {
        w.loadSceneNow("Bad");
        ADD_FAILURE() << "loaded";
    } catch (const ContentError& e) {
        EXPECT_EQ(e.file(), c.file);
        EXPECT_EQ(e.path(), c.path);
        EXPECT_NE(e.fault().find(c.fault), std::string::npos) << e.fault();
        const std::string what = e.what();
        EXPECT_EQ(what, c.file + ": " + (c.path.empty() ? "/" : c.path) + ": " + e.fault());
    }
    EXPECT_EQ(w.objects(), before) << "no new object, none of the old scene lost";
    EXPECT_EQ(w.sceneName(), "Good");
    EXPECT_NE(w.find("OldKid"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Scene, ContentErrors, ::testing::ValuesIn(kCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(ContentErrors, AFailedLoadAtTheEndOfAFrameKeepsTheOldScene) {
    registerSceneTypes();
    Content content;
    content.scene("Good", R"({"objects": [{"name": "Old"}]})");
    content.scene("Bad", kindsScene(R"("count": "x")"));
    World w(content.config());
    w.loadSceneNow("Good");
    w.loadScene("Bad");
    EXPECT_THROW(w.step(kFrame), ContentError);
    EXPECT_NE(w.find("Old"), nullptr);
    EXPECT_EQ(w.sceneName(), "Good");
    EXPECT_FALSE(w.sceneLoadPending());
    w.step(kFrame);  // the world goes on with the old scene
    EXPECT_EQ(w.objects().size(), 1u);
}
