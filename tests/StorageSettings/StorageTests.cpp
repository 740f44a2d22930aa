/*
 * Exercises the storage classes from the bottom up: program resources, disk folders, pack files
 * read through another storage, and the meta and main storages that join several sources. The disk
 * and pack tests write their input to a temporary folder, the packs as bytes assembled by
 * BuildPack, and then open, read, list and close files through the common interface.
 * CCountingStorage sits between a storage and its user where a test must see when a file is
 * closed. The resource tests rely on resources linked into the test program, such as VALUES.TXT.
 */
#include "TestFolder.h"

#include "Utils/Storage/Storage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <sys/utime.h>

using namespace Storage;

namespace {

// Must equal the VALUES.TXT resource byte for byte, line ends included. The text has 48
// characters; the array's closing zero does not count, hence strlen and not sizeof below.
const char kValuesText[] = "Values from the program resources\r\nsecond line\r\n";

// Reads from the current cursor yet asks for the whole size, so the cursor has to be at 0. The
// result of Read is dropped; a caller notices a failure only through the bytes it compares.
std::string ReadAll(IStorageFile* pFile)
{
    std::string strBytes(pFile->GetSize(), '\0');
    if (!strBytes.empty()) pFile->Read(&strBytes[0], static_cast<uint32_t>(strBytes.size()));
    return strBytes;
}

// Passes everything on to another storage and counts the files it closes.
// Named in full: COM's IStorage (objidl.h, which the Direct3D headers bring) is in the global namespace too.
class CCountingStorage : public Storage::IStorage {
public:
    // Keeps a reference only, so the inner storage must outlive this object.
    explicit CCountingStorage(Storage::IStorage& Inner) : m_Inner(Inner) { }

    IStorageFile* OpenFile(const char* szName) override { return m_Inner.OpenFile(szName); }
    void CloseFile(IStorageFile* pFile) override
    {
        ++m_nClosed;
        m_Inner.CloseFile(pFile);
    }
    bool FindFiles(const char* szPattern, std::vector<std::string>* pNames) override
    {
        return m_Inner.FindFiles(szPattern, pNames);
    }
    int64_t GetModificationTime(const char* szName) override { return m_Inner.GetModificationTime(szName); }

    int m_nClosed = 0;

private:
    Storage::IStorage& m_Inner;
};

// --- Resources -------------------------------------------------------------

TEST(ResourceStorage, OpensRawDataResourcesByNameInAnyCase)
{
    CResourceStorage Resources;
    for (const char* szName : {"VALUES.TXT", "values.txt", "Values.Txt"}) {
        IStorageFile* pFile = Resources.OpenFile(szName);
        ASSERT_NE(pFile, nullptr) << szName;
        EXPECT_EQ(ReadAll(pFile), kValuesText) << szName;
        Resources.CloseFile(pFile);
    }
}

TEST(ResourceStorage, OpensNeitherMissingNamesNorOtherResourceTypes)
{
    CResourceStorage Resources;
    EXPECT_EQ(Resources.OpenFile("missing.txt"), nullptr);
    EXPECT_EQ(Resources.OpenFile("OVERLAY.PSH"), nullptr); // listed, but not raw data
}

TEST(ResourceStorage, ReadsInPlaceWithCursor)
{
    CResourceStorage Resources;
    IStorageFile* pFile = Resources.OpenFile("VALUES.TXT");
    ASSERT_NE(pFile, nullptr);
    const uint32_t nSize = pFile->GetSize();
    // With 48 bytes, 6 go into Head, 42 are left for the buffer, and the last seek goes to 43,
    // where "ine" and the line end remain.
    ASSERT_EQ(nSize, strlen(kValuesText));

    char Head[6] = {};
    pFile->Read(Head, 6);
    EXPECT_EQ(std::string(Head, 6), "Values");
    EXPECT_EQ(pFile->Tell(), 6u);

    // The buffer starts at the cursor and leaves it where it was.
    const char* pRest = static_cast<const char*>(pFile->ReadToBuffer(nSize - 6));
    EXPECT_EQ(std::string(pRest, nSize - 6), std::string(kValuesText + 6));
    EXPECT_EQ(pFile->Tell(), 6u);
    pFile->FreeBuffer();

    pFile->Seek(nSize - 5);
    char Tail[5] = {};
    pFile->Read(Tail, 5);
    EXPECT_EQ(std::string(Tail, 5), std::string(kValuesText + nSize - 5, 5));
    Resources.CloseFile(pFile);
}

// For resources the return value tells whether anything matched, so it is derived from the
// expected list. A null list asks the same question without collecting names.
TEST(ResourceStorage, ListsResourcesOfEveryTypeByWholeNameIgnoringCase)
{
    CResourceStorage Resources;
    struct Case {
        const char* szPattern;
        std::vector<std::string> Expected;
    };
    const Case Cases[] = {
            {".*\\.txt", {"VALUES.TXT"}},
            {"values\\.txt", {"VALUES.TXT"}},
            {"val", {}},      // covers only the first letters
            {"300", {"300"}}, // a numbered resource by its decimal text
            {".*\\.psh", {"OVERLAY.PSH"}},
            {"111", {"111"}},
    };
    for (const Case& C : Cases) {
        std::vector<std::string> Names;
        EXPECT_EQ(Resources.FindFiles(C.szPattern, &Names), !C.Expected.empty()) << C.szPattern;
        EXPECT_EQ(Names, C.Expected) << C.szPattern;
        EXPECT_EQ(Resources.FindFiles(C.szPattern, nullptr), !C.Expected.empty()) << C.szPattern;
    }
}

TEST(ResourceStorage, AnInvalidPatternMatchesNothing)
{
    CResourceStorage Resources;
    std::vector<std::string> Names;
    // The pattern opens a group and a character class and closes neither. The call must answer
    // false and let no exception out.
    EXPECT_FALSE(Resources.FindFiles("([", &Names));
    EXPECT_TRUE(Names.empty());
}

// --- Disk folders ----------------------------------------------------------

TEST(DiskStorage, RootEndsWithOneBackslashEitherWay)
{
    CTestFolder Folder;
    std::string strWithout = Folder.Path().substr(0, Folder.Path().size() - 1);
    CDiskStorage A, B;
    A.SetRoot(strWithout.c_str());
    B.SetRoot(Folder.Path().c_str());
    const std::wstring wide(Folder.Path().begin(), Folder.Path().end()); // the temporary folder's name is ASCII
    EXPECT_EQ(A.GetRoot(), wide);
    EXPECT_EQ(B.GetRoot(), wide);
}

TEST(DiskStorage, OpensAndReadsFilesUnderTheRoot)
{
    CTestFolder Folder;
    // The length is given because the text holds a zero byte; without it the string would end
    // after "abc". The zero and the line end also show that files are read as binary.
    const std::string strBytes("abc\0def\r\nghi", 12);
    Folder.WriteFile("data.bin", strBytes);
    CDiskStorage Disk;
    Disk.SetRoot(Folder.Path().c_str());

    EXPECT_EQ(Disk.OpenFile("missing.bin"), nullptr);
    IStorageFile* pFile = Disk.OpenFile("data.bin");
    ASSERT_NE(pFile, nullptr);
    EXPECT_EQ(pFile->GetSize(), 12u);

    pFile->Seek(4);
    const char* pBuffer = static_cast<const char*>(pFile->ReadToBuffer(8));
    EXPECT_EQ(std::string(pBuffer, 8), strBytes.substr(4));
    EXPECT_EQ(pFile->Tell(), 4u);
    pFile->FreeBuffer();

    // Whole file through the buffer, then read from 0: the same bytes.
    pFile->Seek(0);
    std::string strBuffered(static_cast<const char*>(pFile->ReadToBuffer(12)), 12);
    EXPECT_EQ(ReadAll(pFile), strBuffered);
    EXPECT_EQ(strBuffered, strBytes);
    EXPECT_EQ(pFile->Tell(), 12u);
    EXPECT_EQ(pFile->GetSize(), 12u); // GetSize keeps the cursor
    EXPECT_EQ(pFile->Tell(), 12u);
    Disk.CloseFile(pFile);
}

TEST(DiskStorage, AFileIsTheSameUnderEveryNameWindowsTakesForItAndNoOtherIs)
{
    CTestFolder Folder;
    Folder.WriteFile("image.dds", "one");
    // Same content and size as image.dds, so an identity built from those alone would fail the
    // last check.
    Folder.WriteFile("other.dds", "one");
    CDiskStorage Disk;
    Disk.SetRoot(Folder.Path().c_str());
    // Closes the file before returning, so the identities compared come from separate openings. A
    // name that does not open yields a text instead of a null dereference.
    auto identity = [&](const char* szName) {
        IStorageFile* pFile = Disk.OpenFile(szName);
        std::string strIdentity = pFile ? pFile->GetIdentity() : "(not opened)";
        if (pFile) Disk.CloseFile(pFile);
        return strIdentity;
    };
    const std::string strImage = identity("image.dds");
    EXPECT_FALSE(strImage.empty());
    for (const char* szSpelling : {"IMAGE.DDS", "Image.dds.", "image.dds . "}) {
        SCOPED_TRACE(szSpelling);
        EXPECT_EQ(strImage, identity(szSpelling));
    }
    EXPECT_NE(strImage, identity("other.dds"));
}

TEST(DiskStorage, AShortReadReportsFalse)
{
    CTestFolder Folder;
    Folder.WriteFile("short.bin", "abc");
    CDiskStorage Disk;
    Disk.SetRoot(Folder.Path().c_str());
    IStorageFile* pFile = Disk.OpenFile("short.bin");
    ASSERT_NE(pFile, nullptr);
    char Buffer[8];
    EXPECT_FALSE(pFile->Read(Buffer, 8));
    Disk.CloseFile(pFile);
}

// The pattern must cover the whole name and is not applied below the root: the .xml pattern takes
// Water.XML in spite of its case, but neither grass.xml.bak nor sub\deep.xml.
TEST(DiskStorage, ListsOneLevelOfTheRootByWholeName)
{
    CTestFolder Folder;
    Folder.WriteFile("Water.XML", "x");
    Folder.WriteFile("grass.xml", "x");
    Folder.WriteFile("grass.xml.bak", "x");
    Folder.MakeFolder("sub");
    Folder.WriteFile("sub\\deep.xml", "x");
    CDiskStorage Disk;
    Disk.SetRoot(Folder.Path().c_str());

    std::vector<std::string> Names;
    EXPECT_TRUE(Disk.FindFiles(".*\\.xml", &Names));
    // Compared as sets, because the order in which a folder lists its entries is up to the file
    // system.
    EXPECT_EQ(std::set<std::string>(Names.begin(), Names.end()), (std::set<std::string> {"Water.XML", "grass.xml"}));

    // Every entry counts, the folders and "." and ".." included.
    Names.clear();
    EXPECT_TRUE(Disk.FindFiles(".*", &Names));
    EXPECT_EQ(std::set<std::string>(Names.begin(), Names.end()),
            (std::set<std::string> {".", "..", "Water.XML", "grass.xml", "grass.xml.bak", "sub"}));

    // A listable folder is a success even when nothing matches.
    Names.clear();
    EXPECT_TRUE(Disk.FindFiles("nothing", &Names));
    EXPECT_TRUE(Names.empty());
    EXPECT_TRUE(Disk.FindFiles(".*", nullptr));

    CDiskStorage Missing;
    Missing.SetRoot((Folder / "missing").c_str());
    EXPECT_FALSE(Missing.FindFiles(".*", &Names));
    EXPECT_FALSE(Missing.FindFiles(".*", nullptr));
}

TEST(DiskStorage, ModificationTimeIsThatOfTheFileUnderTheRoot)
{
    CTestFolder Folder;
    CTestFolder Elsewhere;
    std::string strPath = Folder.WriteFile("tex.dds", "x");
    const int64_t nTime = 1262304000; // 2010-01-01 00:00:00 UTC
    struct _utimbuf Times = {static_cast<time_t>(nTime), static_cast<time_t>(nTime)};
    ASSERT_EQ(_utime(strPath.c_str(), &Times), 0);

    CDiskStorage Disk;
    Disk.SetRoot(Folder.Path().c_str());
    // Whatever the current folder, the name is the one under the root.
    CCurrentFolderScope Cwd(Elsewhere.Path());
    EXPECT_EQ(Disk.GetModificationTime("tex.dds"), nTime);
    EXPECT_EQ(Disk.GetModificationTime("missing.dds"), 0);
}

// --- Packs -----------------------------------------------------------------

struct PackEntry {
    std::string strName;
    // Stored as it stands. Together with the name it decides the key: GO turns Oak into
    // Oak+object, while TEX leaves the plain name.
    std::string strKind;
    std::string strData;
};

// Appends the low nWidth bytes of nValue, lowest byte first: 500 (0x01F4) with width 2 becomes F4
// 01. Higher bytes are dropped without notice, and nWidth must not exceed 4, as shifting a
// uint32_t by 32 or more bits is undefined.
void PutNumber(std::string& strBytes, uint32_t nValue, int nWidth)
{
    for (int i = 0; i < nWidth; ++i) strBytes += static_cast<char>((nValue >> (8 * i)) & 0xFF);
}

// Index first, then the data blocks in entry order.
std::string BuildPack(const std::vector<PackEntry>& Entries)
{
    std::string strIndex;
    PutNumber(strIndex, static_cast<uint32_t>(Entries.size()), 2);
    size_t nIndexSize = 2;
    // The first offset depends on the index size, so this sum must follow the layout written by
    // the loop below: two 2-byte lengths, the name, the kind and two 4-byte numbers. For {"A",
    // "GO", "alpha"} it gives 2 + 15 = 17. Offsets count from the start of the pack, so the data
    // then begins at 4 + 17 = 21.
    for (const PackEntry& E : Entries) nIndexSize += 2 + E.strName.size() + 2 + E.strKind.size() + 8;
    uint32_t nOffset = static_cast<uint32_t>(4 + nIndexSize);
    std::string strData;
    for (const PackEntry& E : Entries) {
        PutNumber(strIndex, static_cast<uint32_t>(E.strName.size()), 2);
        strIndex += E.strName;
        PutNumber(strIndex, static_cast<uint32_t>(E.strKind.size()), 2);
        strIndex += E.strKind;
        PutNumber(strIndex, nOffset, 4);
        PutNumber(strIndex, 7, 4);
        PutNumber(strData, static_cast<uint32_t>(E.strData.size()), 4);
        strData += E.strData;
        // Steps over the 4-byte size and the bytes of this block, so the next entry points at its
        // own size field; after "alpha" that is 21 + 9 = 30.
        nOffset += static_cast<uint32_t>(4 + E.strData.size());
    }
    std::string strPack;
    PutNumber(strPack, static_cast<uint32_t>(strIndex.size()), 4);
    return strPack + strIndex + strData;
}

class PackStorage : public ::testing::Test {
protected:
    void SetUp() override { m_Disk.SetRoot(m_Folder.Path().c_str()); }

    CTestFolder m_Folder;
    CDiskStorage m_Disk;
};

// Five kinds add a suffix to the key: GO, C, L, M and Env. TEX, the empty kind and the lower-case
// go leave the name alone, which is how two Oak entries can stand side by side and why Fern opens
// without a suffix.
TEST_F(PackStorage, OpensEntriesByTheirKeys)
{
    m_Folder.WriteFile("scene.pack",
            BuildPack({
                    {"Oak", "GO", "oak object"},
                    {"Main", "C", "camera"},
                    {"Sun", "L", "light"},
                    {"Bark", "M", "material"},
                    {"Sky", "Env", "environment"},
                    {"Oak", "TEX", "oak texture"},
                    {"Fern", "go", "lower-case kind"},
                    {"Empty", "", ""},
            }));
    CSSSFileStorage Pack;
    ASSERT_TRUE(Pack.Open(&m_Disk, "scene.pack"));

    const struct {
        const char* szKey;
        const char* szData;
    } Cases[] = {
            {"Oak+object", "oak object"},
            {"Main+camera", "camera"},
            {"Sun+light", "light"},
            {"Bark+material", "material"},
            {"Sky+environment", "environment"},
            {"Oak", "oak texture"},
            {"Fern", "lower-case kind"},
            {"Empty", ""},
    };
    for (const auto& C : Cases) {
        IStorageFile* pFile = Pack.OpenFile(C.szKey);
        ASSERT_NE(pFile, nullptr) << C.szKey;
        EXPECT_EQ(ReadAll(pFile), C.szData) << C.szKey;
        Pack.CloseFile(pFile);
    }
    // Keys are matched exactly, case included, and the kind as written in the pack is not part of
    // the key, so Oak+GO fails too.
    for (const char* szMissing : {"oak+object", "Oak+GO", "Fern+object", "Nothing"})
        EXPECT_EQ(Pack.OpenFile(szMissing), nullptr) << szMissing;

    std::vector<std::string> Names;
    // Patterns, unlike keys, ignore case. The names come in sorted order, not pack order:
    // Oak+object is written first but listed second. The pattern "oa" covers only part of a key
    // and finds nothing.
    EXPECT_TRUE(Pack.FindFiles("oak.*", &Names));
    EXPECT_EQ(Names, (std::vector<std::string> {"Oak", "Oak+object"}));
    EXPECT_FALSE(Pack.FindFiles("oa", nullptr));
}

TEST_F(PackStorage, ALaterEntryOfTheSameKeyWins)
{
    m_Folder.WriteFile("dup.pack", BuildPack({{"Oak", "GO", "first"}, {"Oak", "GO", "second"}}));
    CSSSFileStorage Pack;
    ASSERT_TRUE(Pack.Open(&m_Disk, "dup.pack"));
    IStorageFile* pFile = Pack.OpenFile("Oak+object");
    ASSERT_NE(pFile, nullptr);
    EXPECT_EQ(ReadAll(pFile), "second");
    Pack.CloseFile(pFile);
}

TEST_F(PackStorage, FilesOutliveTheirReadsAndThePackIsClosedThroughItsSource)
{
    m_Folder.WriteFile("a.pack", BuildPack({{"A", "", "alpha"}, {"B", "", "beta"}}));
    // Declared outside the inner block because the pack closes its file through Source when it is
    // destroyed, so Source has to live longer.
    CCountingStorage Source(m_Disk);
    {
        CSSSFileStorage Pack;
        ASSERT_TRUE(Pack.Open(&Source, "a.pack"));
        IStorageFile* pA = Pack.OpenFile("A");
        IStorageFile* pB = Pack.OpenFile("B");
        ASSERT_TRUE(pA && pB);
        // Read against the order of opening, to show that each open file keeps its own position.
        EXPECT_EQ(ReadAll(pB), "beta");
        EXPECT_EQ(ReadAll(pA), "alpha");
        Pack.CloseFile(pA);
        Pack.CloseFile(pB);
        // Closing entries must not close the pack; its single close comes when Pack leaves the
        // block.
        EXPECT_EQ(Source.m_nClosed, 0);
    }
    EXPECT_EQ(Source.m_nClosed, 1);
}

TEST_F(PackStorage, RejectsPacksWhoseIndexOrDataRunsPastTheEnd)
{
    // The good pack has 30 bytes: 4 for the length, 17 of index and 9 of data. The cases below
    // change one number in it or cut it short. The offset field lies at 13 and the data size at
    // 21, which is also the offset stored in the index.
    const std::string strGood = BuildPack({{"A", "GO", "alpha"}});
    // Layout of strGood: L(4) N(2) n(2) "A" k(2) "GO" offset(4) second(4), then size(4) "alpha".
    const size_t kOffsetAt = 4 + 2 + 2 + 1 + 2 + 2;
    const size_t kDataSizeAt = kOffsetAt + 8;

    // Works on a copy, so the cases do not affect each other. The new number takes exactly the
    // bytes of the old one, which keeps the later positions valid.
    auto WithNumber = [&](size_t nAt, uint32_t nValue, int nWidth) {
        std::string strBytes = strGood;
        std::string strNumber;
        PutNumber(strNumber, nValue, nWidth);
        strBytes.replace(nAt, nWidth, strNumber);
        return strBytes;
    };
    // Some of the numbers: offset 28 leaves 2 bytes where the size needs 4. A data size of 6 ends
    // at 25 + 6 = 31, one past the pack. 0xFFFFFFF0 added to 25 wraps to 9 in 32 bits, so a check
    // that adds in 32 bits would let it through.
    const struct {
        const char* szWhat;
        std::string strBytes;
    } Cases[] = {
            {"empty file", ""},
            {"cut in the length", strGood.substr(0, 3)},
            {"index longer than the pack", WithNumber(0, 1000, 4)},
            {"more entries than the index holds", WithNumber(4, 2, 2)},
            {"name longer than the index", WithNumber(6, 500, 2)},
            {"offset past the end", WithNumber(kOffsetAt, static_cast<uint32_t>(strGood.size() + 10), 4)},
            {"offset leaves no room for the size", WithNumber(kOffsetAt, static_cast<uint32_t>(strGood.size() - 2), 4)},
            {"data longer than the pack", WithNumber(kDataSizeAt, 6, 4)},
            {"huge data size", WithNumber(kDataSizeAt, 0xFFFFFFF0u, 4)},
            {"cut in the data", strGood.substr(0, strGood.size() - 1)},
    };
    for (const auto& C : Cases) {
        m_Folder.WriteFile("bad.pack", C.strBytes);
        // New for every case, so the count starts at 0; declared before Pack, it is also destroyed
        // after it.
        CCountingStorage Source(m_Disk);
        CSSSFileStorage Pack;
        EXPECT_FALSE(Pack.Open(&Source, "bad.pack")) << C.szWhat;
        EXPECT_EQ(Pack.OpenFile("A+object"), nullptr) << C.szWhat;
        EXPECT_FALSE(Pack.FindFiles(".*", nullptr)) << C.szWhat;
        EXPECT_EQ(Source.m_nClosed, 1) << C.szWhat; // the damaged pack is not kept open
    }

    m_Folder.WriteFile("good.pack", strGood);
    CSSSFileStorage Pack;
    EXPECT_TRUE(Pack.Open(&m_Disk, "good.pack"));
}

TEST_F(PackStorage, AnEmptyIndexOrAMissingPack)
{
    // This pack is an index length of 2 followed by an entry count of 0. An empty pack is not a
    // damaged one, so it opens, and only the search answers false.
    m_Folder.WriteFile("none.pack", BuildPack({}));
    CSSSFileStorage Pack;
    EXPECT_TRUE(Pack.Open(&m_Disk, "none.pack"));
    EXPECT_FALSE(Pack.FindFiles(".*", nullptr));

    CSSSFileStorage Missing;
    EXPECT_FALSE(Missing.Open(&m_Disk, "missing.pack"));
}

// --- Meta and main storage -------------------------------------------------

class MainStorageFixture : public ::testing::Test {
protected:
    // Two of the names, values.txt and water.xml, also exist as resources, apart from case, while
    // leaf.xml comes from the folder alone. The text read thus tells which source answered.
    void SetUp() override
    {
        m_Folder.WriteFile("values.txt", "from the folder");
        m_Folder.WriteFile("leaf.xml", "leaf");
        m_Folder.WriteFile("water.xml", "water from the folder");
        m_Disk.SetRoot(m_Folder.Path().c_str());
    }

    CTestFolder m_Folder;
    CDiskStorage m_Disk;
};

TEST_F(MainStorageFixture, ResourcesComeFirstThenMountedFolders)
{
    CMainStorage Main;
    Main.AddStorage(&m_Disk, false);

    IStorageFile* pValues = Main.OpenFile("values.txt");
    ASSERT_NE(pValues, nullptr);
    EXPECT_EQ(ReadAll(pValues), kValuesText);
    IStorageFile* pLeaf = Main.OpenFile("leaf.xml");
    ASSERT_NE(pLeaf, nullptr);
    EXPECT_EQ(ReadAll(pLeaf), "leaf");
    EXPECT_EQ(Main.OpenFile("nothing.xml"), nullptr);
    Main.CloseFile(pValues);
    Main.CloseFile(pLeaf);

    std::vector<std::string> Names;
    EXPECT_TRUE(Main.FindFiles(".*\\.xml", &Names));
    ASSERT_EQ(Names.size(), 3u);
    EXPECT_EQ(Names[0], "WATER.XML"); // resources first, a name in both is listed twice
    EXPECT_EQ(std::set<std::string>(Names.begin() + 1, Names.end()), (std::set<std::string> {"leaf.xml", "water.xml"}));
    Main.RemoveStorage(&m_Disk);
}

TEST_F(MainStorageFixture, AStorageAddedAtTheFrontIsAskedFirst)
{
    CMainStorage Main;
    Main.AddStorage(&m_Disk, true);
    IStorageFile* pValues = Main.OpenFile("values.txt");
    ASSERT_NE(pValues, nullptr);
    EXPECT_EQ(ReadAll(pValues), "from the folder");
    Main.CloseFile(pValues);
    Main.RemoveStorage(&m_Disk);
}

TEST_F(MainStorageFixture, FilesGoBackToTheirOwnStorage)
{
    CCountingStorage Counted(m_Disk);
    CMetaStorage Meta;
    Meta.AddStorage(&Counted, false);

    IStorageFile* pLeaf = Meta.OpenFile("leaf.xml");
    ASSERT_NE(pLeaf, nullptr);
    // The pointer is all the meta storage gets back, so it has to remember which storage opened
    // the file.
    Meta.CloseFile(pLeaf);
    EXPECT_EQ(Counted.m_nClosed, 1);

    // A file the meta storage did not hand out is left alone.
    IStorageFile* pForeign = m_Disk.OpenFile("leaf.xml");
    Meta.CloseFile(pForeign);
    EXPECT_EQ(Counted.m_nClosed, 1);
    EXPECT_EQ(ReadAll(pForeign), "leaf");
    m_Disk.CloseFile(pForeign);
}

TEST_F(MainStorageFixture, RemovingAStorageClosesItsOpenFiles)
{
    CCountingStorage Counted(m_Disk);
    CMainStorage Main;
    Main.AddStorage(&Counted, false);

    IStorageFile* pLeaf = Main.OpenFile("leaf.xml");
    IStorageFile* pWater = Main.OpenFile("water.xml");   // from the resources
    IStorageFile* pValues = Main.OpenFile("values.txt"); // from the resources
    ASSERT_TRUE(pLeaf && pWater && pValues);

    Main.RemoveStorage(&Counted);
    EXPECT_EQ(Counted.m_nClosed, 1);
    Main.CloseFile(pLeaf); // already closed: nothing happens
    EXPECT_EQ(Counted.m_nClosed, 1);
    EXPECT_EQ(Main.OpenFile("leaf.xml"), nullptr);

    EXPECT_EQ(ReadAll(pValues), kValuesText); // other owners' files stay open
    Main.CloseFile(pValues);
    Main.CloseFile(pWater);
    Main.RemoveStorage(&Counted); // not listed any more: nothing happens
}

TEST_F(MainStorageFixture, ModificationTimeIsTheFirstKnownOne)
{
    CTestFolder Second;
    // Both folders hold a leaf.xml, but with different times: the fixture has just written the
    // other one, while this one is set back to 2001.
    std::string strPath = Second.WriteFile("leaf.xml", "x");
    struct _utimbuf Times = {1000000000, 1000000000};
    ASSERT_EQ(_utime(strPath.c_str(), &Times), 0);
    CDiskStorage SecondDisk;
    SecondDisk.SetRoot(Second.Path().c_str());

    CMainStorage Main;
    Main.AddStorage(&SecondDisk, false);
    Main.AddStorage(&m_Disk, false);
    EXPECT_EQ(Main.GetModificationTime("leaf.xml"), 1000000000); // resources know no time
    EXPECT_NE(Main.GetModificationTime("water.xml"), 0);         // only in the second folder
    EXPECT_EQ(Main.GetModificationTime("nothing.xml"), 0);
    Main.RemoveStorage(&SecondDisk);
    Main.RemoveStorage(&m_Disk);
}

TEST(MainStorage, IsCreatedOnFirstUseAndCanBeReplaced)
{
    // Drops the main storage that earlier tests may have left, so that creation on first use can
    // be seen. PeekMainStorage only looks, while GetMainStorage creates one when there is none.
    SetMainStorage(nullptr);
    EXPECT_EQ(PeekMainStorage(), nullptr);
    CMainStorage* pMain = GetMainStorage();
    ASSERT_NE(pMain, nullptr);
    EXPECT_EQ(GetMainStorage(), pMain);
    EXPECT_EQ(PeekMainStorage(), pMain);

    IStorageFile* pFile = pMain->OpenFile("VALUES.TXT");
    ASSERT_NE(pFile, nullptr);
    pMain->CloseFile(pFile);

    // Handed over without a delete here and left in place, so later GetMainStorage calls in this
    // process get this object until it is replaced again.
    CMainStorage* pReplacement = new CMainStorage;
    SetMainStorage(pReplacement);
    EXPECT_EQ(GetMainStorage(), pReplacement);
}

} // namespace
