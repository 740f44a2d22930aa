// Loading maps from texture-map records on a real device: every image kind
// made by the tests, drawn and checked; the caches; the size modifier with DDS
// mip skipping; the half-size retry; cube maps; broken and refused files.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <map>
#include <memory>

#include "Graphics/ResourceManager.h"
#include "Graphics/TexMap/CubeTextureCache.h"
#include "Graphics/TexMap/EnvironmentMap.h"
#include "Graphics/TexMap/MapKinds.h"
#include "Graphics/TexMap/SceneTextureCache.h"
#include "Graphics/TexMap/TextureLoading.h"
#include "LogCapture.h"
#include "RealDevice.h"
#include "ScratchFolder.h"
#include "TestImages.h"
#include "Graphics/DXUtilDraw.h"
#include "Graphics/TexMap/ImageCheck.h"
#include "Utils/Storage/DiskStorage.h"
#include "Utils/Storage/MainStorage.h"
#include "Utils/Timer.h"

namespace {

using TestSupport::Rgb;
using namespace TexMapTest;

// Opaque blue makes transparency visible: what the texture lets through adds to the blue channel.
const D3DCOLOR Background = 0xFF0000FF;

class TextureLoading : public TestSupport::RealDeviceTest {
protected:
    void SetUp() override
    {
        RealDeviceTest::SetUp();
        // A skip in the base class returns only from that function. Without this check the cache
        // would be built on a device that is not there.
        if (IsSkipped()) return;
        SetTimerTestingMode();
        scene.reset(new SceneTextureCache(m_pDevice));
        // The totals belong to a process-wide manager, so TearDown compares against these starting
        // values and not against zero.
        loadedBefore = CResourceManager::Instance()->GetLoadedTextureMemory();
        createdBefore = CResourceManager::Instance()->GetCreatedTextureMemory();
    }
    void TearDown() override
    {
        // The caches hold texture references, so both must be emptied before the memory totals are
        // compared.
        scene.reset();
        ClearCubeTextureCache();
        // The loading function, the size modifier and the mip level count are global. They go back
        // to their defaults here, so a test may set them and return early without affecting the
        // next one.
        SetTextureFromMemoryFunction(nullptr);
        Map::SetTextureSizeModifier(nullptr);
        SetMapMipLevels(1);
        // After a skipped SetUp there is no device and no starting value to compare with.
        if (m_pDevice) {
            EXPECT_EQ(loadedBefore, CResourceManager::Instance()->GetLoadedTextureMemory());
            EXPECT_EQ(createdBefore, CResourceManager::Instance()->GetCreatedTextureMemory());
        }
        RealDeviceTest::TearDown();
    }

    // A width and height of 0 mean that the record asks for no size of its own.
    static TextureMapRecord Record(std::vector<std::string> names, uint32_t width = 0, uint32_t height = 0)
    {
        TextureMapRecord record;
        record.textures = std::move(names);
        record.width = width;
        record.height = height;
        return record;
    }

    // Draws the texture over the whole back buffer, alpha blended over the background.
    void Draw(IDirect3DBaseTexture9* texture)
    {
        device.BeginFrame(Background);
        const RECT all = {0, 0, LONG(kWidth), LONG(kHeight)};
        // The texture's own alpha weighs the blend: green with alpha 0x80 over the blue background
        // gives about (0, 128, 127).
        DXUtil::DrawTexturedRect(
                m_pDevice, all, texture, 255, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, true, 0xFFFFFFFF);
        device.EndFrame();
    }
    ::testing::AssertionResult TopIs(Rgb colour, int tolerance = 8)
    {
        // This band and the one in BottomIs leave rows 112 to 144 out, where filtering could mix
        // the image's two halves.
        return device.RegionNear({16, 16, 240, 112}, colour, tolerance);
    }
    ::testing::AssertionResult BottomIs(Rgb colour, int tolerance = 8)
    {
        return device.RegionNear({16, 144, 240, 240}, colour, tolerance);
    }
    static D3DFORMAT FormatOf(IDirect3DBaseTexture9* texture)
    {
        D3DSURFACE_DESC desc = {};
        // The cast holds for flat textures; a cube texture must not be passed here.
        static_cast<IDirect3DTexture9*>(texture)->GetLevelDesc(0, &desc);
        return desc.Format;
    }

    std::unique_ptr<SceneTextureCache> scene;
    TextureImageMap images;
    int loadedBefore = 0;
    int createdBefore = 0;
};

TEST_F(TextureLoading, EveryImageKindDrawsWithItsColoursAndAlpha)
{
    const std::string png = SavedImage(m_pDevice, D3DXIFF_PNG, 16, 16, 0xFFFF0000, 0x8000FF00);
    const std::string bmp = SavedImage(m_pDevice, D3DXIFF_BMP, 16, 16, 0xFFC86432, 0xFF1428DC);
    // JPEG keeps brightness far better than hue: grey levels.
    const std::string jpg = SavedImage(m_pDevice, D3DXIFF_JPG, 16, 16, 0xFFC8C8C8, 0xFF282828);
    const std::string tga = TgaImage(16, 16, 0xFFFF0000, 0x8000FF00);
    // DdsFileBytes takes one colour per mip level. With one level loaded, red alone should be
    // drawn, and any green or blue would mean that a wrong level was used.
    const std::string dxt1 = DdsFileBytes("DXT1", 16, 16, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF});
    const std::string dxt3 = DdsFileBytes("DXT3", 16, 16, {0x88FFFFFF});
    const std::string dxt5 = DdsFileBytes("DXT5", 16, 16, {0x80FFFF00, 0xFF000000});
    // The byte strings are held by reference, so the images above must stay in scope as long as
    // the table is used.
    const struct {
        const char* name;
        const std::string& bytes;
        D3DFORMAT format;
        Rgb top, bottom;
        int tolerance;
    } cases[] = {
            {"alpha.png", png, D3DFMT_A8R8G8B8, {255, 0, 0}, {0, 128, 127}, 8},
            {"alpha.tga", tga, D3DFMT_A8R8G8B8, {255, 0, 0}, {0, 128, 127}, 8},
            {"opaque.bmp", bmp, D3DFMT_X8R8G8B8, {200, 100, 50}, {20, 40, 220}, 8},
            {"opaque.jpg", jpg, D3DFMT_X8R8G8B8, {200, 200, 200}, {40, 40, 40}, 12},
            {"solid.dds", dxt1, D3DFMT_DXT1, {255, 0, 0}, {255, 0, 0}, 8},
            {"half.dds", dxt3, D3DFMT_DXT3, {136, 136, 255}, {136, 136, 255}, 8},
            {"yellow.dds", dxt5, D3DFMT_DXT5, {128, 128, 127}, {128, 128, 127}, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.bytes.empty()) << "the test could not make the image";
        images[c.name] = Blob(c.bytes);
        DiffuseMap map;
        map.LoadTextures(Record({c.name}), images, *scene, "");
        ASSERT_EQ(1u, map.GetTextureCount());
        EXPECT_EQ(c.format, FormatOf(map.GetCurrentTexture()));
        Draw(map.GetCurrentTexture());
        // For half.dds, white with alpha 0x88 = 136 gives 136 in red and green, while blue gets
        // 136 from the texture and 119 from the background, which makes 255.
        EXPECT_TRUE(TopIs(c.top, c.tolerance));
        EXPECT_TRUE(BottomIs(c.bottom, c.tolerance));
    }
}

TEST_F(TextureLoading, GreyImagesGiveTheirBrightnessAsAlpha)
{
    const std::string mask = SavedImage(m_pDevice, D3DXIFF_BMP, 16, 16, 0xFFFFFFFF, 0xFF000000);
    const std::string colour = SavedImage(m_pDevice, D3DXIFF_BMP, 16, 16, 0xFFFF8000, 0xFFFF8000);
    images["mask.bmp"] = Blob(mask);
    images["colour.bmp"] = Blob(colour);

    AlphaMap alpha;
    alpha.LoadTextures(Record({"mask.bmp"}), images, *scene, "");
    ASSERT_EQ(1u, alpha.GetTextureCount());
    // SavedImage puts its first colour in the upper half and its second in the lower, so of 16
    // rows, row 2 shows the white part and row 13 the black one.
    EXPECT_EQ(0xFFFFFFFFu, TexelAt(static_cast<IDirect3DTexture9*>(alpha.GetCurrentTexture()), 0, 2, 2));
    EXPECT_EQ(0x00000000u, TexelAt(static_cast<IDirect3DTexture9*>(alpha.GetCurrentTexture()), 0, 2, 13));

    // A diffuse map and its mask merge into one texture: colour from the
    // diffuse image, alpha from the mask.
    DiffuseMap diffuse;
    diffuse.LoadTextures(Record({"colour.bmp"}), images, *scene, "");
    DiffuseAlphaMap merged;
    // The companion must be loaded before this call, since the merge takes both its name and its
    // colour.
    merged.Load(Record({"mask.bmp"}), images, *scene, &diffuse);
    // The companion's name is put in front of the mask's own, so one mask used with two diffuse
    // images makes two cache entries.
    EXPECT_EQ("colour.bmpmask.bmp", merged.GetName());
    EXPECT_TRUE(merged.IsNewlyLoaded());
    Draw(merged.GetCurrentTexture());
    // Where the mask is white the orange is opaque; where it is black the background shows through
    // unchanged.
    EXPECT_TRUE(TopIs({255, 128, 0}));
    EXPECT_TRUE(BottomIs({0, 0, 255}));

    // A second material with the same pair finds the merged texture.
    DiffuseAlphaMap again;
    again.Load(Record({"mask.bmp"}), images, *scene, &diffuse);
    EXPECT_FALSE(again.IsNewlyLoaded());
    EXPECT_EQ(merged.GetCurrentTexture(), again.GetCurrentTexture());
    EXPECT_EQ(3u, scene->GetCount()); // the alpha map's mask, the colour, the merged pair
}

// Bit 0 of a diffuse-alpha map's address-mode word cuts the brightness alpha of a mask at 5: darker texels become
// transparent, the others opaque; without it the brightness itself is the alpha.
TEST_F(TextureLoading, TheThresholdBitCutsADiffuseAlphaMasksBrightness)
{
    // The greys 3 and 128 lie on either side of the cut at 5.
    const std::string mask = SavedImage(m_pDevice, D3DXIFF_BMP, 16, 16, 0xFF030303, 0xFF808080);
    const struct {
        const char* name;
        uint32_t addressModes;
        int top, bottom;
    } cases[] = {{"plain.bmp", 0, 3, 128}, {"cut.bmp", 1, 0, 255}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The same bytes go under two names, because the cache knows a texture by name and map
        // kind and would otherwise hand the second round the first one's result.
        images[c.name] = Blob(mask);
        TextureMapRecord record = Record({c.name});
        record.addressModes = c.addressModes;
        DiffuseAlphaMap map;
        map.LoadTextures(record, images, *scene, "");
        ASSERT_EQ(1u, map.GetTextureCount());
        IDirect3DTexture9* texture = static_cast<IDirect3DTexture9*>(map.GetCurrentTexture());
        // Sixteen alpha steps in a four-bit format.
        EXPECT_NEAR(c.top, int(TexelAt(texture, 0, 2, 2) >> 24), 17);
        EXPECT_NEAR(c.bottom, int(TexelAt(texture, 0, 2, 13) >> 24), 17);
    }
}

TEST_F(TextureLoading, UpperCaseDdsKeepsItsOwnAlpha)
{
    TestSupport::LogCapture log;
    const std::string dxt5 = DdsFileBytes("DXT5", 16, 16, {0x40FFFFFF});
    images["LEAF.DDS"] = Blob(dxt5);
    // This map kind would give an image without alpha its brightness, and white would then come
    // out opaque. The 0x40 that is read back shows that the file's own alpha was kept.
    DiffuseAlphaMap map;
    map.LoadTextures(Record({"LEAF.DDS"}), images, *scene, "");
    ASSERT_EQ(1u, map.GetTextureCount());
    EXPECT_EQ(D3DFMT_DXT5, FormatOf(map.GetCurrentTexture()));
    EXPECT_FALSE(log.Contains("Error in src/Graphics/TexMap"));
    EXPECT_EQ(0x40FFFFFFu, TexelAt(static_cast<IDirect3DTexture9*>(map.GetCurrentTexture()), 0, 1, 1));
}

// The alpha-carrying kinds are told by their extension whatever its case: an upper-case PNG keeps its own alpha
// rather than being made opaque or given its brightness as alpha.
TEST_F(TextureLoading, UpperCasePngKeepsItsOwnAlpha)
{
    const std::string png = SavedImage(m_pDevice, D3DXIFF_PNG, 16, 16, 0x40FF0000, 0xC000FF00);
    images["LEAF.PNG"] = Blob(png);
    DiffuseMap diffuse;
    diffuse.LoadTextures(Record({"LEAF.PNG"}), images, *scene, "");
    DiffuseAlphaMap mask;
    mask.LoadTextures(Record({"LEAF.PNG"}), images, *scene, "");
    // Both kinds must leave the image alone: the diffuse map must not make it opaque, and the mask
    // must not replace its alpha. The pixels are therefore checked to the exact value.
    for (Map* map : std::initializer_list<Map*> {&diffuse, &mask}) {
        SCOPED_TRACE(map->GetType());
        ASSERT_EQ(1u, map->GetTextureCount());
        IDirect3DTexture9* texture = static_cast<IDirect3DTexture9*>(map->GetCurrentTexture());
        EXPECT_EQ(D3DFMT_A8R8G8B8, FormatOf(texture));
        EXPECT_EQ(0x40FF0000u, TexelAt(texture, 0, 2, 2));
        EXPECT_EQ(0xC000FF00u, TexelAt(texture, 0, 2, 13));
    }
}

// A mask that can't take its companion's colour says why, with both names, in one line.
TEST_F(TextureLoading, AMaskThatCantTakeItsCompanionsColourSaysWhy)
{
    SetMapMipLevels(0); // the whole chain: 16 x 16 has five levels, 8 x 8 four
    const std::string colour = SavedImage(m_pDevice, D3DXIFF_BMP, 16, 16, 0xFFFF8000, 0xFFFF8000);
    const std::string mask = SavedImage(m_pDevice, D3DXIFF_BMP, 8, 8, 0xFFFFFFFF, 0xFF000000);
    images["colour.bmp"] = Blob(colour);
    images["mask.bmp"] = Blob(mask);
    DiffuseMap diffuse;
    diffuse.LoadTextures(Record({"colour.bmp"}), images, *scene, "");
    // The capture starts after the diffuse map has loaded, so the messages counted below come from
    // the merge.
    TestSupport::LogCapture log;
    DiffuseAlphaMap merged;
    merged.Load(Record({"mask.bmp"}), images, *scene, &diffuse);
    EXPECT_TRUE(log.Contains("Can't combine two textures: 'colour.bmpmask.bmp' and 'colour.bmp'. "
                             "There are have different mipmap levels: 4 and 5. "
                             "There are have different sizes: (8, 8) and (16, 16)."))
            << log.Messages();
    EXPECT_EQ(1u, log.Count("Can't combine"));
    // The mask stays; what the two share took the colour, and the alpha is the mask's own.
    ASSERT_EQ(1u, merged.GetTextureCount());
    IDirect3DTexture9* texture = static_cast<IDirect3DTexture9*>(merged.GetCurrentTexture());
    // The mask's upper four rows are white and its lower four black, so row 2 has alpha FF and row
    // 6 alpha 00, both with the companion's orange.
    EXPECT_EQ(0xFFFF8000u, TexelAt(texture, 0, 2, 2));
    EXPECT_EQ(0x00FF8000u, TexelAt(texture, 0, 2, 6));

    // Frame lists of different lengths are not combined at all.
    DiffuseMap two;
    // The second name gives the companion two frames against the mask's one, without a second
    // image having to be made.
    images["colour2.bmp"] = images["colour.bmp"];
    two.LoadTextures(Record({"colour.bmp", "colour2.bmp"}), images, *scene, "two");
    TestSupport::LogCapture quiet;
    DiffuseAlphaMap unmatched;
    unmatched.Load(Record({"mask.bmp"}), images, *scene, &two);
    EXPECT_EQ(1u, unmatched.GetTextureCount());
    // The lengths are compared before a pair of frames is tried, so this case is passed over
    // without a message.
    EXPECT_EQ(0u, quiet.Count("Can't combine"));
}

TEST_F(TextureLoading, TheSceneCacheSharesPerFileAndMapKind)
{
    const std::string png = SavedImage(m_pDevice, D3DXIFF_PNG, 8, 8, 0xFF808080, 0xFF808080);
    images["bark.png"] = Blob(png);
    DiffuseMap first, second;
    LightMap light;
    first.LoadTextures(Record({"bark.png"}), images, *scene, "");
    second.LoadTextures(Record({"bark.png"}), images, *scene, "");
    light.LoadTextures(Record({"bark.png"}), images, *scene, "");
    EXPECT_TRUE(first.IsNewlyLoaded());
    EXPECT_FALSE(second.IsNewlyLoaded());
    EXPECT_EQ(first.GetCurrentTexture(), second.GetCurrentTexture());
    // The light map gets a texture of its own although the file is the same, since the map kind is
    // part of the key. That makes two entries for three maps.
    EXPECT_NE(first.GetCurrentTexture(), light.GetCurrentTexture());
    EXPECT_EQ(2u, scene->GetCount());
    // Loaded textures must be counted by the manager, or the comparison in TearDown could not
    // notice a leak.
    EXPECT_GT(CResourceManager::Instance()->GetLoadedTextureMemory(), loadedBefore);
}

TEST_F(TextureLoading, ATakenCacheEntryKeepsItsTexture)
{
    const std::string bmp = SavedImage(m_pDevice, D3DXIFF_BMP, 8, 8, 0xFF808080, 0xFF808080);
    const TextureLoadInfo info;
    IDirect3DBaseTexture9* first = LoadTextureFromMemory(Blob(bmp), info, 1, D3DFMT_X8R8G8B8);
    IDirect3DBaseTexture9* second = LoadTextureFromMemory(Blob(bmp), info, 1, D3DFMT_X8R8G8B8);
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    // Insert returns the texture that the cache holds from now on, and callers must go on with
    // that one.
    EXPECT_EQ(first, scene->Insert("grey.bmp", 0, first));
    // The entry is taken, so the earlier texture comes back and the one passed in is given up; it
    // must not be used after this call. If it were kept, the memory check in TearDown would fail.
    EXPECT_EQ(first, scene->Insert("grey.bmp", 0, second)) << "the second texture is released";
    EXPECT_EQ(1u, scene->GetCount());
}

TEST_F(TextureLoading, RecordSettingsAndFramesInOrder)
{
    const std::string a = SavedImage(m_pDevice, D3DXIFF_BMP, 8, 8, 0xFF101010, 0xFF101010);
    const std::string b = SavedImage(m_pDevice, D3DXIFF_BMP, 8, 8, 0xFF202020, 0xFF202020);
    images["a.bmp"] = Blob(a);
    images["b.bmp"] = Blob(b);
    TextureMapRecord record = Record({"a.bmp", "missing.bmp", "b.bmp"});
    // The value 2 at bit 2 gives clamping in U, and the value 1 at bit 4 gives mirroring in V.
    // These are not Direct3D's own numbers, 3 and 2, so the loader has to translate them.
    record.addressModes = 0x10000 | (2 << 2) | (1 << 4);
    record.texCoordChannel = 3;
    TestSupport::LogCapture log;
    DiffuseMap map;
    map.LoadTextures(record, images, *scene, "");
    // The map is named after its first frame.
    EXPECT_EQ("a.bmp", map.GetName());
    EXPECT_EQ(D3DTADDRESS_CLAMP, map.GetAddressU());
    EXPECT_EQ(D3DTADDRESS_MIRROR, map.GetAddressV());
    EXPECT_EQ(DWORD(3), map.GetTexCoordIndex());
    EXPECT_EQ(2u, map.GetTextureCount()); // the missing frame leaves no hole
    // The third name fills the second place, so a frame's index can be lower than its position in
    // the record.
    EXPECT_EQ(scene->Find("b.bmp", 0), map.GetTextures()[1]);
    EXPECT_TRUE(log.Contains("FAILED to find and load texture: missing.bmp"));

    DiffuseMap empty;
    empty.LoadTextures(Record({}), images, *scene, "");
    // A record without names still gives the map a name, so logs and lookups have something to
    // show.
    EXPECT_EQ("Unloaded", empty.GetName());
    EXPECT_EQ(0u, empty.GetTextureCount());
}

TEST_F(TextureLoading, StorageFilesLoadAndPathsAreRefused)
{
    TestSupport::ScratchFolder folder("TexMapStorage");
    ASSERT_TRUE(folder.Write("disk.png", SavedImage(m_pDevice, D3DXIFF_PNG, 8, 8, 0xFF00FF00, 0xFF00FF00)));
    ASSERT_TRUE(folder.Write("empty.png", std::string()));
    Storage::CDiskStorage disk;
    disk.SetRoot(folder.Path().c_str());
    // The main storage is handed the address of a local object, which must be removed again before
    // the test returns.
    Storage::GetMainStorage()->AddStorage(&disk, false);

    TestSupport::LogCapture log;
    DiffuseMap map;
    map.LoadTextures(
            Record({"disk.png", "empty.png", "..\\disk.png", "sub/disk.png", "C:disk.png"}), images, *scene, "");
    Storage::GetMainStorage()->RemoveStorage(&disk);
    EXPECT_EQ(1u, map.GetTextureCount());
    EXPECT_TRUE(log.Contains("Error loading texture empty.png"));
    // A parent folder, a subfolder and a drive prefix are each refused. disk.png does exist in the
    // folder, so the one loaded frame shows that those three names did not lead to it.
    EXPECT_EQ(3u, log.Count("Texture name refused, it is not a plain file name"));
}

// Files found as Windows finds them (letter case, trailing dots and blanks aside), each with an identity; every byte
// read is counted.
class WindowsNamedStorage : public Storage::IStorage {
public:
    // Names are folded on storing and on opening alike, so the two meet whichever spelling was
    // used.
    void Add(const std::string& name, const std::string& bytes) { m_Files[Folded(name)] = bytes; }
    size_t BytesRead() const { return m_nRead; }

    Storage::IStorageFile* OpenFile(const char* szName) override
    {
        const auto found = m_Files.find(Folded(szName));
        // The file refers to the name's bytes and to the shared counter. Entries of a std::map
        // keep their place, so adding another name does not upset a file that is open.
        return found == m_Files.end() ? nullptr : new File(found->first, found->second, m_nRead);
    }
    void CloseFile(Storage::IStorageFile* pFile) override { delete pFile; }
    bool FindFiles(const char*, std::vector<std::string>*) override { return false; }

private:
    // Trailing dots and blanks are dropped in whatever mix they come, so "bad.png . " ends up as
    // "BAD.PNG".
    static std::string Folded(std::string name)
    {
        while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.pop_back();
        // toupper is undefined for negative values, which a plain char can have, hence the cast.
        for (char& c : name) c = char(toupper(static_cast<unsigned char>(c)));
        return name;
    }
    class File : public Storage::IStorageFile {
    public:
        File(const std::string& identity, const std::string& bytes, size_t& read)
            : m_Identity(identity), m_Bytes(bytes), m_Read(read) { }
        uint32_t GetSize() override { return uint32_t(m_Bytes.size()); }
        bool Read(void* pDest, uint32_t nCount) override
        {
            // A read that would run past the end fails as a whole: nothing is copied, counted or
            // moved on.
            if (m_nAt + nCount > m_Bytes.size()) return false;
            memcpy(pDest, m_Bytes.data() + m_nAt, nCount);
            m_nAt += nCount;
            // The counter belongs to the storage, so the bytes of successive openings add up in
            // one total.
            m_Read += nCount;
            return true;
        }
        uint32_t Tell() override { return uint32_t(m_nAt); }
        void Seek(uint32_t nPos) override { m_nAt = nPos; }
        const void* ReadToBuffer(uint32_t nCount) override
        {
            // The buffer is the stored data itself, not a copy, so FreeBuffer has nothing to do.
            // The bytes count as read here as well, and the position stays where it was.
            m_Read += nCount;
            return m_Bytes.data() + m_nAt;
        }
        void FreeBuffer() override { }
        // The identity is the folded name and therefore equal for all spellings. That is what lets
        // the loader recognise a file it has already refused under another one.
        std::string GetIdentity() override { return m_Identity; }

    private:
        std::string m_Identity;
        const std::string& m_Bytes;
        size_t& m_Read;
        size_t m_nAt = 0;
    };

    std::map<std::string, std::string> m_Files;
    size_t m_nRead = 0;
};

// Every spelling Windows takes for the name: each letter in either case, with trailing dots and blanks.
std::vector<std::string> Spellings(const std::string& name)
{
    std::vector<std::string> spellings;
    std::vector<size_t> letters;
    for (size_t i = 0; i < name.size(); ++i)
        if (isalpha(static_cast<unsigned char>(name[i]))) letters.push_back(i);
    // Each bit of the mask stands for one letter, and mask 0 is the name as given. big.dds has six
    // letters, which makes 64 spellings, and the two with trailing characters bring it to 66.
    for (unsigned mask = 0; mask < (1u << letters.size()); ++mask) {
        std::string spelling = name;
        for (size_t bit = 0; bit < letters.size(); ++bit)
            if (mask >> bit & 1) spelling[letters[bit]] = char(toupper(static_cast<unsigned char>(name[letters[bit]])));
        spellings.push_back(spelling);
    }
    spellings.push_back(name + ".");
    spellings.push_back(name + " . ");
    return spellings;
}

TEST_F(TextureLoading, AFailedFileIsKnownUnderEverySpellingAndItsHeadIsReadFirst)
{
    // A 4096 x 4096 DXT1 image whose file holds a megabyte of its 8 MB: refused by its head and its size.
    std::string lying = DdsFileBytes("DXT1", 16, 16, {0xFF808080});
    // A DDS file holds its height at byte 12 and its width at byte 16, low byte first: 0x00 and
    // 0x10 make 0x1000 = 4096. At half a byte per pixel, DXT1 needs 4096 * 4096 / 2 = 8388608
    // bytes.
    lying[12] = 0;
    lying[13] = 0x10;
    lying[16] = 0;
    lying[17] = 0x10;
    // The file is brought to 1 MB, far less than its header announces, so comparing the two sizes
    // is enough to refuse it.
    lying.resize(1 << 20);
    // A PNG header fit for the head check, on bytes no decoder reads: refused once read whole.
    const std::string png = SavedImage(m_pDevice, D3DXIFF_PNG, 16, 16, 0xFFFF0000, 0xFFFF0000);
    // The first 33 bytes are the PNG signature, 8 bytes, and the complete header chunk, 25 bytes.
    // The filler after them makes the whole file much larger than its head, so a second full read
    // would show in the count.
    const std::string undecodable = png.substr(0, 33) + std::string(200 << 10, '\x5A');
    struct Case {
        const char* name;
        std::string bytes;
        size_t read; // every spelling together
        const char* logged;
    };
    const Case cases[] = {
            {"big.dds", lying, kImageHeadBytes, "Texture big.dds refused: its header announces 8388608 bytes"},
            {"bad.png", undecodable, kImageHeadBytes + undecodable.size(), "bad.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WindowsNamedStorage storage;
        storage.Add(c.name, c.bytes);
        Storage::GetMainStorage()->AddStorage(&storage, false);
        const std::vector<std::string> spellings = Spellings(c.name);
        TestSupport::LogCapture log;
        DiffuseMap map;
        // The spellings are frames of one record, so the loader meets them one after another and
        // has to remember the first failure.
        map.LoadTextures(Record(spellings), images, *scene, "");
        Storage::GetMainStorage()->RemoveStorage(&storage);
        EXPECT_EQ(0u, map.GetTextureCount());
        EXPECT_EQ(c.read, storage.BytesRead()) << spellings.size() << " spellings";
        // The output is cut short, as 66 spellings can fill the log with many lines.
        EXPECT_TRUE(log.Contains(c.logged)) << log.Messages().substr(0, 2000);
    }
}

TEST_F(TextureLoading, BrokenImagesLogAndLeaveNoFrame)
{
    const std::string png = SavedImage(m_pDevice, D3DXIFF_PNG, 16, 16, 0xFFFF0000, 0xFFFF0000);
    std::string lying = DdsFileBytes("DXT5", 16, 16, {0xFFFFFFFF});
    // The height becomes 0x0200 = 512 and the mip count at byte 28 becomes 10, while the data
    // still belongs to a 16 x 16 image.
    lying[12] = 0;
    lying[13] = 2; // 512 high
    lying[28] = 10;
    // Forty bytes hold the signature, the header chunk and seven bytes of the next chunk: enough
    // to be taken for a PNG, not enough to decode.
    const std::string truncated = png.substr(0, 40);
    const std::string garbage(300, '\x5A');
    const std::string empty;
    images["truncated.png"] = Blob(truncated);
    images["lying.dds"] = Blob(lying);
    images["garbage.jpg"] = Blob(garbage);
    images["empty.bmp"] = Blob(empty);
    TestSupport::LogCapture log;
    DiffuseMap map;
    // Half-size requests make the lying header go through mip skipping too.
    map.LoadTextures(Record({"truncated.png", "lying.dds", "garbage.jpg", "empty.bmp"}, 64, 64), images, *scene, "");
    struct Halve : Map::CTextureSizeModifier {
        void ModifyTextureSize(const char*, unsigned& w, unsigned& h) override
        {
            w >>= 1;
            h >>= 1;
        }
    } halve;
    // The modifier is set after the first load, so the same file is tried both at the requested
    // size and at half of it.
    Map::SetTextureSizeModifier(&halve);
    DiffuseMap halved;
    // The last argument sets this load apart from the first one of lying.dds, so that it is tried
    // anew and not answered by what is known of the earlier one.
    halved.LoadTextures(Record({"lying.dds"}, 64, 64), images, *scene, "half");
    EXPECT_LE(map.GetTextureCount(), 1u) << "only the lying DDS may still decode";
    for (const char* name : {"truncated.png", "empty.bmp"})
        EXPECT_TRUE(log.Contains(std::string("Error loading texture ") + name)) << name;
    // The filler matches no known image header, so it is refused by name before a decoder sees it,
    // unlike the cut-off PNG.
    EXPECT_TRUE(log.Contains("Texture garbage.jpg refused: an image of no format that is read")) << log.Messages();
}

TEST_F(TextureLoading, HalvedRequestsDropDdsTopLevels)
{
    struct Recorder : Map::CTextureSizeModifier {
        std::vector<std::string> names;
        void ModifyTextureSize(const char* name, unsigned& w, unsigned& h) override
        {
            // The names are recorded to show that the modifier is asked once per texture and with
            // the plain file name.
            names.push_back(name);
            w >>= 1;
            h >>= 1;
        }
    } recorder;
    Map::SetTextureSizeModifier(&recorder);
    SetMapMipLevels(0); // the whole chain the file holds
    // The colours tell the levels apart: red is the 512 level, green the 256 level and blue the
    // eight below, ten in all.
    std::vector<D3DCOLOR> levels = {0xFFFF0000, 0xFF00FF00};
    for (int i = 2; i < 10; ++i) levels.push_back(0xFF0000FF);
    const std::string dds = DdsFileBytes("DXT1", 512, 512, levels);
    images["big.dds"] = Blob(dds);
    DiffuseMap map;
    map.LoadTextures(Record({"big.dds"}, 512, 512), images, *scene, "");
    EXPECT_EQ(std::vector<std::string> {"big.dds"}, recorder.names);
    ASSERT_EQ(1u, map.GetTextureCount());
    IDirect3DTexture9* texture = static_cast<IDirect3DTexture9*>(map.GetCurrentTexture());
    D3DSURFACE_DESC desc;
    texture->GetLevelDesc(0, &desc);
    EXPECT_EQ(256u, desc.Width);
    // From 256 down to 1 there are nine levels, one fewer than in the file.
    EXPECT_EQ(9u, texture->GetLevelCount());
    // Green shows that the smaller texture was taken from the file's second level; scaling the top
    // level down would have given red.
    EXPECT_EQ(0xFF00FF00u, TexelAt(texture, 0, 8, 8)) << "level 0 is the file's second level";
}

// This takes the place of the D3DX call and mimics a device that runs out of memory above 1024 on
// a side. Smaller requests go to the real function, so the retry yields a usable texture.
HRESULT RefuseAbove1024(const void* data, UINT size, UINT width, UINT height, UINT levels, D3DFORMAT format,
        DWORD filter, IDirect3DTexture9** out)
{
    if (width > 1024 || height > 1024) return E_OUTOFMEMORY;
    return CResourceManager::Instance()->D3DXCreateTextureFromFileInMemoryEx(
            data, size, width, height, levels, format, filter, D3DX_DEFAULT, nullptr, out);
}

HRESULT RefuseAll(const void*, UINT, UINT, UINT, UINT, D3DFORMAT, DWORD, IDirect3DTexture9**)
{
    return E_OUTOFMEMORY;
}

TEST_F(TextureLoading, RefusedLargeRequestsAreTriedOnceAtHalfSize)
{
    // A request is never larger than its image: the image is as large as the largest request.
    const std::string dds = DdsFileBytes("DXT1", 2048, 2048, {0xFF808080});
    images["huge.dds"] = Blob(dds);
    SetTextureFromMemoryFunction(RefuseAbove1024);
    {
        TestSupport::LogCapture log;
        LightMap map;
        map.LoadTextures(Record({"huge.dds"}, 2048, 2048), images, *scene, "");
        ASSERT_EQ(1u, map.GetTextureCount());
        D3DSURFACE_DESC desc;
        static_cast<IDirect3DTexture9*>(map.GetCurrentTexture())->GetLevelDesc(0, &desc);
        // The request for 2048 fails and the retry at 1024 succeeds. Both steps are logged, so the
        // log holds an error even though the map has its texture.
        EXPECT_EQ(1024u, desc.Width);
        EXPECT_TRUE(log.Contains("Error loading texture huge.dds: E_OUTOFMEMORY"));
        EXPECT_TRUE(log.Contains("Trying to load half sized texture: SUCCEEDED"));
    }
    SetTextureFromMemoryFunction(RefuseAll);
    const struct {
        // With all requests refused, 2048 is retried once and then given up, and 1024 is not
        // retried at all.
        uint32_t size;
        size_t retries;
    } cases[] = {{2048, 1}, {1024, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        TestSupport::LogCapture log;
        DiffuseMap map;
        // The size is passed as the last argument too, so the second round does not meet what the
        // cache knows of the first.
        map.LoadTextures(Record({"huge.dds"}, c.size, c.size), images, *scene, std::to_string(c.size));
        EXPECT_EQ(0u, map.GetTextureCount());
        EXPECT_EQ(c.retries, log.Count("Trying to load half sized texture: FAILED"));
        EXPECT_EQ(c.retries, log.Count("Error: E_OUTOFMEMORY"));
    }
}

// What the loader asked D3DX for; nothing is made.
struct Request {
    UINT width, height;
};
// The recorder is passed as a plain function and can't carry state, so the list is global. It
// outlives a test, which is why users clear it first.
std::vector<Request> g_Requests;
HRESULT RecordRequest(const void*, UINT, UINT width, UINT height, UINT, D3DFORMAT, DWORD, IDirect3DTexture9**)
{
    g_Requests.push_back({width, height});
    // Success is reported while the output pointer is left as it was. Tests that use this look at
    // the requests and the log, not at the map's textures.
    return S_OK;
}

// A PNG's signature and header chunk: all the loader reads before D3DX.
std::string PngHeader(uint32_t width, uint32_t height)
{
    // The explicit length of 16 is needed because the text contains zero bytes, at which a plain
    // literal would end. The 0x0d is the chunk's length, 13: two sizes of four bytes and five
    // bytes of format.
    std::string bytes("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    // PNG stores its numbers with the high byte first, so 2048 is written as 00 00 08 00.
    for (uint32_t value : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8) bytes += char((value >> shift) & 0xFF);
    bytes += std::string("\x08\x06\0\0\0", 5) + std::string(4, '\0'); // 8-bit RGBA, then the CRC
    return bytes;
}

TEST_F(TextureLoading, RequestsAreHeldToTheImageAndTheEdgeAndAFilesTexturesToTheirBudget)
{
    SetTextureFromMemoryFunction(RecordRequest);
    const struct {
        const char* name;
        // The image edge goes into the made header and the record edge into the record. The
        // request is the smaller of the two, capped at kMaxTextureEdge; a record edge of 0 is
        // passed on as 0 as long as the image is within that cap.
        uint32_t imageEdge, recordEdge;
        UINT requested;
        const char* logged;
    } cases[] = {
            {"tiny.png", 1, 16384, 1, "Material Hostile, map Diffuse: texture tiny.png asks for 16384 x 16384, 1 x 1 used"},
            {"large.png", 4096, 0, kMaxTextureEdge, "asks for 0 x 0, 2048 x 2048 used"},
            {"fitting.png", 512, 512, 512, nullptr},
            {"unsized.png", 512, 0, 0, nullptr},
            {"vast.png", 16384, 0, 0, "Texture vast.png refused: an image of 16384 x 16384 pixels, more than 4096 on a side"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string png = PngHeader(c.imageEdge, c.imageEdge);
        images[c.name] = Blob(png);
        TextureMapRecord record = Record({c.name}, c.recordEdge, c.recordEdge);
        record.material = "Hostile";
        record.mapName = "Diffuse";
        g_Requests.clear();
        TestSupport::LogCapture log;
        DiffuseMap map;
        map.LoadTextures(record, images, *scene, "");
        // An expected size of 0 occurs twice: for unsized.png, where 0 really is requested and
        // nothing is logged, and for vast.png, where the logged refusal means that there is no
        // request.
        if (c.requested || !c.logged) {
            ASSERT_EQ(1u, g_Requests.size());
            EXPECT_EQ(c.requested, g_Requests[0].width);
            EXPECT_EQ(c.requested, g_Requests[0].height);
        } else {
            EXPECT_TRUE(g_Requests.empty()) << "a refused image never reaches D3DX";
        }
        if (c.logged) {
            EXPECT_TRUE(log.Contains(c.logged)) << log.Messages();
        } else {
            // A request that needs no change must not leave a line in the log.
            EXPECT_EQ("", log.Messages());
        }
    }

    // 2048 x 2048 with its mip levels is counted as 21.3 MB: the budget holds twelve.
    scene->StartFile(nullptr);
    const std::string big = PngHeader(2048, 2048);
    TestSupport::LogCapture log;
    g_Requests.clear();
    for (int i = 0; i < 13; ++i) {
        // Each round has a name of its own, as a cached texture would not be loaded again.
        const std::string name = "big" + std::to_string(i) + ".png";
        images[name] = Blob(big);
        TextureMapRecord record = Record({name}, 2048, 2048);
        record.material = "Greedy";
        record.mapName = "Light";
        LightMap map;
        map.LoadTextures(record, images, *scene, "");
    }
    // 2048 * 2048 * 4 bytes are 16 MB, and the mip levels add a third. Twelve such textures come
    // to just about 256 MB, and the thirteenth no longer fits.
    EXPECT_EQ(12u, g_Requests.size());
    EXPECT_EQ(1u, log.Count("Material Greedy, map Light: texture big12.png (2048 x 2048) is past the 256 MB the scene "
                            "file's textures may take; not loaded"))
            << log.Messages();
    // StartFile begins a new budget. The list is not cleared, so the texture refused a moment ago
    // now appears as the thirteenth request, and the refusal for want of budget does not stick to
    // its name.
    scene->StartFile(nullptr);
    LightMap next;
    next.LoadTextures(Record({"big12.png"}, 2048, 2048), images, *scene, "");
    EXPECT_EQ(13u, g_Requests.size()) << "the next file has a budget of its own";

    // D3DX decodes a 4096 x 4096 image whole before it scales it to the 2048 x 2048 its map gets: each is counted as
    // its decoding, 85.3 MB, so the budget holds three (counted by what they made, twelve took seconds each).
    scene->StartFile(nullptr);
    const std::string huge = PngHeader(4096, 4096);
    g_Requests.clear();
    for (int i = 0; i < 4; ++i) {
        const std::string name = "scaled" + std::to_string(i) + ".png";
        images[name] = Blob(huge);
        // The record gives no size, so the request is held to 2048 while the decoded image of 4096
        // x 4096 is what counts against the budget: 64 MB and a third more.
        TextureMapRecord record = Record({name});
        record.material = "Scaled";
        record.mapName = "Diffuse";
        DiffuseMap map;
        map.LoadTextures(record, images, *scene, "");
    }
    EXPECT_EQ(3u, g_Requests.size());
    EXPECT_EQ(1u, log.Count("Material Scaled, map Diffuse: texture scaled3.png (4096 x 4096) is past the 256 MB the "
                            "scene file's textures may take; not loaded"))
            << log.Messages();
}

TEST_F(TextureLoading, EnvironmentRecordsBuildOneSharedCube)
{
    // Six different colours make a swapped or repeated face visible.
    const D3DCOLOR faces[6] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFF00FFFF, 0xFFFF00FF};
    std::vector<std::string> bytes;
    // With seven names the first is the flat picture and the other six are the faces.
    std::vector<std::string> names = {"sky.bmp"};
    bytes.push_back(SavedImage(m_pDevice, D3DXIFF_BMP, 16, 16, 0xFF404040, 0xFF404040));
    for (int i = 0; i < 6; ++i) {
        bytes.push_back(SavedImage(m_pDevice, D3DXIFF_BMP, 16, 16, faces[i], faces[i]));
        names.push_back("face" + std::to_string(i) + ".bmp");
    }
    for (size_t i = 0; i < names.size(); ++i) images[names[i]] = Blob(bytes[i]);

    EnvironmentMap map;
    map.LoadTextures(Record(names, 16, 16), images, *scene, "");
    ASSERT_NE(nullptr, map.GetCubeTexture());
    EXPECT_TRUE(map.IsCubeComplete());
    EXPECT_EQ(1u, map.GetTextureCount()) << "faces never enter the frame list";
    // The scene cache holds the flat picture alone; the cube is kept in a cache of its own.
    EXPECT_EQ(1u, scene->GetCount());
    // The order of the names is the order of Direct3D's faces: +X, -X, +Y, -Y, +Z, -Z.
    for (int face = 0; face < 6; ++face)
        EXPECT_TRUE(TestSupport::Near(
                FaceTexelAt(map.GetCubeTexture(), D3DCUBEMAP_FACES(face), 8, 8), TestSupport::ToRgb(faces[face]), 2))
                << "face " << face;
    // The cube is filed under the name of the record's first texture, not under that of a face.
    EXPECT_EQ(map.GetCubeTexture(), FindCubeTexture("sky.bmp"));

    TestSupport::LogCapture log;
    EnvironmentMap shared;
    shared.LoadTextures(Record(names, 16, 16), images, *scene, "");
    // The second map finds the finished cube by that name and uses the same object instead of
    // building another.
    EXPECT_EQ(map.GetCubeTexture(), shared.GetCubeTexture());
    EXPECT_FALSE(log.Contains("Error"));
    // A cube counts as created memory, unlike a texture decoded from a file, so it is this total
    // that must return to its start in TearDown.
    EXPECT_GT(CResourceManager::Instance()->GetCreatedTextureMemory(), createdBefore);
}

// The flat picture made on the test's device while the render-state cache has none, so that only the cube's
// creation, which goes through the cache, is refused.
IDirect3DDevice9* FlatPictureDevice = nullptr;
HRESULT FlatPictureOnly(const void* data, UINT size, UINT width, UINT height, UINT levels, D3DFORMAT format,
        DWORD filter, IDirect3DTexture9** out)
{
    CResourceManager* manager = CResourceManager::Instance();
    // The order matters: the device is there just for the decoding and is taken away again before
    // the loader goes on to create the cube.
    manager->SetDevice(FlatPictureDevice);
    const HRESULT hr = manager->D3DXCreateTextureFromFileInMemoryEx(
            data, size, width, height, levels, format, filter, D3DX_DEFAULT, nullptr, out);
    manager->SetDevice(nullptr);
    return hr;
}

TEST_F(TextureLoading, EnvironmentFailuresAreLoggedAndTheLoadGoesOn)
{
    const std::string face = SavedImage(m_pDevice, D3DXIFF_BMP, 8, 8, 0xFF00FF00, 0xFF00FF00);
    std::vector<std::string> names = {"broken.bmp"};
    // A bitmap header that passes the header check (8 x 8, 32 bits) and no pixels: D3DX refuses it.
    std::string broken
            = std::string("BM") + std::string(12, '\0') + std::string("\x28\0\0\0\x08\0\0\0\x08\0\0\0\x01\0\x20\0", 16);
    // The 14 bytes of file header and the 16 bytes of the info header written above are padded
    // with zeros. The size and the depth can be read, and decoding fails later.
    broken.resize(64, '\0');
    images["broken.bmp"] = Blob(broken);
    for (int i = 0; i < 7; ++i) {
        names.push_back("env" + std::to_string(i) + ".bmp");
        images[names.back()] = Blob(face);
    }
    {
        // Eight names: a flat picture that doesn't decode, six faces and a seventh the cube has no room for.
        TestSupport::LogCapture log;
        EnvironmentMap map;
        map.LoadTextures(Record(names, 8, 8), images, *scene, "");
        EXPECT_TRUE(log.Contains("Error in src/Graphics/TexMap, line 1080"));
        EXPECT_TRUE(log.Contains("Error creating EnvironmentMap broken.bmp: "));
        // The broken flat picture leaves no frame, yet the load goes on to the faces.
        EXPECT_EQ(0u, map.GetTextureCount());
        ASSERT_NE(nullptr, map.GetCubeTexture()) << "the faces still make the cube";
        EXPECT_TRUE(map.IsCubeComplete());
        // NEGATIVE_Z is the sixth and last face, so its colour shows that filling went through to
        // the end.
        EXPECT_TRUE(
                TestSupport::Near(FaceTexelAt(map.GetCubeTexture(), D3DCUBEMAP_FACE_NEGATIVE_Z, 4, 4), {0, 255, 0}, 2));
        // Once the cube is complete the loader stops asking for faces, so the eighth name is not
        // tried and causes no error.
        EXPECT_EQ(0u, log.Count("line 1106")) << "after the sixth face the cube takes no more";
    }
    // The cube built above is still cached; it is dropped so that the second part starts without
    // one.
    ClearCubeTextureCache();
    {
        // Seven names and a cube that the device refuses: the flat picture stays, no face is tried.
        names.erase(names.begin());
        names[0] = "flat.bmp";
        images["flat.bmp"] = Blob(face);
        TestSupport::LogCapture log;
        FlatPictureDevice = m_pDevice;
        SetTextureFromMemoryFunction(FlatPictureOnly);
        // The cube is created through the manager, so without a device there its creation fails,
        // while FlatPictureOnly lends the device for the flat picture.
        CResourceManager::Instance()->SetDevice(nullptr);
        EnvironmentMap map;
        map.LoadTextures(Record(names, 8, 8), images, *scene, "refused");
        // The device goes back before anything else needs the manager, in particular the fixture's
        // cleanup.
        CResourceManager::Instance()->SetDevice(m_pDevice);
        SetTextureFromMemoryFunction(nullptr);
        EXPECT_EQ(1u, log.Count("Warning: Can't create cube environment map!"));
        EXPECT_EQ(nullptr, map.GetCubeTexture());
        // Complete here means that no more faces are wanted, not that a cube exists. Code that
        // needs the cube has to test its pointer as well.
        EXPECT_TRUE(map.IsCubeComplete()) << "no further face is loaded";
        EXPECT_EQ(1u, map.GetTextureCount());
        EXPECT_EQ(0u, log.Count("Error"));
        // A refused cube must not leave an empty entry behind, or later maps would find it instead
        // of trying again.
        EXPECT_EQ(nullptr, FindCubeTexture("refusedflat.bmp"));
    }
}

TEST_F(TextureLoading, CachedCubesOutliveTheMapThatBuiltThem)
{
    std::vector<std::string> names;
    const std::string face = SavedImage(m_pDevice, D3DXIFF_BMP, 8, 8, 0xFF00FF00, 0xFF00FF00);
    for (int i = 0; i < 6; ++i) {
        names.push_back("side" + std::to_string(i) + ".bmp");
        images[names.back()] = Blob(face);
    }
    {
        // The builder is destroyed at the end of this block, so from then on the cache's own
        // reference is what keeps the cube alive.
        EnvironmentMap builder;
        builder.LoadTextures(Record(names, 8, 8), images, *scene, "");
        ASSERT_NE(nullptr, builder.GetCubeTexture());
        EXPECT_EQ(1u, builder.GetTextureCount()) << "with six names the first face is also the flat picture";
    }
    // The lookup hands out the pointer without a reference that this test would have to release.
    IDirect3DCubeTexture9* cube = FindCubeTexture("side0.bmp");
    ASSERT_NE(nullptr, cube);
    EnvironmentMap later;
    later.LoadTextures(Record(names, 8, 8), images, *scene, "");
    // The later map gets the very cube that the first one built, although that map no longer
    // exists.
    EXPECT_EQ(cube, later.GetCubeTexture());
    // Reading the last face shows that the cube still has its content, not just its old address.
    EXPECT_TRUE(TestSupport::Near(FaceTexelAt(cube, D3DCUBEMAP_FACE_NEGATIVE_Z, 4, 4), {0, 255, 0}, 2));
}

} // namespace
