// The player as a hostile user meets it: damaged files beside a copy of the player, odd command lines, saved
// settings of the wrong type or size and saved playlists naming what is no song. A player run loads the whole
// woodland, so one run carries several inputs at once: a damaged file of each kind the player reads, a stray file, an
// odd switch, odd settings, odd playlist entries. Each run is a short testing run, which must end by itself with exit
// code 0 (no crash, no hang), log for each input a line that shows the player met it, keep its log small, and leave
// the saved settings and the log-on start as they were.
#include "BoundedRun.h"
#include "AudioSink.h"
#include "SavedRegistryValue.h"
#include "SceneRecords.h"
#include "ScratchFolder.h"
#include "SourceFolder.h"
#include "WholeFile.h"

#include "Utils/SystemUtils.h"
#include "Utils/ProgramFolder.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <initializer_list>
#include <map>
#include <memory>
#include <vector>

namespace {

const char kMakerKey[] = "Software\\Quorlin";
const char kSettingsKey[] = "Software\\Quorlin\\Velmora 3D Screensaver";
const char kRunKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const char kPlayer[] = "Velmora 3D Screensaver.exe";
// A loading and one shot take well under a minute here; a hang is found at this bound.
const DWORD kRunBound = 240000;
const char kStartDeadlineSeconds[] = "200";
// A run logs a few thousand lines; a flood of messages about a damaged file would pass this.
const size_t kMostLogBytes = 2 << 20;

std::string Corpus(const std::string& reader, const std::string& name)
{
    return TestSupport::ReadWholeFile(TestSupport::SourcePath("tests/Fuzz/corpus/" + reader + "/" + name));
}

// Every value of a key, by name: what "nothing the user saved changed" compares.
std::map<std::string, std::string> KeyValues(HKEY root, const char* subKey)
{
    std::map<std::string, std::string> values;
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, subKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return values;
    DWORD count = 0, longestName = 0, largestData = 0;
    RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, &longestName, &largestData,
            nullptr, nullptr);
    std::vector<char> name(longestName + 1);
    std::vector<BYTE> data(largestData + 1);
    for (DWORD i = 0; i < count; ++i) {
        DWORD nameLength = DWORD(name.size());
        DWORD dataLength = DWORD(data.size());
        DWORD type = 0;
        if (RegEnumValueA(key, i, name.data(), &nameLength, nullptr, &type, data.data(), &dataLength) != ERROR_SUCCESS)
            continue;
        values[std::string(name.data(), nameLength)]
                = std::to_string(type) + ":" + std::string(reinterpret_cast<char*>(data.data()), dataLength);
    }
    RegCloseKey(key);
    return values;
}

enum class Where {
    File,       // bytes in a file beside the player; the parts of a file's inputs follow each other (the records of
                // joined scene files add up, as the file format merges them)
    SparseFile, // a file beside the player of `size` zero bytes, taking no disk
    Switch,     // text on the command line after the testing switch
    Setting,    // a value of the saved settings
    Listed,     // a line of the saved playlist, which is switched on for the run; the lines of a run follow each other
    ListedFile, // a file beside the player that the saved playlist names by its full path
};

struct Input {
    const char* what;
    Where where;
    std::string name; // the file or the settings value
    std::string data; // the file's part, the switch, or the value's data
    DWORD type;       // the settings value's registry type
    uint64_t size;    // the sparse file's size
    std::string logged;
    const char* notLogged;
};

Input Beside(const char* what, const char* file, std::string bytes, const char* logged,
        const char* notLogged = nullptr)
{
    return {what, Where::File, file, std::move(bytes), 0, 0, logged, notLogged};
}

Input Sparse(const char* what, const char* file, uint64_t size, const char* logged, const char* notLogged = nullptr)
{
    return {what, Where::SparseFile, file, "", 0, size, logged, notLogged};
}

Input Switch(const char* what, std::string text, const char* logged, const char* notLogged = nullptr)
{
    return {what, Where::Switch, "", std::move(text), 0, 0, logged, notLogged};
}

Input Setting(const char* what, const char* name, DWORD type, std::string data, const char* logged)
{
    return {what, Where::Setting, name, std::move(data), type, 0, logged, nullptr};
}

Input Listed(const char* what, std::string line, std::string logged)
{
    return {what, Where::Listed, std::move(line), "", 0, 0, std::move(logged), nullptr};
}

Input ListedBeside(const char* what, const char* file, std::string bytes, const char* logged)
{
    return {what, Where::ListedFile, file, std::move(bytes), 0, 0, logged, nullptr};
}

// A material whose diffuse map reads the texture coordinate set 70,000: the effect generators looped up to it.
std::string TexCoordSetOutOfRange()
{
    ScenePack::Scene file;
    ScenePack::Material* material = file.add_material();
    material->set_name("HostileMaterial");
    SceneRecords::SetColor(material->mutable_diffuse(), 1.0f, 1.0f, 1.0f, 1.0f);
    SceneRecords::SetColor(material->mutable_ambient(), 1.0f, 1.0f, 1.0f, 1.0f);
    SceneRecords::SetColor(material->mutable_specular(), 0.0f, 0.0f, 0.0f, 1.0f);
    SceneRecords::SetColor(material->mutable_emissive(), 0.0f, 0.0f, 0.0f, 1.0f);
    material->set_power(1.0f);
    material->set_twosided(false);
    ScenePack::TextureMap* map = material->add_texturemap();
    map->set_typename_("Diffuse");
    map->set_texcoordchannel(70000);
    map->add_texture("Hostile.dds");
    return file.SerializePartialAsString();
}

// An object whose name climbs out of the folder its tangent cache file is named into.
std::string ObjectNamed(const std::string& name)
{
    ScenePack::Scene file;
    file.add_geomobject()->mutable_object()->set_name(name);
    return file.SerializePartialAsString();
}

// One object of 200,000 mesh frames, each after the first holding no mesh: each logged a line once.
std::string EmptyMeshFrames()
{
    ScenePack::Scene file;
    ScenePack::GeomObject* object = file.add_geomobject();
    object->mutable_object()->set_name("Flood");
    ScenePack::MeshFrame* first = object->add_meshframe();
    first->set_time(0);
    ScenePack::Mesh* mesh = first->add_mesh();
    mesh->set_numvertices(0);
    mesh->set_vertices("");
    for (int i = 1; i < 200000; ++i) object->add_meshframe()->set_time(i * 33);
    return file.SerializePartialAsString();
}

// A groups file's header of a megabyte: pattern lines were capped, headers not (30 s of loading, no log line).
std::string MegabyteHeader()
{
    return "[" + std::string(1 << 20, 'x') + "]\r\nPine\\d+_Leaves\r\n";
}

std::string DistinctLinesAtTheCountCap()
{
    std::string lines = "[Leaves]\r\n";
    for (int i = 0; i < 100; ++i) lines += "(.?){255}x" + std::to_string(i) + "\r\n";
    return lines;
}

D3DXMATRIX Unmoved()
{
    D3DXMATRIX m;
    D3DXMatrixIdentity(&m);
    return m;
}

// 20,000 objects, each the child of the one before (each with its matrix frame, so that only the depth is logged):
// the loader's loop checks took steps per object times the chain's length, and the walks recursed that deep.
std::string DeepChain()
{
    ScenePack::Scene file;
    for (int i = 0; i < 20000; ++i)
        SceneRecords::FillGeomObject(file.add_geomobject(), "Chain" + std::to_string(i), Unmoved(),
                i ? "Chain" + std::to_string(i - 1) : std::string());
    return file.SerializePartialAsString();
}

// 100 lights, 25,000 names kept from the ambient colour and 20,001 objects: lists that were looked up linearly
// per object, and records that cost a kilobyte each.
// Two bytes of file a material record, each of which was a material of kilobytes: 2,000,000 of them took the player
// past 6 GB.
std::string TwoByteMaterials()
{
    std::string bytes;
    for (int i = 0; i < 2000000; ++i) bytes += std::string("\x12\x00", 2);
    return bytes;
}

// A BMP of the given header words (file size first, little-endian), filled to that size.
std::string Bitmap(std::initializer_list<uint32_t> headerWords, char fill)
{
    std::string bytes = "BM";
    for (uint32_t v : headerWords)
        for (int shift = 0; shift < 32; shift += 8) bytes += char((v >> shift) & 0xFF);
    bytes.resize(*headerWords.begin(), fill);
    return bytes;
}

// A run-length BMP of a kilobyte whose header says 16384 x 16384: decoded, a gigabyte.
std::string RunLengthBitmapHeader()
{
    return Bitmap({1078u, 0u, 54u, 40u, 16384u, 16384u, 0x00080001u, 1u, 1024u, 0u, 0u, 256u, 0u}, '\0');
}

// A 2 x 2 bitmap of 24-bit pixels: a picture Direct3D reads.
std::string TinyBitmap()
{
    return Bitmap({70u, 0u, 54u, 40u, 2u, 2u, 0x00180001u, 0u, 16u, 2835u, 2835u, 0u, 0u}, '\x7f');
}

std::string Crowd()
{
    ScenePack::Scene file;
    for (int i = 0; i < 100; ++i)
        SceneRecords::FillLight(file.add_light(), "CrowdLight" + std::to_string(i), ScenePack::Light::POINT, Unmoved());
    for (int i = 0; i < 25000; ++i) file.mutable_environment()->add_ambientexcludedobject("C" + std::to_string(i));
    for (int i = 0; i < 20001; ++i) file.add_geomobject()->mutable_object()->set_name("C" + std::to_string(i));
    return file.SerializePartialAsString();
}

// A DDS header of an uncompressed 32-bit image; mips 0 for one level, caps2 0x200 | 0xFC00 for a cube.
std::string DdsHeader(uint32_t edge, uint32_t mips, uint32_t caps2)
{
    std::string bytes(128, '\0');
    auto put = [&bytes](size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = char((value >> (8 * i)) & 0xFF);
    };
    bytes.replace(0, 4, "DDS ");
    put(4, 124);
    put(8, 0x100F | (mips ? 0x20000 : 0));
    put(12, edge);
    put(16, edge);
    put(28, mips);
    put(76, 32);
    put(80, 0x41);
    put(88, 32);
    put(112, caps2);
    return bytes;
}

ScenePack::Material* AddMaterial(ScenePack::Scene* file, const std::string& name)
{
    ScenePack::Material* material = file->add_material();
    material->set_name(name);
    SceneRecords::SetColor(material->mutable_diffuse(), 1.0f, 1.0f, 1.0f, 1.0f);
    SceneRecords::SetColor(material->mutable_ambient(), 1.0f, 1.0f, 1.0f, 1.0f);
    SceneRecords::SetColor(material->mutable_specular(), 0.0f, 0.0f, 0.0f, 1.0f);
    SceneRecords::SetColor(material->mutable_emissive(), 0.0f, 0.0f, 0.0f, 1.0f);
    material->set_power(1.0f);
    material->set_twosided(false);
    return material;
}

// Twenty 1 x 1 images whose maps ask for 16384 x 16384 (they asked for 20 GiB), and a cube of 64 x 64 with its mip
// levels announced in 11 KB, which D3DX read past.
std::string HostileImages()
{
    ScenePack::Scene file;
    const std::string pixel = DdsHeader(1, 0, 0) + std::string(4, '\x7F');
    for (int i = 0; i < 20; ++i) {
        const std::string name = "Pixel" + std::to_string(i) + ".dds";
        ScenePack::TextureImage* image = file.add_textureimage();
        image->set_name(name);
        image->set_data(pixel);
        ScenePack::TextureMap* map = AddMaterial(&file, "Huge" + std::to_string(i))->add_texturemap();
        map->set_typename_("Diffuse");
        map->set_texcoordchannel(0);
        map->set_width(16384);
        map->set_height(16384);
        map->add_texture(name);
    }
    ScenePack::TextureImage* lying = file.add_textureimage();
    lying->set_name("Lying.dds");
    lying->set_data(DdsHeader(64, 7, 0x200 | 0xFC00) + std::string(11 << 10, '\x40'));
    for (const char* kind : {"Diffuse", "Environment"}) {
        ScenePack::TextureMap* map = AddMaterial(&file, std::string("Lying") + kind)->add_texturemap();
        map->set_typename_(kind);
        map->set_texcoordchannel(0);
        map->set_width(64);
        map->set_height(64);
        map->add_texture("Lying.dds");
    }
    return file.SerializePartialAsString();
}

// Playlist lines of songs that are not there, one a line (the last without its line break).
std::string ManyMissingSongs(int count)
{
    std::string lines;
    for (int i = 0; i < count; ++i) lines += (i ? "\n" : "") + std::string("C:\\Music\\Missing") + std::to_string(i) + ".ogg";
    return lines;
}

// A bat template of seventeen objects: each bat deep-copied the template's whole subtree.
std::string LargeBatTemplate()
{
    ScenePack::Scene file;
    SceneRecords::FillGeomObject(file.add_geomobject(), "Segir01", Unmoved());
    for (int i = 0; i < 16; ++i)
        SceneRecords::FillGeomObject(file.add_geomobject(), "Wing" + std::to_string(i), Unmoved(), "Segir01");
    return file.SerializePartialAsString();
}

class PlayerInput : public ::testing::Test {
protected:
    void SetUp() override
    {
        hadLogsRoot = SUCCEEDED(ReadRegistryString(HKEY_LOCAL_MACHINE, kMakerKey, "LogsRootDir", savedLogsRoot, true));
        ASSERT_EQ(S_OK, WriteRegistryString(HKEY_LOCAL_MACHINE, kMakerKey, "LogsRootDir", logs.Path(), true));
        // Without a sound card the player starts no music and never reads its playlist.
        ASSERT_TRUE(TestSupport::AudioSink::Install());
        // Each input's line is its own limit's (a size cap, the record budget): the start's deadline, which a slow
        // machine's start could meet first, is put out of reach, still inside the run's bound.
        ASSERT_TRUE(SetEnvironmentVariableA("VELMORA_START_DEADLINE", kStartDeadlineSeconds));
    }
    void TearDown() override
    {
        SetEnvironmentVariableA("VELMORA_START_DEADLINE", nullptr);
        DeleteRegistryValue(HKEY_LOCAL_MACHINE, kMakerKey, "LogsRootDir", true);
        if (hadLogsRoot) WriteRegistryString(HKEY_LOCAL_MACHINE, kMakerKey, "LogsRootDir", savedLogsRoot, true);
    }

    // Places the run's files beside a copy of the player and its settings values (put back afterwards), runs the
    // player to its end and checks the log and what the run changed.
    void Run(const std::vector<Input>& inputs)
    {
        TestSupport::ScratchFolder install("player-input");
        const std::string player = install.File(kPlayer);
        ASSERT_TRUE(CopyFileA((ProgramFolder() + "..\\Velmora 3D\\" + kPlayer).c_str(), player.c_str(), FALSE));
        std::map<std::string, std::string> files;
        std::string arguments;
        std::string playlist;
        std::vector<std::unique_ptr<TestSupport::SavedRegistryValue>> savedSettings;
        for (const Input& input : inputs) {
            switch (input.where) {
            case Where::File: files[input.name] += input.data; break;
            case Where::SparseFile: ASSERT_TRUE(WriteSparseFile(install.File(input.name), input.size)); break;
            case Where::Switch: arguments += " " + input.data; break;
            case Where::Setting:
                savedSettings.emplace_back(new TestSupport::SavedRegistryValue(
                        HKEY_LOCAL_MACHINE, kSettingsKey, input.name.c_str()));
                ASSERT_TRUE(WriteSetting(input.name, input.type, input.data)) << input.what;
                break;
            case Where::Listed: playlist += input.name + "\n"; break;
            case Where::ListedFile:
                files[input.name] += input.data;
                playlist += install.File(input.name) + "\n";
                break;
            }
        }
        // What these runs check is logged, never drawn: graphics quality 2 (no glow, whose blur takes most of a frame
        // on the software rasterizer) where no input is the quality itself.
        const bool qualityIsAnInput = std::any_of(inputs.begin(), inputs.end(),
                [](const Input& input) { return input.where == Where::Setting && input.name == "GraphicsQuality"; });
        if (!qualityIsAnInput) {
            savedSettings.emplace_back(
                    new TestSupport::SavedRegistryValue(HKEY_LOCAL_MACHINE, kSettingsKey, "GraphicsQuality"));
            ASSERT_EQ(S_OK, WriteRegistryString(HKEY_LOCAL_MACHINE, kSettingsKey, "GraphicsQuality", "2: 2", true));
        }
        if (!playlist.empty()) {
            // As the playlist dialog stores it: a typed switch, the list as plain text.
            for (const char* name : {"UsePlaylist", "PlayList"})
                savedSettings.emplace_back(new TestSupport::SavedRegistryValue(HKEY_LOCAL_MACHINE, kSettingsKey, name));
            ASSERT_EQ(S_OK, WriteRegistryString(HKEY_LOCAL_MACHINE, kSettingsKey, "UsePlaylist", "2: 1", true));
            ASSERT_EQ(S_OK, WriteRegistryString(HKEY_LOCAL_MACHINE, kSettingsKey, "PlayList", playlist, true));
        }
        for (const auto& file : files) ASSERT_TRUE(install.Write(file.first, file.second));

        const std::map<std::string, std::string> settings = KeyValues(HKEY_LOCAL_MACHINE, kSettingsKey);
        const std::map<std::string, std::string> logOn = KeyValues(HKEY_CURRENT_USER, kRunKey);
        DeleteFileA((logs.Path() + "Velmora.log").c_str());
        ASSERT_EQ(0, RunPlayer(player, arguments)) << Log().substr(0, 4000);
        const std::string log = Log();
        for (const Input& input : inputs) {
            SCOPED_TRACE(input.what);
            EXPECT_NE(std::string::npos, log.find(input.logged)) << log.substr(0, 4000);
            if (input.notLogged) {
                EXPECT_EQ(std::string::npos, log.find(input.notLogged)) << log.substr(0, 4000);
            }
        }
        EXPECT_NE(std::string::npos, log.find("FinalCleanup")) << "the run ended as a run ends";
        EXPECT_LT(log.size(), kMostLogBytes) << "the log stays small";
        EXPECT_EQ(settings, KeyValues(HKEY_LOCAL_MACHINE, kSettingsKey)) << "the saved settings are as they were";
        EXPECT_EQ(logOn, KeyValues(HKEY_CURRENT_USER, kRunKey)) << "the log-on start is as it was";
    }

    std::string Log() const { return logs.Read("Velmora.log"); }

    TestSupport::ScratchFolder logs {"player-input-logs"};
    std::string savedLogsRoot;
    bool hadLogsRoot = false;

private:
    int RunPlayer(const std::string& player, const std::string& arguments)
    {
        return RunWithinBound("\"" + player + "\" /TESTINGMODE=1,1,1" + arguments, logs.Path(), kRunBound);
    }

    static bool WriteSparseFile(const std::string& path, uint64_t size)
    {
        const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) return false;
        LARGE_INTEGER end;
        end.QuadPart = LONGLONG(size);
        const bool extended = SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file);
        CloseHandle(file);
        return extended;
    }

    static bool WriteSetting(const std::string& name, DWORD type, const std::string& data)
    {
        HKEY key = nullptr;
        if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kSettingsKey, 0, nullptr, 0, KEY_SET_VALUE | KEY_WOW64_64KEY, nullptr,
                    &key, nullptr)
                != ERROR_SUCCESS)
            return false;
        const bool written = RegSetValueExA(key, name.c_str(), 0, type, reinterpret_cast<const BYTE*>(data.data()),
                                     DWORD(data.size()))
                == ERROR_SUCCESS;
        RegCloseKey(key);
        return written;
    }
};

// The runs, each one start of the player with the inputs that can share it.
std::vector<std::vector<Input>> DamagedInputRuns()
{
    const DWORD three = 3;
    const std::string dword(reinterpret_cast<const char*>(&three), sizeof(three));
    const std::string longEntry = "C:\\Music\\" + std::string(5000, 'x') + ".ogg";
    return {
            {
                    // Records a file refuses one by one: the rest of the file still loads.
                    Beside("key-track times at the ends of the int range", "units.SSS",
                            Corpus("scene", "int-range-frame-times.SSS"),
                            "Object \"Overflow\": matrix frame times are not usable"),
                    Beside("a light name of 5,000 characters", "units.SSS", Corpus("scene", "light-name-5000.SSS"),
                            "Scene file units.SSS: a light name of 5000 characters refused"),
                    Beside("a texture coordinate set out of range", "units.SSS", TexCoordSetOutOfRange(),
                            "Material map: texture coordinate set 70000 is outside 0..7, 7 used"),
                    // The player keeps its tangent cache off: the name loads and nothing is written for it.
                    Beside("an object name that climbs out of the tangent cache folder", "units.SSS",
                            ObjectNamed("..\\..\\..\\Escaped"), "Object \"..\\..\\..\\Escaped\" has no matrix frame",
                            "Tangent cache"),
                    Beside("a parent chain 20,000 objects deep", "units.SSS", DeepChain(),
                            "it would sit deeper than 256 levels, placed under the root"),
                    Beside("a group header of 200,000 dots", "Leaves.txt",
                            Corpus("leaves-groups", "header-200000-dots.txt"),
                            "of \"Leaves.txt\": the group name is too long (200002 characters"),
                    // The second of its kind in the file: counted.
                    Beside("a group header of a megabyte", "Leaves.txt", MegabyteHeader(),
                            "1 more message about \"Leaves.txt\" not logged, like: Error: line ... of \"...\": the "
                            "group name is too long"),
                    Beside("a short group name of many dots", "Leaves.txt", "[a.b.c.d.e]\r\nBirch\\d+_Leaves\r\n",
                            "of \"Leaves.txt\": the group name has too many dots"),
                    Beside("a cube map that announces more than it holds", "Environment.dds",
                            Corpus("environment-map", "announces-65535-cube.dds"), "Environment.dds refused: "),
                    // Effects come from the program's resources: a stray effect beside the player is never read.
                    Beside("an effect file beside the player", "Evil.xml",
                            "<Effect><Name>Evil</Name><lua>while true do end</lua></Effect>", "Loading scene...",
                            "Evil"),
                    Switch("a testing switch of 30,000 digits after the real one",
                            "/TESTINGMODE=" + std::string(30000, '7') + ",1,1", "Loading scene..."),
                    Setting("a graphics quality of the wrong registry type", "GraphicsQuality", REG_DWORD, dword,
                            "Setting graphics quality: "),
                    // An unplugged drive: the song is named, not dropped in silence.
                    Listed("a playlist entry of a missing file", "C:\\Music\\Missing.ogg",
                            "Playlist setting: \"C:\\Music\\Missing.ogg\" is not there; skipped"),
            },
            {
                    Beside("key tracks over the step-table budget", "units.SSS",
                            Corpus("scene", "step-tables-over-budget.SSS"),
                            "Scene file units.SSS refused: its key tracks take"),
                    Beside("a count that wrapped the pattern guard", "Leaves.txt",
                            Corpus("leaves-groups", "count-wraps-guard.txt"),
                            "line 2 of \"Leaves.txt\" is not a valid name pattern"),
                    // Each repeat added the objects again and logged them: 272 MB of log.
                    Beside("100,000 repeated pattern lines", "Leaves.txt",
                            Corpus("leaves-groups", "repeated-lines.txt"), "Init leaves"),
                    Beside("a cube map of 0xFFFFFFFF mip levels", "Environment.dds",
                            Corpus("environment-map", "mips-ffffffff.dds"), "Environment.dds refused: "),
                    // Only the files an installation places beside the player are read from there.
                    Beside("a damaged scene file named as the program's own", "Velmora.SSS", "not a scene",
                            "Init leaves", "FAILED to parse scene file: Velmora.SSS"),
                    Switch("switches that only start with a player switch", "/watermelon /apple", "Loading scene...",
                            "wallpaper"),
                    Setting("a graphics quality past the int range", "GraphicsQuality", REG_SZ, "2: 99999999999",
                            "Setting graphics quality: "),
                    // Windows says device names exist in every folder: as songs they would read the console.
                    Listed("a device name as a playlist entry", "CON",
                            "Playlist setting: \"CON\" is not there; skipped"),
            },
            {
                    Beside("200,000 mesh frames that each log", "units.SSS", EmptyMeshFrames(),
                            "more messages about scene file units.SSS not logged"),
                    // Unbudgeted lines and the materials' lines (before the objects' flood): all logged.
                    Beside("100 lights", "units.SSS", Crowd(), "Scene file units.SSS: 100 lights, the first 64 kept"),
                    Beside("25,000 names kept from the ambient colour", "units.SSS", "",
                            "Scene file units.SSS: 25000 names excluded from the ambient colour, the first 20000 kept"),
                    Beside("1 x 1 images whose maps ask for 16384 x 16384", "units.SSS", HostileImages(),
                            "Material Huge0, map Diffuse: texture Pixel0.dds asks for 16384 x 16384, 1 x 1 used"),
                    Beside("a cube with mip levels announced in fewer bytes", "units.SSS", "",
                            "Texture Lying.dds refused: its header announces"),
                    Beside("control bytes in a pattern line", "Leaves.txt", "[Binary]\r\nBirch(\x01\x1b\x7f\r\n",
                            "line 2 of \"Leaves.txt\" is not a valid name pattern: \"Birch(\\x01\\x1B\\x7F\"",
                            "Birch(\x01"),
                    Beside("a hundred patterns at the count cap", "Leaves.txt", DistinctLinesAtTheCountCap(),
                            "\"Leaves.txt\" asks for too much name matching"),
                    Beside("a cut cube map header", "Environment.dds", Corpus("environment-map", "cut-header.dds"),
                            "Environment.dds refused: 90 bytes, shorter than a DDS header"),
                    Setting("a language value of a megabyte", "Language", REG_SZ, std::string(1 << 20, 'x'),
                            "Loading scene..."),
                    Setting("a settings value past the reader's buffer", "Volume", REG_SZ,
                            "2: " + std::string(100000, '9'), "Loading scene..."),
                    ListedBeside("a few bytes of junk named .ogg in the playlist", "Junk.ogg",
                            std::string("not music\0\xff\x01", 12), "Junk.ogg\" could not be opened as music; skipped"),
                    // The log names an entry by its first 80 characters.
                    Listed("a playlist entry of 5,000 characters", longEntry,
                            "Playlist setting: \"" + longEntry.substr(0, 80) + "...\" is not there; skipped"),
            },
            {
                    Beside("an empty Leaves.txt", "Leaves.txt", "", "Strings file \"Leaves.txt\" is empty.",
                            "Failed to open"),
                    Sparse("a cube map over the size cap", "Environment.dds", 80ull << 20,
                            "Environment.dds refused: its 80 MB are more than 64 MB"),
                    Beside("a logo of one's own", "logo.jpg", TinyBitmap(),
                            "logo.jpg beside the player replaces the built-in logo (2 x 2)"),
                    Beside("a bat template of seventeen objects", "units.SSS", LargeBatTemplate(),
                            "Error while generating boids. the bat instance Segir01 holds more than 16 objects; no "
                            "bats "
                            "made."),
                    Setting("a monitor index at the bottom of the int range", "CurMonitor", REG_SZ, "2: -2147483648",
                            "Loading scene..."),
                    Setting("a monitor aspect code at the top of the int range", "MonitorAspectRatio", REG_SZ,
                            "2: 2147483647", "Loading scene..."),
                    // The only missing entry of its run's playlist: a second one would be counted, not named.
                    Listed("a device name with a music extension as a playlist entry", "NUL.ogg",
                            "Playlist setting: \"NUL.ogg\" is not there; skipped"),
                    // The player reads no list files: an .m3u named in the playlist is one song that does not play.
                    ListedBeside("an .m3u list with a line over 2,022 characters in the playlist", "Long.m3u",
                            "#EXTM3U\r\nsong.ogg\r\n" + std::string(2100, 'y') + ".ogg\r\n",
                            "Long.m3u\" could not be opened as music; skipped"),
            },
            {
                    // A sparse file of gigabytes was read whole to find a line or two.
                    Sparse("a groups file of 1,900 MB", "Leaves.txt", 1900ull << 20,
                            "Strings file \"Leaves.txt\" refused: its 1900 MB are more than 4 MB"),
                    Sparse("a units scene of 100 MB", "units.SSS", 100ull << 20,
                            "Scene file units.SSS refused: its 104857600 bytes are more than 4194304"),
                    // Read from beside the player (the run's current folder is another), capped by their size;
                    // refused once, under the name its first user asks for (the debug overlay's "NewFont.fnt").
                    Sparse("a font file of 100 MB", "newfont.fnt", 100ull << 20,
                            "PackedFont: font NewFont.fnt refused: its 100 MB are more than 16 MB",
                            "PackedFont: font newfont.fnt refused"),
                    Beside("a logo that is no picture", "logo.jpg", "not a picture",
                            "logo.jpg refused: an image of no format that is read", "no picture Direct3D can read"),
                    // A share that does not answer held the start for tens of seconds an entry: it is looked at
                    // when it is about to play, off the drawing thread.
                    // (Whether the share's silence ends before the run does is the system's affair.)
                    Listed("a playlist entry on a share", "\\\\offline-server\\music\\first.ogg",
                            "Track \"\\\\offline-server\\music\\first.ogg\" "),
                    Listed("100,000 playlist entries", ManyMissingSongs(99999),
                            "Playlist setting: 90000 entries past the first 10000 left out"),
            },
            {
                    Beside("a units scene of 2,000,000 two-byte materials", "units.SSS", TwoByteMaterials(),
                            "Scene file units.SSS: the loading budget of 50000 records runs out at a material; the "
                            "rest is refused"),
                    Beside("a logo that decodes to a gigabyte", "logo.jpg", RunLengthBitmapHeader(),
                            "logo.jpg refused: an image of 16384 x 16384 pixels, more than 4096 on a side",
                            "no picture Direct3D can read"),
            },
    };
}

constexpr size_t kRunCount = 6;

// Made once a process: some inputs are megabytes.
const std::vector<std::vector<Input>>& Runs()
{
    static const std::vector<std::vector<Input>> runs = DamagedInputRuns();
    return runs;
}

// Each run is a test of its own, so that the program's halves share them out (tests/CMakeLists.txt).
class PlayerInputRun : public PlayerInput, public ::testing::WithParamInterface<size_t> { };

} // namespace

TEST_P(PlayerInputRun, DamagedFilesBesideThePlayerOddSwitchesAndSettingsEndInALogLineNotACrashOrAHang)
{
    ASSERT_LT(GetParam(), Runs().size());
    Run(Runs()[GetParam()]);
}

INSTANTIATE_TEST_SUITE_P(Run, PlayerInputRun, ::testing::Range(size_t(0), kRunCount));

TEST(PlayerInputRuns, EveryRunIsATestOfItsOwn)
{
    EXPECT_EQ(kRunCount, Runs().size()) << "kRunCount counts the runs";
}
