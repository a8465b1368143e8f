// The start-up check: every scene and template is read and checked, what the
// scene about to be loaded uses stays in the world's assets, the rest is read
// again when a scene needs it, and a broken file refuses with the one fault
// the order of the files names.
#include <fstream>
#include <map>
#include <sstream>

#include <gtest/gtest.h>

#include "SceneFixtures.h"
#include "engine/core/Object.h"
#include "engine/scene/AssetRef.h"
#include "engine/scene/SceneLoader.h"

using namespace engine;
using namespace coretest;
using namespace scenetest;

namespace {

// An asset read from a text file; counts how often each path is read.
struct Note {
    std::string text;
    // One map for the whole process, which is why SetUp clears it before each test.
    static std::map<std::string, int>& reads() {
        static std::map<std::string, int> r;
        return r;
    }
    // Counts a path only after a full read, so a missing or empty file leaves no entry. An empty
    // file is refused on purpose: it gives the fault table below an asset that exists but cannot
    // be used.
    static std::unique_ptr<Note> loadAsset(Assets& assets, const std::string& path) {
        if (!assets.fileExists(path))
            throw ContentError(ContentError::MissingFile, path, "", "cannot read the file");
        std::ifstream in(assets.file(path));
        std::stringstream s;
        s << in.rdbuf();
        if (s.str().empty()) throw ContentError(ContentError::BrokenInvariant, path, "", "empty");
        ++reads()[path];
        auto n = std::make_unique<Note>();
        n->text = s.str();
        return n;
    }
};

struct Noted : Component {
    AssetRef<Note> note;
    static void reflect(TypeBuilder<Noted>& b) { b.field("note", &Noted::note); }
};

// Builds two scenes that share no file: First leads to Coin and a.txt, Second to Gem and b.txt.
// What the check keeps for one can therefore be told from what it drops for the other by the read
// counts alone.
struct StartupCheck : ::testing::Test {
    Content content;
    void SetUp() override {
        registerSceneTypes();
        registerType<Noted>("TestNoted");
        Note::reads().clear();
        content.write("notes/a.txt", "alpha");
        content.write("notes/b.txt", "beta");
        content.templ("Coin", R"({"name": "Coin",
            "components": [{"type": "TestNoted", "note": "notes/a.txt"}]})");
        content.templ("Gem", R"({"name": "Gem",
            "components": [{"type": "TestNoted", "note": "notes/b.txt"}]})");
        // First uses Coin and a.txt; Second uses Gem, b.txt and a note put in code.
        content.scene("First", R"({"objects": [{"name": "F", "components": [
            {"type": "TestNoted", "note": "notes/a.txt"}, {"type": "TestKinds", "spawn": "Coin"}]}]})");
        content.scene("Second", R"({"objects": [{"name": "S", "components": [
            {"type": "TestNoted", "note": "notes/b.txt"}, {"type": "TestKinds", "spawn": "Gem"}]},
            {"name": "P", "components": [{"type": "TestNoted", "note": "made/put.txt"}]}]})");
    }
    // No file stands behind "made/put.txt", so this must run before anything reads Second, or
    // loadAsset would throw MissingFile. The assets take ownership, and the returned reference
    // lets a test compare addresses later. Since loadAsset is not involved, reads() never shows
    // this path.
    const Note& putNote() {
        auto n = std::make_unique<Note>();
        n->text = "made in code";
        return content.assets().put<Note>("made/put.txt", std::move(n));
    }
};

// Needs an object of that name with a Noted component and a note that is set; nothing here is
// checked for null.
const Note& noteOf(World& w, const char* object) {
    return *w.find(object)->getComponent<Noted>()->note;
}

}  // namespace

TEST_F(StartupCheck, KeepsWhatTheFirstSceneUsesAndReadsTheRestAgainWhenNeeded) {
    const Note& put = putNote();
    World w(content.config());
    checkAllContent(w, "First");
    // Everything was read once; only First's stays.
    EXPECT_EQ(Note::reads(), (std::map<std::string, int>{{"notes/a.txt", 1}, {"notes/b.txt", 1}}));

    w.loadSceneNow("First");
    EXPECT_EQ(noteOf(w, "F").text, "alpha");
    Object& coin = w.instantiate(*w.find("F")->getComponent<Kinds>()->spawn);
    EXPECT_EQ(coin.getComponent<Noted>()->note->text, "alpha");
    // Neither the load nor the copy of Coin read the file again, so the check's own asset is still
    // in use.
    EXPECT_EQ(Note::reads()["notes/a.txt"], 1);

    // A switch to a scene the check dropped finds every asset and template.
    w.loadScene("Second");
    // loadScene only queues the switch; this step carries it out at its end.
    w.step(1.0 / 60);
    EXPECT_EQ(noteOf(w, "S").text, "beta");
    // The same address, not just the same text: the check did not drop the note, which could not
    // have been read back from a file.
    EXPECT_EQ(&noteOf(w, "P"), &put);  // what was put in code stays
    Object& gem = w.instantiate(*w.find("S")->getComponent<Kinds>()->spawn);
    EXPECT_EQ(gem.name(), "Gem(Clone)");
    EXPECT_EQ(gem.getComponent<Noted>()->note->text, "beta");
    // Once in the check, which dropped it, and once for this switch. The copy of Gem adds no third
    // read.
    EXPECT_EQ(Note::reads()["notes/b.txt"], 2);

    // And back: read once more each, never again.
    w.loadScene("First");
    w.step(1.0 / 60);
    w.loadScene("Second");
    w.step(1.0 / 60);
    EXPECT_EQ(noteOf(w, "S").text, "beta");
    // Going to First and back leaves both counts as they were, so a scene switch does not drop
    // assets as the check does.
    EXPECT_EQ(Note::reads(), (std::map<std::string, int>{{"notes/a.txt", 1}, {"notes/b.txt", 2}}));
}

// Each case puts its files over a good set, runs the check and compares the whole text of the
// fault. Faults come in the order of the scene names, whichever scene is kept: with First kept, a
// broken Alpha is named before First, but First before Zed. A kept scene that is missing, or an
// empty name, is no fault in itself.
TEST_F(StartupCheck, ABrokenFileRefusesWithTheFirstFaultInTheOrderOfTheFiles) {
    struct Case {
        const char* what;
        std::map<std::string, std::string> files;  // written over the good ones
        const char* keep;
        std::string fault;  // "" when the check passes
    };
    const std::string emptyNote = "notes/b.txt: /: empty";
    const std::string badType = ": /objects/0/components/0/type: unknown component type \"Nope\"";
    const std::string broken = R"({"objects": [{"components": [{"type": "Nope"}]}]})";
    const Case cases[] = {
        {"all good", {}, "First", ""},
        {"all good, nothing kept", {}, "", ""},
        {"the scene to load is not there", {}, "Missing", ""},
        {"a broken asset of another scene", {{"notes/b.txt", ""}}, "First", emptyNote},
        {"a broken asset of the kept scene", {{"notes/b.txt", ""}}, "Second", emptyNote},
        {"a broken template of another scene",
         {{"templates/Gem.json", R"({"name": 3})"}},
         "First",
         "templates/Gem.json: /name: expected a string, found number"},
        {"the kept scene broken",
         {{"scenes/First.json", broken}},
         "First",
         "scenes/First.json" + badType},
        {"the kept scene and an earlier one broken",
         {{"scenes/Alpha.json", broken}, {"scenes/First.json", broken}},
         "First",
         "scenes/Alpha.json" + badType},
        {"the kept scene and a later one broken",
         {{"scenes/First.json", broken}, {"scenes/Zed.json", broken}},
         "First",
         "scenes/First.json" + badType},
        {"a later scene broken",
         {{"scenes/Zed.json", broken}},
         "First",
         "scenes/Zed.json" + badType},
    };
    // Each case has its own content and world, so a broken file or a cached asset cannot carry
    // over into the next one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Content fresh;
        fresh.write("notes/a.txt", "alpha");
        fresh.write("notes/b.txt", "beta");
        fresh.templ("Coin", R"({"name": "Coin",
            "components": [{"type": "TestNoted", "note": "notes/a.txt"}]})");
        fresh.templ("Gem", R"({"name": "Gem",
            "components": [{"type": "TestNoted", "note": "notes/b.txt"}]})");
        fresh.scene("First", R"({"objects": [{"components": [
            {"type": "TestNoted", "note": "notes/a.txt"}, {"type": "TestKinds", "spawn": "Coin"}]}]})");
        // Here Second reaches b.txt only through Gem, so the cases with an empty b.txt show that
        // assets used by templates are read too.
        fresh.scene("Second", R"({"objects": [{"components": [
            {"type": "TestKinds", "spawn": "Gem"}]}]})");
        // Has to come after the good files, because these writes replace them; Alpha and Zed are
        // added as new scenes.
        for (const auto& [rel, text] : c.files) fresh.write(rel, text);
        World w(fresh.config());
        // Stays empty when nothing is thrown, which is what the passing cases expect. An exception
        // other than ContentError is not caught and fails the test.
        std::string fault;
        try {
            checkAllContent(w, c.keep);
        } catch (const ContentError& e) {
            fault = e.what();
        }
        EXPECT_EQ(fault, c.fault);
    }
}
