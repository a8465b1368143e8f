// Bad content is refused at load with one ContentError that names the file,
// the JSON path and the fault, and nothing of the refused scene joins the world.
#include <map>
#include <tuple>

#include <gtest/gtest.h>

#include "SceneFixtures.h"

using namespace engine;
using namespace coretest;
using namespace scenetest;

namespace {

// Drives one parameterised test from a table of bad content. A row gives the files to write and
// the file, path, fault and kind the ContentError must carry; the test loads a good scene, tries
// the bad one, and checks both the error and that the old scene is untouched. The small helpers
// build the JSON text and paths for the rows. Plain tests after it cover a load that fails at the
// end of a frame, and faults in project.json.
struct ErrorCase {
    const char* name;
    std::map<std::string, std::string>
        files;  // relative path -> text; the scene is scenes/Bad.json
    // The file the fault lies in, which for an include or a template is that file and not the
    // scene that pulled it in.
    std::string file;
    // Counted from the root of the file named above, not from the scene's root. Empty stands for
    // the file as a whole, as when it is missing or malformed.
    std::string path;
    std::string fault;  // a part of the fault
    ContentError::Kind kind;
};

// A scene of one object with one TestKinds component carrying `fields`.
std::string kindsScene(const std::string& fields) {
    // The fields go in straight after a comma, so they must be one or more JSON members; an empty
    // string would make the scene malformed. Faults in them are then found under
    // /objects/0/components/0.
    return R"({"objects": [{"name": "Holder", "components": [{"type": "TestKinds", )" + fields +
           "}]}]}";
}

// `levels` lists, each the only item of the one around it.
std::string nestedLists(int levels) {
    // nestedLists(3) gives [[[]]]: the count includes the innermost list, which is empty.
    return std::string(static_cast<size_t>(levels), '[') +
           std::string(static_cast<size_t>(levels), ']');
}
// The path that steps into the first item n times: zeros(2) is "/0/0", which in nested lists is
// the third list, so zeros(59) leads to the 60th.
std::string zeros(int n) {
    std::string p;
    for (int i = 0; i < n; ++i) p += "/0";
    return p;
}

const ErrorCase kCases[] = {
    {"MissingSceneFile",
     {},
     "scenes/Bad.json",
     "",
     "cannot read the file",
     ContentError::MissingFile},
    {"MalformedJson",
     {{"scenes/Bad.json", "{\"objects\": [\n  {\"name\": \"A\"},\n  {\"name\": \"B\",, }\n]}"}},
     "scenes/Bad.json",
     "",
     "malformed JSON at line 3, column 16",
     ContentError::MalformedFile},
    {"UnknownComponentType",
     {{"scenes/Bad.json", R"({"objects": [{"components": [{"type": "Nonesuch"}]}]})"}},
     "scenes/Bad.json",
     "/objects/0/components/0/type",
     "unknown component type \"Nonesuch\"",
     ContentError::UnknownName},
    {"UnknownField",
     {{"scenes/Bad.json", kindsScene(R"("sped": 2)")}},
     "scenes/Bad.json",
     "/objects/0/components/0/sped",
     "unknown field of TestKinds",
     ContentError::UnknownName},
    {"StringForFloat",
     {{"scenes/Bad.json", kindsScene(R"("speed": "fast")")}},
     "scenes/Bad.json",
     "/objects/0/components/0/speed",
     "expected a number, found string",
     ContentError::BadValue},
    {"FloatForInt",
     {{"scenes/Bad.json", kindsScene(R"("count": 2.5)")}},
     "scenes/Bad.json",
     "/objects/0/components/0/count",
     "expected a whole number",
     ContentError::BadValue},
    {"TwoNumbersForVec3",
     {{"scenes/Bad.json", kindsScene(R"("offset": [1, 2])")}},
     "scenes/Bad.json",
     "/objects/0/components/0/offset",
     "expected a list of 3 numbers",
     ContentError::BadValue},
    {"UnknownObjectKey",
     {{"scenes/Bad.json", R"({"objects": [{"postion": [0, 0, 1]}]})"}},
     "scenes/Bad.json",
     "/objects/0/postion",
     "unknown key of an object description",
     ContentError::UnknownName},
    {"TwoNumbersForPosition",
     {{"scenes/Bad.json", R"({"objects": [{"position": [1, 2]}]})"}},
     "scenes/Bad.json",
     "/objects/0/position",
     "expected a list of 3 numbers",
     ContentError::BadValue},
    {"WrongKindInAList",
     {{"scenes/Bad.json", kindsScene(R"("weights": [1, 2, true])")}},
     "scenes/Bad.json",
     "/objects/0/components/0/weights/2",
     "expected a number, found boolean",
     ContentError::BadValue},
    {"UnknownRecordField",
     {{"scenes/Bad.json", kindsScene(R"("stats": {"hp": 1, "mana": 2})")}},
     "scenes/Bad.json",
     "/objects/0/components/0/stats/mana",
     "unknown field",
     ContentError::UnknownName},
    {"UnknownTemplateCopy",
     {{"scenes/Bad.json", R"({"objects": [{"template": "Ghost"}]})"}},
     "scenes/Bad.json",
     "/objects/0/template",
     "unknown template \"Ghost\"",
     ContentError::UnknownName},
    {"UnknownTemplateField",
     {{"scenes/Bad.json", kindsScene(R"("spawn": "Ghost")")}},
     "scenes/Bad.json",
     "/objects/0/components/0/spawn",
     "unknown template \"Ghost\"",
     ContentError::UnknownName},
    {"UnknownObjectInARef",
     {{"scenes/Bad.json", kindsScene(R"("target": {"ref": "nobody"})")}},
     "scenes/Bad.json",
     "/objects/0/components/0/target",
     "unknown object \"nobody\"",
     ContentError::UnknownName},
    {"RefToAnObjectLackingTheComponent",
     {{"scenes/Bad.json", R"({"objects": [
        {"id": "bare", "components": [{"type": "TestKinds", "other": {"ref": "bare"}}]}]})"}},
     "scenes/Bad.json",
     "/objects/0/components/0/other",
     "object \"bare\" has no component of the expected type",
     ContentError::BadValue},
    {"DuplicateId",
     {{"scenes/Bad.json", R"({"objects": [{"id": "x"}, {"id": "x"}]})"}},
     "scenes/Bad.json",
     "/objects/1/id",
     "id \"x\" is used twice",
     ContentError::BrokenInvariant},
    {"UnknownTag",
     {{"scenes/Bad.json", R"({"objects": [{"tag": "Itme"}]})"}},
     "scenes/Bad.json",
     "/objects/0/tag",
     "unknown tag \"Itme\"",
     ContentError::UnknownName},
    {"UnknownEnumName",
     {{"scenes/Bad.json", kindsScene(R"("lane": "Sideways")")}},
     "scenes/Bad.json",
     "/objects/0/components/0/lane",
     "unknown value \"Sideways\"",
     ContentError::UnknownName},
    {"IncludeOfAMissingFile",
     {{"scenes/Bad.json", R"({"objects": [{"name": "A"}, {"$include": "parts/gone.json"}]})"}},
     "scenes/Bad.json",
     "/objects/1/$include",
     "\"parts/gone.json\"",
     ContentError::UnknownName},
    {"ErrorInsideAnIncludedFile",
     {{"scenes/Bad.json", R"({"objects": [{"name": "A"}, {"$include": "parts/holder.json"}]})"},
      {"parts/holder.json", R"({"components": [{"type": "TestKinds", "speed": "fast"}]})"}},
     "parts/holder.json",
     "/components/0/speed",
     "expected a number",
     ContentError::BadValue},
    {"ErrorInsideANestedInclude",
     {{"scenes/Bad.json", R"({"objects": [{"$include": "parts/outer.json"}]})"},
      {"parts/outer.json", R"({"children": [{"name": "a"}, {"$include": "parts/inner.json"}]})"},
      {"parts/inner.json", R"({"components": [{"type": "TestKinds", "count": "x"}]})"}},
     "parts/inner.json",
     "/components/0/count",
     "expected a whole number",
     ContentError::BadValue},
    {"MissingFileOfANestedInclude",
     {{"scenes/Bad.json", R"({"objects": [{"$include": "parts/outer.json"}]})"},
      {"parts/outer.json", R"({"children": [{"name": "a"}, {"$include": "parts/gone.json"}]})"}},
     "parts/outer.json",
     "/children/1/$include",
     "\"parts/gone.json\"",
     ContentError::UnknownName},
    {"TypeCheck",
     {{"scenes/Bad.json", kindsScene(R"("weights": [1, -2])")}},
     "scenes/Bad.json",
     "/objects/0/components/0/weights/1",
     "must not be negative",
     ContentError::BrokenInvariant},
    {"ErrorInATemplateTheSceneUses",
     {{"scenes/Bad.json", R"({"objects": [{"template": "Broken"}]})"},
      {"templates/Broken.json", R"({"name": "Broken", "children": [{"scale": "big"}]})"}},
     "templates/Broken.json",
     "/children/0/scale",
     "expected a list of 3 numbers",
     ContentError::BadValue},
    // Nesting: the weights open at depth 5, so the 60th list inside is the 65th container.
    {"NestedTooDeep",
     {{"scenes/Bad.json", kindsScene("\"weights\": " + nestedLists(25000))}},
     "scenes/Bad.json",
     "/objects/0/components/0/weights" + zeros(59),
     "nested deeper than 64 arrays and objects",
     ContentError::MalformedFile},
    {"NestedTooDeepWithTheIncludeAroundIt",
     {{"scenes/Bad.json", kindsScene(R"("weights": {"$include": "parts/deep.json"})")},
      {"parts/deep.json", nestedLists(60)}},
     "parts/deep.json",
     zeros(59),
     "nested deeper than 64",
     ContentError::MalformedFile},
    {"KeyGivenTwice",
     {{"scenes/Bad.json", kindsScene(R"("speed": 1, "count": 2, "speed": 3)")}},
     "scenes/Bad.json",
     "/objects/0/components/0/speed",
     "the key \"speed\" is given twice in this object",
     ContentError::MalformedFile},
    {"KeyGivenTwiceInAnIncludedFile",
     {{"scenes/Bad.json", R"({"objects": [{"$include": "parts/holder.json"}]})"},
      {"parts/holder.json", R"({"name": "A", "name": "B"})"}},
     "parts/holder.json",
     "/name",
     "given twice",
     ContentError::MalformedFile},
    {"NumberPastADouble",
     {{"scenes/Bad.json", kindsScene(R"("weights": [1, -1e400])")}},
     "scenes/Bad.json",
     "/objects/0/components/0/weights/1",
     "number -1e400 out of range",
     ContentError::BadValue},
    {"NumberPastAFloat",
     {{"scenes/Bad.json", kindsScene(R"("speed": 3.5e38)")}},
     "scenes/Bad.json",
     "/objects/0/components/0/speed",
     "out of range of a float",
     ContentError::BadValue},
    {"NumberPastAFloatInAVector",
     {{"scenes/Bad.json", R"({"objects": [{"position": [0, 1e39, 0]}]})"}},
     "scenes/Bad.json",
     "/objects/0/position/1",
     "out of range of a float",
     ContentError::BadValue},
    {"NumberPastAnInt",
     {{"scenes/Bad.json", kindsScene(R"("stats": {"hp": 2147483648})")}},
     "scenes/Bad.json",
     "/objects/0/components/0/stats/hp",
     "number 2147483648 out of range",
     ContentError::BadValue},
    {"UnsignedThatWrappedToMinusOne",
     {{"scenes/Bad.json", kindsScene(R"("count": 18446744073709551615)")}},
     "scenes/Bad.json",
     "/objects/0/components/0/count",
     "out of range",
     ContentError::BadValue},
    {"EnumNumberPastAnInt",
     {{"scenes/Bad.json", kindsScene(R"("lane": 4294967297)")}},
     "scenes/Bad.json",
     "/objects/0/components/0/lane",
     "out of range",
     ContentError::BadValue},
    {"EnumNumberNoNameStandsFor",
     {{"scenes/Bad.json", kindsScene(R"("lane": 3)")}},
     "scenes/Bad.json",
     "/objects/0/components/0/lane",
     "unknown value 3",
     ContentError::UnknownName},
    {"LayerThatWrappedToOne",
     {{"scenes/Bad.json", R"({"objects": [{"layer": 4294967297}]})"}},
     "scenes/Bad.json",
     "/objects/0/layer",
     "expected a layer number from 0 to 31",
     ContentError::BadValue},
    {"NulInAKey",
     {{"scenes/Bad.json", kindsScene(R"("sp\u0000eed": 1)")}},
     "scenes/Bad.json",
     "/objects/0/components/0/sp\\u0000eed",
     "unknown field of TestKinds",
     ContentError::UnknownName},
    {"LongTypeName",
     {{"scenes/Bad.json",
       R"({"objects": [{"components": [{"type": ")" + std::string(5000, 'Q') + R"("}]}]})"}},
     "scenes/Bad.json",
     "/objects/0/components/0/type",
     "unknown component type "
     "\"QQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQ...(5000 "
     "characters)\"",
     ContentError::UnknownName},
    // The system would have read the name only up to the NUL, and found the file.
    {"IncludePathWithANul",
     {{"scenes/Bad.json", R"({"objects": [{"$include": "parts/holder.json\u0000.bak"}]})"},
      {"parts/holder.json", R"({"name": "A"})"}},
     "scenes/Bad.json",
     "/objects/0/$include",
     "$include must name a file inside the assets folder",
     ContentError::BadValue},
    {"NulInAKeyAboveAnInclude",
     {{"scenes/Bad.json", R"({"objects": [{"children": [{"a\u0000": {"$include": 3}}]}]})"}},
     "scenes/Bad.json",
     "/objects/0/children/0/a\\u0000/$include",
     "$include needs a file name",
     ContentError::BadValue},
    {"EmptyTemplateName",
     {{"scenes/Bad.json", R"({"objects": [{"template": ""}]})"}},
     "scenes/Bad.json",
     "/objects/0/template",
     "unknown template \"\"",
     ContentError::UnknownName},
};

// GoogleTest finds this by its name and by the namespace of ErrorCase, and uses it to show the
// parameter. Without it a failing row would be shown as raw bytes.
void PrintTo(const ErrorCase& c, std::ostream* os) {
    *os << c.name;
}

// Holds no state of its own; TEST_P needs a class of this name to take its parameter from, and the
// rows come in through the instantiation below.
class ContentErrors : public ::testing::TestWithParam<ErrorCase> {};

}  // namespace

// The good scene goes in first, so that a refused load has something to damage. The checks after
// the catch then compare the world with what it was before the attempt.
TEST_P(ContentErrors, OneMessageNamingFilePathAndFaultAndNothingLoaded) {
    const ErrorCase& c = GetParam();
    // The rows use TestKinds, so it must be registered before a scene is read; otherwise "unknown
    // component type" would hide the fault a row is about.
    registerSceneTypes();
    Content content;
    content.scene("Good", R"({"objects": [{"name": "Old", "children": [{"name": "OldKid"}]}]})");
    // MissingSceneFile has no files, so scenes/Bad.json is never written, and that absence is the
    // fault it tests.
    for (const auto& [rel, text] : c.files) content.write(rel, text);
    World w(content.config());
    w.loadSceneNow("Good");
    // A copy of the pointers, not of the objects. Comparing it later asks for the same objects in
    // the same order, so rebuilding the old scene from its file would not do.
    const std::vector<Object*> before = w.objects();

    try {
        w.loadSceneNow("Bad");
        // ADD_FAILURE records the failure without leaving the test, so the world is still checked
        // below. An exception of another type is not caught here and fails the test too.
        ADD_FAILURE() << "loaded";
    } catch (const ContentError& e) {
        EXPECT_EQ(e.file(), c.file);
        EXPECT_EQ(e.path(), c.path);
        // A search for a part, so a row can state just the telling words, while file, path and
        // kind must match exactly.
        EXPECT_NE(e.fault().find(c.fault), std::string::npos) << e.fault();
        EXPECT_EQ(e.kind(), c.kind) << e.fault();
        const std::string what = e.what();
        // The three parts are joined by colons, and an empty path is shown as "/": a missing scene
        // reads "scenes/Bad.json: /: " and then the fault.
        EXPECT_EQ(what, c.file + ": " + (c.path.empty() ? "/" : c.path) + ": " + e.fault());
        // One short line: no NUL or line break from the content, no name at full length.
        EXPECT_EQ(what.find_first_of(std::string("\0\n", 2)), std::string::npos) << what;
        // LongTypeName puts this to the test: its name of 5000 characters must be cut short in the
        // fault, with the full length given as a number.
        EXPECT_LT(what.size(), 300u) << what;
    }
    EXPECT_EQ(w.objects(), before) << "no new object, none of the old scene lost";
    EXPECT_EQ(w.sceneName(), "Good");
    // OldKid is a child of Old, so this shows that the old tree is still whole below its root.
    EXPECT_NE(w.find("OldKid"), nullptr);
}

// The row's name becomes the end of the test's name, as in Scene/ContentErrors.../KeyGivenTwice.
// GoogleTest wants these names unique and made of letters, digits and underscores, so a new row
// needs such a name.
INSTANTIATE_TEST_SUITE_P(Scene, ContentErrors, ::testing::ValuesIn(kCases),
                         [](const auto& test) { return std::string(test.param.name); });

// A plain TEST can share the name ContentErrors, because the rows above run under the suite name
// Scene/ContentErrors.
TEST(ContentErrors, AFailedLoadAtTheEndOfAFrameKeepsTheOldScene) {
    registerSceneTypes();
    Content content;
    content.scene("Good", R"({"objects": [{"name": "Old"}]})");
    content.scene("Bad", kindsScene(R"("count": "x")"));
    World w(content.config());
    w.loadSceneNow("Good");
    // This puts in a request and does not throw, although the scene is bad. The error comes out of
    // step, which is where a caller must be ready for it.
    w.loadScene("Bad");
    EXPECT_THROW(w.step(kFrame), ContentError);
    EXPECT_NE(w.find("Old"), nullptr);
    EXPECT_EQ(w.sceneName(), "Good");
    // The request is dropped even though step threw. Were it kept, the next step would try the bad
    // scene again and throw once more.
    EXPECT_FALSE(w.sceneLoadPending());
    w.step(kFrame);  // the world goes on with the old scene
    EXPECT_EQ(w.objects().size(), 1u);
}

TEST(ContentErrors, ProjectLayersOutsideZeroTo31AreRefusedAtTheLayer) {
    const std::pair<const char*, const char*> cases[] = {
        {R"({"Track": 32})", "/layers/Track"},         {R"({"Track": -1})", "/layers/Track"},
        {R"({"Track": 4294967297})", "/layers/Track"},  // wrapped to 1 when read as an int
        {R"({"Track": 1.5})", "/layers/Track"},        {R"({"T\u0000": 40})", "/layers/T\\u0000"},
    };
    for (const auto& [layers, path] : cases) {
        Content content;
        content.write("project.json", std::string(R"({"layers": )") + layers + "}");
        try {
            // Reading project.json is enough to raise the error; no World or scene is needed.
            content.assets();
            ADD_FAILURE() << "accepted " << layers;
        } catch (const ContentError& e) {
            EXPECT_EQ(e.file(), "project.json") << layers;
            EXPECT_EQ(e.path(), path) << layers;
            EXPECT_EQ(e.fault(), "expected a layer number from 0 to 31") << layers;
        }
    }
}

TEST(ContentErrors, ProjectCopySparesNameATemplateAndACountUpTo64) {
    // 65 is one past the limit, and "4" is refused for being a string although it reads as a
    // number. Paths follow JSON Pointer, where a slash inside a key is written ~1, so the key
    // "../Coin" appears as "..~1Coin".
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {R"([4])", "/copySpares", "expected an object of template name: number"},
        {R"({"Nope": 4})", "/copySpares/Nope", "unknown template \"Nope\""},
        {R"({"../Coin": 4})", "/copySpares/..~1Coin", "unknown template \"../Coin\""},
        {R"({"Coin": -1})", "/copySpares/Coin", "expected a number of copies from 0 to 64"},
        {R"({"Coin": 65})", "/copySpares/Coin", "expected a number of copies from 0 to 64"},
        {R"({"Coin": 2.5})", "/copySpares/Coin", "expected a number of copies from 0 to 64"},
        {R"({"Coin": "4"})", "/copySpares/Coin", "expected a number of copies from 0 to 64"},
    };
    for (const auto& [spares, path, fault] : cases) {
        Content content;
        // Coin exists for all the rows, so those that name it can fail only for their count and
        // not for an unknown template.
        content.templ("Coin", R"({"name": "Coin"})");
        content.write("project.json", std::string(R"({"copySpares": )") + spares + "}");
        try {
            content.assets();
            ADD_FAILURE() << "accepted " << spares;
        } catch (const ContentError& e) {
            EXPECT_EQ(e.file(), "project.json") << spares;
            EXPECT_EQ(e.path(), path) << spares;
            EXPECT_EQ(e.fault(), fault) << spares;
        }
    }
    Content good;
    good.templ("Coin", R"({"name": "Coin"})");
    good.write("project.json", R"({"copySpares": {"Coin": 0}})");
    // Zero is a count in its own right: a template listed with 0 gives 0, while one that is not
    // listed gives nullopt. Callers can tell the two apart, so they must not be merged.
    EXPECT_EQ(good.assets().copySpares("Coin"), 0u);
    EXPECT_EQ(good.assets().copySpares("Other"), std::nullopt);
}
