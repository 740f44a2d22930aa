// The effect manager over this program's resources: listing, finds by name
// pattern and condition, single files and the compiled-effect cache.
#include "Graphics/Effect/EffectManager.h"
#include "Utils/Storage/DiskStorage.h"
#include "Utils/Storage/MetaStorage.h"
#include "Utils/Storage/ResourceStorage.h"

#include "EffectFiles.h"

#include <LogCapture.h>
#include <ScratchFolder.h>
#include <SourceFolder.h>
#include <WholeFile.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include <sys/utime.h>

using TestSupport::LogCapture;

namespace {

// Each TEST_F runs on a fixture object of its own, so a test starts with a newly built manager
// over a newly built resource storage. Effects loaded and compiled copies cached by this manager
// in one test are therefore not there in the next.
class EffectManagerTest : public ::testing::Test {
protected:
    EffectManagerTest() : manager(&resources) { }

    // Gives the outcome as text so that the tables can state a miss as "(none)" beside real effect
    // names. It goes through FindMetaEffect, which takes both the map names and the name pattern.
    std::string Find(const std::vector<std::string>& maps, const std::string& pattern)
    {
        Effect* effect = manager.FindMetaEffect(maps, pattern);
        return effect ? effect->GetName() : "(none)";
    }

    // Must stay declared above the manager: members are built in order and destroyed in reverse,
    // and the manager is handed this storage's address in its constructor.
    Storage::CResourceStorage resources;
    EffectManager manager;
};

} // namespace

// Two things must fit: the pattern has to match the complete name, and the maps have to equal the
// effect's condition. "Basic" fails although BasicDiffuse starts with it, and "asic.*" fails
// because it skips the first letter. Map names are compared with their case and blanks: " Light"
// with a leading blank finds TestTwoMaps, while "diffuse" finds nothing. Order does not count, but
// a repeated name does, so Diffuse, Bump, Bump misses the effect that Bump, Diffuse finds.
TEST_F(EffectManagerTest, FindsByWholeNameAndExactMapSet)
{
    struct Case {
        std::vector<std::string> maps;
        const char* pattern;
        const char* name;
    };
    const Case cases[] = {
            {{"Diffuse"}, "Basic.*", "BasicDiffuse"},
            {{}, "Basic.*", "BasicEmpty"},
            {{"diffuse"}, "Basic.*", "(none)"},
            {{"Diffuse"}, "Basic", "(none)"},
            {{"Diffuse"}, "asic.*", "(none)"},
            {{"Bump", "Diffuse"}, "Test.*", "TestMetaBump"},
            {{"Diffuse", "Bump", "Bump"}, "Test.*", "(none)"},
            {{"Diffuse", "Light"}, "Test.*", "(none)"},
            {{"Diffuse", " Light"}, "TestTwo.*", "TestTwoMaps"},
            {{"Diffuse"}, "Basic[", "(none)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        // One side is a std::string, so the comparison is by content and not by the address of the
        // literal.
        EXPECT_EQ(c.name, Find(c.maps, c.pattern));
    }
}

// Every effect file we ship: its name, its condition, how many Lua blocks it
// carries, and which effect the default selection picks for exactly its maps.
// Ties go to the file listed first: the Fresnel and the "Mod" variants share
// their condition with an earlier file and are reached by name patterns.
TEST_F(EffectManagerTest, TheShippedFilesCarryTheirNamesConditionsAndLuaBlocks)
{
    // One row holds two expectations: what the file itself says (name, condition, luaBlocks) and
    // what a search with its maps returns (selected). The two names differ where an earlier file
    // has the same condition.
    struct Case {
        const char* file;
        const char* name;
        std::vector<std::string> condition;
        int luaBlocks;
        const char* pattern;
        const char* selected;
    };
    // Shared by two rows on purpose: both files must carry the same five maps for the tie between
    // them to exist.
    const std::vector<std::string> specularBumpAlpha = {"Bump", "Environment", "EnvironmentAlpha", "Specular", "Diffuse"};
    const Case cases[] = {
            {"ALPHAPROJECTION.XML", "BasicAlphaProjection", {"Alpha", "Projection"}, 0, "Basic.*", "BasicAlphaProjection"},
            {"BUMPENVIRONMENT.XML", "EnvironmentBump", {"Bump", "Environment"}, 0, "Environment.*", "EnvironmentBump"},
            {"DIFFUSE.XML", "BasicDiffuse", {"Diffuse"}, 0, "Basic.*", "BasicDiffuse"},
            {"DIFFUSEALPHA.XML", "BasicDiffuseAlpha", {"Diffuse", "Alpha"}, 0, "Basic.*", "BasicDiffuseAlpha"},
            {"DIFFUSEALPHALIGHT.XML", "BasicDiffuseAlphaLight", {"Diffuse", "Light", "Alpha"}, 0, "Basic.*",
                    "BasicDiffuseAlphaLight"},
            {"DIFFUSEBUMP.XML", "BasicDiffuseBumpOmni", {"Diffuse", "Bump"}, 2, "Basic.*", "BasicDiffuseBumpOmni"},
            {"DIFFUSEBUMPLIGHT.XML", "BasicDiffuseBumpLightmapOmni", {"Diffuse", "Bump", "Light"}, 2, "Basic.*",
                    "BasicDiffuseBumpLightmapOmni"},
            {"DIFFUSEBUMPPROJECTION.XML", "BasicDiffuseBumpProjection", {"Diffuse", "Bump", "Projection"}, 0, "Basic.*",
                    "BasicDiffuseBumpProjection"},
            {"DIFFUSEBUMPSPECULAR.XML", "BasicDiffuseBumpSpecularOmni", {"Diffuse", "Bump", "EnvironmentAlpha"}, 0,
                    "Basic.*", "BasicDiffuseBumpSpecularOmni"},
            {"DIFFUSEENVIRONMENT.XML", "BasicDiffuseEnvironment", {"Diffuse", "Environment"}, 0, "Basic.*",
                    "BasicDiffuseEnvironment"},
            {"DIFFUSEENVIRONMENTALPHA.XML", "BasicDiffuseEnvironmentAlpha", {"Diffuse", "Environment", "EnvironmentAlpha"},
                    0, "Basic.*", "BasicDiffuseEnvironmentAlpha"},
            {"DIFFUSEENVIRONMENTBUMP.XML", "BasicDiffuseEnvironmentBump", {"Bump", "Environment", "Diffuse"}, 2,
                    "Basic.*", "BasicDiffuseEnvironmentBump"},
            {"DIFFUSEENVIRONMENTBUMPFRENSEL.XML", "BasicDiffuseEnvironmentBumpFrensel", {"Bump", "Environment", "Diffuse"},
                    1, "Basic.*", "BasicDiffuseEnvironmentBump"},
            {"DIFFUSEENVIRONMENTSPECULAR.XML", "BasicDiffuseEnvironmentSpecular", {"Diffuse", "Environment", "Specular"},
                    0, "Basic.*", "BasicDiffuseEnvironmentSpecular"},
            {"DIFFUSEENVIRONMENTSPECULARBUMP.XML", "BasicDiffuseEnvironmentSpecularBump",
                    {"Bump", "Environment", "Specular", "Diffuse"}, 1, "Basic.*", "BasicDiffuseEnvironmentSpecularBump"},
            {"DIFFUSEENVIRONMENTSPECULARBUMPALPHA.XML", "BasicDiffuseEnvironmentSpecularBumpAlpha", specularBumpAlpha, 0,
                    "Basic.*", "BasicDiffuseEnvironmentSpecularBumpAlpha"},
            {"DIFFUSEENVIRONMENTSPECULARBUMPALPHAMOD.XML", "BasicDiffuseEnvironmentSpecularBumpAlphaMod",
                    specularBumpAlpha, 0, "Basic.*", "BasicDiffuseEnvironmentSpecularBumpAlpha"},
            {"DIFFUSELIGHT.XML", "BasicDiffuseLight", {"Diffuse", "Light"}, 0, "Basic.*", "BasicDiffuseLight"},
            {"DIFFUSELIGHTENVIRONMENT.XML", "BasicDiffuseLightEnvironment", {"Diffuse", "Light", "Environment"}, 0,
                    "Basic.*", "BasicDiffuseLightEnvironment"},
            {"DIFFUSELIGHTENVIRONMENTALPHA.XML", "BasicDiffuseLightEnvironmentAlpha",
                    {"Diffuse", "Environment", "EnvironmentAlpha", "Light"}, 0, "Basic.*",
                    "BasicDiffuseLightEnvironmentAlpha"},
            {"DIFFUSELIGHTENVIRONMENTBUMPFRENSEL.XML", "BasicDiffuseLightEnvironmentBumpFrensel",
                    {"Bump", "Environment", "Diffuse", "Light"}, 2, "Basic.*", "BasicDiffuseLightEnvironmentBumpFrensel"},
            {"DIFFUSELIGHTPROJECTION.XML", "BasicDiffuseLightProjection", {"Diffuse", "Light", "Projection"}, 0,
                    "Basic.*", "BasicDiffuseLightProjection"},
            {"DIFFUSELIGHTSPECULARENVIRONMENTBUMPFRENSEL.XML", "BasicDiffuseLightSpecularEnvironmentBumpFrensel",
                    {"Bump", "Environment", "Diffuse", "Light", "Specular"}, 2, "Basic.*",
                    "BasicDiffuseLightSpecularEnvironmentBumpFrensel"},
            {"DIFFUSEPROJECTION.XML", "BasicDiffuseProjection", {"Diffuse", "Projection"}, 0, "Basic.*",
                    "BasicDiffuseProjection"},
            {"DIFFUSEPROJECTIONENVIRONMENTALPHA.XML", "BasicDiffuseProjectionEnvironmentAlpha",
                    {"Diffuse", "Environment", "EnvironmentAlpha", "Projection"}, 0, "Basic.*",
                    "BasicDiffuseProjectionEnvironmentAlpha"},
            {"DIFFUSEREFRACTIONBUMP.XML", "BasicDiffuseRefractionBump", {"Bump", "Projection", "Diffuse", "Environment"},
                    0, "Basic.*", "BasicDiffuseRefractionBump"},
            {"DIFFUSESPECBUMP.XML", "BasicDiffuseSpecBump", {"Diffuse", "Bump", "Specular"}, 0, "Basic.*",
                    "BasicDiffuseSpecBump"},
            {"EMPTY.XML", "BasicEmpty", {}, 0, "Basic.*", "BasicEmpty"},
            {"ENVIRONMENT.XML", "BasicEnvironment", {"Environment"}, 0, "Basic.*", "BasicEnvironment"},
            {"MATDIFFMIX_DIFFUSE.XML", "MatDiffMix_Diffuse", {"Diffuse"}, 2, "MatDiffMix.*", "MatDiffMix_Diffuse"},
            {"MATDIFFMIX_DIFFUSEALPHALIGHT.XML", "MatDiffMix_DiffuseAlphaLight", {"Diffuse", "Alpha", "Light"}, 2,
                    "MatDiffMix.*", "MatDiffMix_DiffuseAlphaLight"},
            {"MATDIFFMIX_DIFFUSELIGHT.XML", "MatDiffMix_DiffuseLight", {"Diffuse", "Light"}, 2, "MatDiffMix.*",
                    "MatDiffMix_DiffuseLight"},
            {"MATDIFFMIX_TWODIFFUSEALPHALIGHT.XML", "MatDiffMix_TwoDiffuseAlphaLight",
                    {"Diffuse", "Diffuse2", "Alpha", "Light"}, 2, "MatDiffMix.*", "MatDiffMix_TwoDiffuseAlphaLight"},
            {"PROJECTION.XML", "BasicProjection", {"Projection"}, 0, "Basic.*", "BasicProjection"},
            {"WATERDEPTH.XML", "WaterDepth", {"Depth"}, 0, "Water.*", "WaterDepth"},
    };
    // Every description of the folder but the sun rays' LIGHTSHAFT.XML, which no material chooses.
    ASSERT_EQ(kEffectDescriptionCount - 1, sizeof(cases) / sizeof(cases[0]));
    LogCapture log; // plain files with shaders log that no device takes them
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // A missing effect ends the whole test, not just this row, because ASSERT returns from the
        // function and the lines below dereference the pointer.
        Effect* effect = manager.FindEffectByName(c.name);
        ASSERT_NE(nullptr, effect);
        EXPECT_EQ(c.file, effect->GetFileName());
        // Both lists are sorted before comparing, since the order of maps in a file carries no
        // meaning here. Repeated names would still show, because the vectors must agree in length
        // too.
        std::vector<std::string> condition;
        effect->GetConditionNames(condition);
        std::vector<std::string> listed = c.condition;
        std::sort(condition.begin(), condition.end());
        std::sort(listed.begin(), listed.end());
        EXPECT_EQ(listed, condition);
        // An effect counts as meta exactly when its file has at least one Lua block; the number of
        // blocks is checked separately on the raw text below.
        EXPECT_EQ(c.luaBlocks > 0, effect->IsMeta());

        // The block count comes from the file's own text and not from the parsed effect. The bytes
        // are copied into a string before CloseFile, so nothing here depends on the file's buffer
        // after the close. The length is passed explicitly, so the buffer needs no terminating
        // zero.
        Storage::IStorageFile* file = resources.OpenFile(c.file);
        ASSERT_NE(nullptr, file);
        const uint32_t size = file->GetSize();
        const std::string text(static_cast<const char*>(file->ReadToBuffer(size)), size);
        resources.CloseFile(file);
        int blocks = 0;
        // Counts opening tags spelled exactly "<lua>". Searching again from at + 1 steps past the
        // tag just found; starting at the same position would loop forever.
        for (size_t at = text.find("<lua>"); at != std::string::npos; at = text.find("<lua>", at + 1)) ++blocks;
        EXPECT_EQ(c.luaBlocks, blocks);

        // Searches with the row's own maps. For DIFFUSEENVIRONMENTBUMPFRENSEL.XML that is Bump,
        // Environment, Diffuse, and the answer is BasicDiffuseEnvironmentBump from the row before
        // it.
        EXPECT_EQ(c.selected, Find(c.condition, c.pattern));
    }
    // The two ties as the other pattern reaches them, and WaterDepth's map
    // names no slot of a material: the default pattern never finds it.
    EXPECT_EQ("BasicDiffuseEnvironmentBumpFrensel", Find({"Diffuse", "Bump", "Environment"}, ".*Frensel"));
    // Since a pattern covers the whole name, ".*Mod" leaves out the plain SpecularBumpAlpha
    // effect, which has the same maps but does not end in Mod.
    EXPECT_EQ("BasicDiffuseEnvironmentSpecularBumpAlphaMod", Find(specularBumpAlpha, ".*Mod"));
    EXPECT_EQ("(none)", Find({"Depth"}, "Basic.*"));
}

// The README's count of the effect files is the folder's.
TEST(EffectFiles, TheReadmeCountsThoseOfTheFolder)
{
    const std::string text = TestSupport::ReadTextFile(std::string(TestSupport::SourceFolder()) + "/README.md");
    // Stops here when the file is absent or empty, so that this is not reported as a wrong count
    // by the two searches below.
    ASSERT_FALSE(text.empty()) << "README.md";
    // The numbers come from the same constant that the table test compares with its rows. With its
    // 35 rows the constant is 36, so the text must contain "the 36 effect files" and "(36: the
    // scene materials' 35 and". Adding an effect file means changing the constant, the table and
    // the README together.
    const std::string all = std::to_string(kEffectDescriptionCount);
    const std::string materials = std::to_string(kEffectDescriptionCount - 1);
    EXPECT_NE(std::string::npos, text.find("the " + all + " effect files")) << "the README names another count";
    EXPECT_NE(std::string::npos, text.find("(" + all + ": the scene materials' " + materials + " and"));
}

// The unclosed parenthesis makes the pattern an invalid regular expression. The caller gets the
// same null as for a pattern that matches nothing, so the log line is what tells the two apart.
TEST_F(EffectManagerTest, AnInvalidPatternIsLoggedAndFindsNothing)
{
    LogCapture log;
    EXPECT_EQ(nullptr, manager.FindMetaEffect({"Diffuse"}, "(Basic"));
    EXPECT_TRUE(log.Contains("Error: effect name pattern '(Basic' is not a valid regular expression"));
}

// Finding by maps and finding by name must lead to the same object, which is why the pointers are
// compared and not just the names.
TEST_F(EffectManagerTest, EffectsLoadOnceAndKeepTheirFileName)
{
    // Has to exist before the first lookup: an effect is loaded once, so its load messages appear
    // once, and a capture started later could miss them.
    LogCapture log;
    Effect* first = manager.FindMetaEffect({"Diffuse"}, "Basic.*");
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, manager.FindEffectByName("BasicDiffuse"));
    EXPECT_EQ("DIFFUSE.XML", first->GetFileName());
    EXPECT_FALSE(first->IsMeta());
    ASSERT_EQ(1, first->GetTechniqueCount());
    EXPECT_EQ("Simple", first->GetTechnique(0)->GetName());

    Effect* empty = manager.FindEffectByName("BasicEmpty");
    ASSERT_NE(nullptr, empty);
    // Loading succeeds in spite of the warning. The parser's messages go to the log under a
    // heading with the file name, and the effect is still usable.
    EXPECT_TRUE(log.Contains("Messages on load effect file EMPTY.XML:"));
    EXPECT_TRUE(log.Contains("Warning: Texture value is not a variable(\"0\")."));

    Effect* meta = manager.FindEffectByName("TestMetaBump");
    ASSERT_NE(nullptr, meta);
    // An effect with Lua blocks shows no techniques at this point, but its condition can already
    // be read. That is enough for the search by maps, here with the two maps Bump and Diffuse.
    EXPECT_TRUE(meta->IsMeta());
    EXPECT_EQ(0, meta->GetTechniqueCount());
    EXPECT_EQ(2u, meta->GetCondition().size());
}

// An absent file and a file that holds no effect look the same to the caller: both give null.
TEST_F(EffectManagerTest, LoadEffectFileReturnsNothingForAMissingFile)
{
    EXPECT_EQ(nullptr, manager.LoadEffectFile("NOSUCH.XML"));
    EXPECT_EQ(nullptr, manager.LoadEffectFile("COUNTER.LUA")); // no Effect element
    // The resource storage finds DIFFUSE.XML under a lower-case name. The cache of compiled
    // effects, tested next, does distinguish case.
    EffectPtr diffuse = manager.LoadEffectFile("diffuse.xml");
    ASSERT_NE(nullptr, diffuse);
    EXPECT_EQ("BasicDiffuse", diffuse->GetName());
}

// The key is the file name together with the complete set of named values. A subset (A alone),
// another value (B as 3) or another case in the file name is a miss.
TEST_F(EffectManagerTest, CompiledCopiesAreCachedByFileAndValues)
{
    Effect effect;
    effect.SetName("Compiled");
    manager.AddCompiledEffect("BUMP.XML", {{"A", 1}, {"B", 2}}, effect);
    Effect* cached = manager.FindCompiledEffect("BUMP.XML", {{"A", 1}, {"B", 2}});
    ASSERT_NE(nullptr, cached);
    // The cache holds a copy, so the local effect passed in may change or go away without touching
    // the cached one.
    EXPECT_NE(&effect, cached);
    EXPECT_EQ("Compiled", cached->GetName());
    EXPECT_EQ(nullptr, manager.FindCompiledEffect("BUMP.XML", {{"A", 1}}));
    EXPECT_EQ(nullptr, manager.FindCompiledEffect("BUMP.XML", {{"A", 1}, {"B", 3}}));
    EXPECT_EQ(nullptr, manager.FindCompiledEffect("bump.xml", {{"A", 1}, {"B", 2}}));
}

TEST(EffectManagerInstance, IsCreatedOnceAndObserversFollowIt)
{
    Storage::CResourceStorage first, second;
    EffectManager* manager = EffectManager::GetInstance(&first);
    // The second storage has no effect on which manager is returned: once the instance exists, the
    // same pointer comes back.
    EXPECT_EQ(manager, EffectManager::GetInstance(&second));

    struct Observer : EffectUpdateObserver {
        void OnEffectUpdated(const EffectPtr&) override { ++calls; }
        int calls = 0;
    };
    {
        // No call registers this observer; constructing it is enough to be notified by the
        // process-wide manager, and leaving the block takes it off again. A manager made as a
        // local variable needs AddObserver, as the change test shows.
        Observer observer;
        // Null is passed as the effect, which works because this observer counts calls and does
        // not look at its argument.
        manager->NotifyObservers(nullptr);
        EXPECT_EQ(1, observer.calls);
    }
    manager->NotifyObservers(nullptr); // the destroyed observer is gone
    // The instance outlives a test unless it is destroyed, and it was made with the address of a
    // local storage. Existing then gives null, so asking through it does not create a new manager.
    EffectManager::DestroyInstance();
    EXPECT_EQ(nullptr, EffectManager::Existing());
}

namespace {

// Serves files by their full paths, so the change test finds them on disk.
class FullPathStorage : public Storage::CDiskStorage {
public:
    // Ignores the search pattern and appends the prepared list, leaving names already in the
    // vector in place. Opening and reading stay with the disk storage.
    bool FindFiles(const char*, std::vector<std::string>* names) override
    {
        names->insert(names->end(), files.begin(), files.end());
        return true;
    }
    std::vector<std::string> files;
};

// Sets access and modification time to the same value, in seconds since 1970, and returns whether
// that worked. Explicit times are needed because two writes in one quick test could end up with
// the same time stamp and look unchanged.
bool SetModificationTime(const std::string& path, __time64_t time)
{
    __utimbuf64 times = {time, time};
    return _utime64(path.c_str(), &times) == 0;
}

} // namespace

TEST(EffectManagerStorage, AnEffectListedFromAFolderThatLeftTheStorageIsStillWhole)
{
    // The folder's storage closes what it handed out when it leaves; the entry kept the open file and read it later.
    TestSupport::ScratchFolder folder("EffectFolderLeaves");
    ASSERT_TRUE(folder.Write("Stray.xml", "<Effect><Name>Stray</Name></Effect>"));
    ASSERT_TRUE(folder.Write("Empty.xml", ""));
    Storage::CMetaStorage storage;
    Storage::CDiskStorage disk;
    disk.SetRoot(folder.Path().c_str());
    storage.AddStorage(&disk, false);
    EffectManager manager(&storage);
    // No effect has this name. The search is made for its side effect: the manager lists the
    // folder while the disk storage is still attached, which must happen before RemoveStorage.
    EXPECT_EQ(nullptr, manager.FindEffectByName("(listing)"));
    storage.RemoveStorage(&disk);
    Effect* stray = manager.FindEffectByName("Stray");
    ASSERT_NE(nullptr, stray);
    EXPECT_EQ("Stray", stray->GetName());
    // Also asks the entry of the empty file, which has no effect to offer. The results are
    // ignored; the calls just have to return with the folder's storage gone.
    for (const auto& entry : manager.GetEntries()) entry->GetEffect();
}

TEST(EffectManagerChanges, AChangedFileIsReadAgainAndObserversAreTold)
{
    TestSupport::ScratchFolder folder("EffectChanges");
    ASSERT_TRUE(folder.Write("CHANGE.XML", "<Effect><Name>Before</Name></Effect>"));
    ASSERT_TRUE(SetModificationTime(folder.File("CHANGE.XML"), 1000000000));
    FullPathStorage storage;
    // The full path lets the manager look up the modification time on disk, which a bare name
    // would not allow.
    storage.files = {folder.File("CHANGE.XML")};
    EffectManager manager(&storage);
    ASSERT_NE(nullptr, manager.FindEffectByName("Before"));
    // Put in to be lost: after the file changes, the lookup near the end must no longer find this
    // copy.
    manager.AddCompiledEffect("CHANGE.XML", {}, Effect());

    struct Observer : EffectUpdateObserver {
        void OnEffectUpdated(const EffectPtr& effect) override { names.push_back(effect->GetName()); }
        std::vector<std::string> names;
    } observer;
    // Needed in addition to the registration done by the observer's constructor, which reaches the
    // process-wide manager and not this local one.
    manager.AddObserver(&observer);

    LogCapture log;
    // Nothing has changed yet, so this call must notify nobody. It shows that the later
    // notification comes from the changed file and not from the call itself.
    manager.UpdateChangedFiles();
    EXPECT_TRUE(observer.names.empty());
    ASSERT_TRUE(folder.Write("CHANGE.XML", "<Effect><Name>After</Name></Effect>"));
    // Set after the write, since writing stamps the file with the current time. The new stamp is
    // 100000000 seconds later than the first.
    ASSERT_TRUE(SetModificationTime(folder.File("CHANGE.XML"), 1100000000));
    manager.UpdateChangedFiles();
    // The log names the effect as it was before the reload, while the observer below receives the
    // newly read one.
    EXPECT_TRUE(log.Contains("Update effect file: Before"));
    EXPECT_EQ(std::vector<std::string>({"After"}), observer.names);
    EXPECT_EQ(nullptr, manager.FindCompiledEffect("CHANGE.XML", {}));
    EXPECT_NE(nullptr, manager.FindEffectByName("After"));
    // The observer is declared after the manager and so is destroyed first; it is taken off here
    // so that the manager keeps no pointer to it.
    manager.RemoveObserver(&observer);
    EffectManager::DestroyInstance(); // the observer registered with the process-wide manager too
}
