// Tangent cache files: names, round trip through the main storage, refusal
// of damaged mend files, the cache folder mounted behind the others, and a
// mesh's own cache files.
#include "Scene/TangentCache.h"

#include "LogCapture.h"
#include "ScratchFolder.h"

#include "MeshRecords.h"
#include "Scene/GeomObject.h"
#include "Scene/Mesh.h"

#include "Utils/Storage/DiskStorage.h"
#include "Utils/Storage/MainStorage.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>

namespace {

using TestSupport::LogCapture;
using TestSupport::ScratchFolder;

// Lays the words out one after another as the machine keeps them in memory, four bytes each, which
// is how the tests spell out the contents of a mend file.
std::string Words(std::initializer_list<uint32_t> words)
{
    std::string bytes(words.size() * 4, '\0');
    size_t at = 0;
    for (uint32_t w : words) {
        std::memcpy(&bytes[at], &w, 4);
        at += 4;
    }
    return bytes;
}

// Runs the test in the scratch folder with a fresh main storage.
class TangentCacheFiles : public ::testing::Test {
protected:
    // The tests use relative paths such as "Tangents", so the scratch folder becomes the current
    // directory. The fresh main storage has no folders mounted by an earlier test.
    void SetUp() override
    {
        GetCurrentDirectoryA(MAX_PATH, m_previous);
        SetCurrentDirectoryA(m_folder.Path().c_str());
        Storage::SetMainStorage(new Storage::CMainStorage);
    }
    // The old directory is restored before m_folder is destroyed, because Windows doesn't delete a
    // folder that is a process's current directory. The new storage drops whatever the test had
    // mounted.
    void TearDown() override
    {
        Storage::SetMainStorage(new Storage::CMainStorage);
        SetCurrentDirectoryA(m_previous);
    }

    ScratchFolder m_folder {"tangents"};
    char m_previous[MAX_PATH] = {};
};

TEST(TangentCacheNames, OwnerIndexAndVariant)
{
    EXPECT_EQ("Trunk3.mend", TangentCacheFileName("Trunk", 3, false, false));
    EXPECT_EQ("Trunk3.mends", TangentCacheFileName("Trunk", 3, true, false));
    EXPECT_EQ("Trunk3.tbn", TangentCacheFileName("Trunk", 3, false, true));
    EXPECT_EQ("Trunk3.tbns", TangentCacheFileName("Trunk", 3, true, true));
    // The owner's name is plain text and not a format string, so its "%s" must come through
    // unchanged.
    EXPECT_EQ("Leaf%s0.mend", TangentCacheFileName("Leaf%s", 0, false, false));
    EXPECT_FALSE(IsTangentCacheEnabled());
    DisableTangentCache();
    EXPECT_FALSE(IsTangentCacheEnabled());
}

TEST_F(TangentCacheFiles, SavedFilesReadBackThroughTheMainStorage)
{
    MendData data;
    // Four vertices are made from a source mesh of three: entries 1 and 3 both come from source
    // vertex 1, which has been split in two.
    data.mapping = {0, 1, 2, 1};
    data.indices = {0, 1, 2, 3, 2, 1};
    std::vector<TangentFrameRecord> frames(4);
    for (size_t i = 0; i < frames.size(); ++i) frames[i] = {{float(i), 0, 0}, 1.0f, {0, float(i), 0}, 0.0f};
    SaveTangentCache("Tangents", "Trunk", 3, false, data, frames);
    // The file holds the mapping's length and entries, then the number of indices and the indices:
    // 1 + 4 + 1 + 6 = 12 words.
    EXPECT_EQ(Words({4, 0, 1, 2, 1, 6, 0, 1, 2, 3, 2, 1}), m_folder.Read("Tangents\\Trunk3.mend"));
    // Each frame is eight floats or 32 bytes, so four of them take 128.
    EXPECT_EQ(128u, m_folder.Read("Tangents\\Trunk3.tbn").size());

    MendData read;
    ASSERT_TRUE(ReadMendFile("Trunk3.mend", 3, read));
    EXPECT_EQ(data.mapping, read.mapping);
    EXPECT_EQ(data.indices, read.indices);
    std::vector<TangentFrameRecord> readFrames;
    ASSERT_TRUE(ReadTangentFrames("Trunk3.tbn", 4, readFrames));
    EXPECT_EQ(0, std::memcmp(frames.data(), readFrames.data(), 128));

    LogCapture log;
    // Five frames would need 160 bytes and the file has 128, so it is refused with a message. A
    // file that isn't there fails without one, as the last check shows.
    EXPECT_FALSE(ReadTangentFrames("Trunk3.tbn", 5, readFrames));
    EXPECT_TRUE(log.Contains("Tangent cache: Trunk3.tbn refused"));
    EXPECT_FALSE(ReadMendFile("Missing0.mend", 3, read));
    EXPECT_FALSE(log.Contains("Missing0"));
}

TEST_F(TangentCacheFiles, NothingSavedWithoutAMendedMesh)
{
    SaveTangentCache("Tangents", "Empty", 0, true, MendData(), {});
    // Not even the folder is created when there is nothing to write.
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA("Tangents"));
}

TEST_F(TangentCacheFiles, CacheFolderIsSearchedLast)
{
    ASSERT_TRUE(CreateDirectoryA("Tangents", nullptr));
    ASSERT_TRUE(CreateDirectoryA("Scene", nullptr));
    // The two files named Bark0.mend differ in the length of their mapping, one entry here and two
    // in the scene's folder, so the length tells which of them was read.
    ASSERT_TRUE(m_folder.Write("Tangents\\Bark0.mend", Words({1, 0, 0})));
    ASSERT_TRUE(m_folder.Write("Tangents\\Only0.mend", Words({1, 0, 0})));
    ASSERT_TRUE(m_folder.Write("Scene\\Bark0.mend", Words({2, 0, 0, 0})));
    Storage::CDiskStorage scene;
    scene.SetRoot("Scene");
    // The scene's folder is mounted before the cache folder. Only0.mend is in the cache folder
    // alone and shows that it is still reached when the first folder has no such file.
    Storage::GetMainStorage()->AddStorage(&scene, false);
    MountTangentCache();
    MountTangentCache(); // once only

    MendData read;
    ASSERT_TRUE(ReadMendFile("Bark0.mend", 1, read));
    EXPECT_EQ(2u, read.mapping.size()); // the scene folder's file wins
    ASSERT_TRUE(ReadMendFile("Only0.mend", 1, read));
    EXPECT_EQ(1u, read.mapping.size());
    // The storage is a local variable, so it is taken out of the main storage before it goes out
    // of scope.
    Storage::GetMainStorage()->RemoveStorage(&scene);
}

TEST_F(TangentCacheFiles, AMeshSavesItsTangentsAndAnotherOfTheSameObjectLoadsThem)
{
    GeomObject owner("Bark");
    // Every mesh built here has the same source, owner and index 0, so they all use the same cache
    // name, Bark0. Each gets a reference that the loop at the end of the test releases.
    auto build = [&] {
        Mesh* mesh = new Mesh(MeshRecords::MirroredFaces(5), nullptr, &owner, 0, false);
        mesh->AddRef();
        return mesh;
    };
    Mesh* made = build();
    made->SaveTangentCache(false);
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA("Tangents")) << "nothing to save before the generator ran";
    made->PrepareTangents();
    made->SaveTangentCache(false);
    const std::string mend = m_folder.Read("Tangents\\Bark0.mend");
    // Two counts of four bytes surround the mapping, and the two triangles add six indices of four
    // bytes each.
    EXPECT_EQ(4 + made->GetVertexMapping().size() * 4 + 4 + 6 * 4, mend.size());
    ASSERT_TRUE(made->WriteMendFile("Copy.mend"));
    EXPECT_EQ(mend, m_folder.Read("Copy.mend"));
    const size_t frameBytes = made->GetTangentStream()->GetSize();
    const std::string frames(static_cast<const char*>(made->GetTangentStream()->Lock(false)), frameBytes);
    EXPECT_EQ(frames, m_folder.Read("Tangents\\Bark0.tbn"));

    Mesh* loaded = build();
    EXPECT_FALSE(loaded->LoadTangentCache(true)) << "no files of the smoothed variant";
    ASSERT_TRUE(loaded->LoadTangentCache(false));
    EXPECT_EQ(made->GetVertexMapping(), loaded->GetVertexMapping());
    ASSERT_TRUE(loaded->HasTangentStream());
    EXPECT_EQ(frames, std::string(static_cast<const char*>(loaded->GetTangentStream()->Lock(false)), frameBytes));

    Mesh* firstFileOnly = build();
    // With the frames deleted only the mend file is left. Loading the cache has to fail as a
    // whole, yet reading the mend file by itself still works.
    ASSERT_TRUE(DeleteFileA("Tangents\\Bark0.tbn"));
    EXPECT_FALSE(firstFileOnly->LoadTangentCache(false));
    EXPECT_TRUE(firstFileOnly->GetVertexMapping().empty()) << "the mesh takes nothing from half a cache";
    EXPECT_FALSE(firstFileOnly->HasTangentStream());
    ASSERT_TRUE(firstFileOnly->ReadMendFile("Bark0.mend"));
    EXPECT_EQ(made->GetVertexMapping(), firstFileOnly->GetVertexMapping());

    for (Mesh* mesh : {made, loaded, firstFileOnly}) mesh->Release();
}

TEST(TangentCacheParse, DamagedMendFilesAreRefused)
{
    // Every case is parsed against a source mesh of three vertices, so a mapping entry of 5 is out
    // of range. In the huge case the count times four would wrap round in 32 bits, so the count
    // itself must be checked before any size is worked out from it.
    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;
    } cases[] = {
            {"empty", "", "shorter than its two counts"},
            {"one count", Words({0}), "shorter than its two counts"},
            {"mapping past the end", Words({3, 0, 1}), "vertex mapping runs past the end"},
            {"huge mapping", Words({0xFFFFFFFF, 0}), "more vertices than 16-bit indices address"},
            {"index count too big", Words({1, 0, 6, 0, 0, 0}), "index count does not match"},
            {"trailing bytes", Words({1, 0, 0, 9}), "index count does not match"},
            {"not triangles", Words({1, 0, 2, 0, 0}), "not whole triangles"},
            {"mapping past the source mesh", Words({1, 5, 0}), "vertex the mesh does not have"},
            {"index past the vertices", Words({2, 0, 1, 3, 0, 1, 2}), "index points past its vertices"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        MendData out;
        // The value 42 stands in the output beforehand to show that a refused file leaves the
        // caller's data alone.
        out.mapping = {42};
        EXPECT_FALSE(ParseMendData(c.bytes.data(), c.bytes.size(), 3, "Bad0.mend", out));
        EXPECT_EQ(std::vector<uint32_t> {42}, out.mapping);
        EXPECT_TRUE(log.Contains("Tangent cache: Bad0.mend refused: ")) << log.Messages();
        EXPECT_TRUE(log.Contains(c.reason)) << log.Messages();
    }
    MendData out;
    // Two vertices come from source vertices 0 and 2, both below 3, and the three indices 0, 1, 1
    // are all below 2. A triangle that uses a vertex twice is accepted.
    const std::string good = Words({2, 0, 2, 3, 0, 1, 1});
    EXPECT_TRUE(ParseMendData(good.data(), good.size(), 3, "Good0.mend", out));
    EXPECT_EQ((std::vector<uint32_t> {0, 2}), out.mapping);
}

} // namespace
