/*
 * Opens a pack through another storage, reads its index into a map and serves the entries by key.
 * The pack begins with a 4-byte little-endian index size and the index; each entry's offset leads
 * to a data block with its own 4-byte size. Open checks the index and the bounds of each block
 * before an entry can be opened, and OpenFile relies on that. The pack stays open in between, so
 * the source storage must outlive this one, whose destructor closes the pack through it.
 */
#include "Utils/Storage/SSSFileStorage.h"

#include "Utils/ByteOrder.h"
#include "Utils/Log.h"
#include "Utils/Storage/FilePattern.h"

#include <cstring>

namespace Storage {

// The base is built before m_Data, so Data.get() is read before the move empties Data. The move
// leaves the bytes where they are, so the base's pointer stays good.
CSSSFile::CSSSFile(std::unique_ptr<unsigned char[]> Data, uint32_t nSize)
    : CMemoryFile(Data.get(), nSize), m_Data(std::move(Data))
{ }

CSSSFileStorage::~CSSSFileStorage()
{
    ClosePack();
}

void CSSSFileStorage::ClosePack()
{
    if (m_pPack && m_pSource) m_pSource->CloseFile(m_pPack);
    m_pPack = nullptr;
    m_Entries.clear();
}

// The suffix lets entries of different kinds share a name: "Lamp" of kind "L" becomes
// "Lamp+light", while a kind outside the table leaves "Lamp".
std::string CSSSFileStorage::MakeKey(const std::string& strName, const std::string& strKind)
{
    static const struct {
        const char* szKind;
        const char* szWord;
    } kKinds[] = {
            {"GO", "object"},
            {"C", "camera"},
            {"L", "light"},
            {"M", "material"},
            {"Env", "environment"},
    };
    for (const auto& Kind : kKinds) {
        if (strKind == Kind.szKind) return strName + "+" + Kind.szWord;
    }
    return strName;
}

bool CSSSFileStorage::Open(IStorage* pSource, const char* szPackName)
{
    // The earlier pack is dropped first, so a failed Open leaves no entries from it.
    ClosePack();
    m_pSource = pSource;
    m_pPack = pSource ? pSource->OpenFile(szPackName) : nullptr;
    if (!m_pPack) return false;
    if (!ReadIndex()) {
        LogPrintf(&MainLog, "Error: damaged pack file \"%s\"\n", szPackName);
        ClosePack();
        return false;
    }
    return true;
}

namespace {

// Walks the index bytes; every take fails instead of reading past the end.
class CIndexReader {
public:
    CIndexReader(const unsigned char* pData, uint32_t nSize) : m_pData(pData), m_nSize(nSize) { }

    bool TakeU16(uint32_t& nValue) { return TakeNumber(nValue, 2); }
    bool TakeU32(uint32_t& nValue) { return TakeNumber(nValue, 4); }
    bool TakeText(std::string& strText, uint32_t nLength)
    {
        // m_nPos never passes m_nSize, so the subtraction can't wrap, whereas m_nPos + nLength
        // could with a large length.
        if (m_nSize - m_nPos < nLength) return false;
        strText.assign(reinterpret_cast<const char*>(m_pData + m_nPos), nLength);
        m_nPos += nLength;
        return true;
    }

private:
    bool TakeNumber(uint32_t& nValue, uint32_t nWidth)
    {
        if (m_nSize - m_nPos < nWidth) return false;
        nValue = 0;
        // Lowest byte first: the bytes 34 12 give 0x1234.
        for (uint32_t i = 0; i < nWidth; ++i) nValue |= static_cast<uint32_t>(m_pData[m_nPos + i]) << (8 * i);
        m_nPos += nWidth;
        return true;
    }

    const unsigned char* m_pData;
    uint32_t m_nSize;
    uint32_t m_nPos = 0;
};

} // namespace

bool CSSSFileStorage::ReadIndex()
{
    const uint32_t nPackSize = m_pPack->GetSize();
    unsigned char Length[4];
    if (nPackSize < 4 || !m_pPack->Read(Length, 4)) return false;
    const uint32_t nIndexSize = ReadLittleEndian32(Length);
    // The pack has at least 4 bytes here, so the subtraction can't wrap; the check also bounds the
    // allocation below by the pack's size.
    if (nIndexSize > nPackSize - 4) return false;

    std::unique_ptr<unsigned char[]> Index(new unsigned char[nIndexSize ? nIndexSize : 1]);
    if (nIndexSize && !m_pPack->Read(Index.get(), nIndexSize)) return false;

    CIndexReader Reader(Index.get(), nIndexSize);
    uint32_t nCount = 0;
    // An index of no bytes is a valid, empty pack; ClosePack has already cleared m_Entries.
    if (nIndexSize == 0) return true;
    if (!Reader.TakeU16(nCount)) return false;

    // Collected aside and swapped in at the end, so a damaged entry halfway leaves none of the
    // earlier ones in use.
    std::map<std::string, Entry> Entries;
    for (uint32_t i = 0; i < nCount; ++i) {
        Entry E;
        uint32_t nNameLength = 0, nKindLength = 0;
        if (!Reader.TakeU16(nNameLength) || !Reader.TakeText(E.strName, nNameLength) || !Reader.TakeU16(nKindLength)
                || !Reader.TakeText(E.strKind, nKindLength) || !Reader.TakeU32(E.nOffset) || !Reader.TakeU32(E.nSecond))
            return false;

        // The data block (its size, then the bytes) must lie inside the pack.
        if (E.nOffset > nPackSize || nPackSize - E.nOffset < 4) return false;
        unsigned char Size[4];
        m_pPack->Seek(E.nOffset);
        // In a pack of 100 bytes with an offset of 90, the size takes bytes 90 to 93 and the data
        // may have at most 6 bytes.
        if (!m_pPack->Read(Size, 4) || ReadLittleEndian32(Size) > nPackSize - E.nOffset - 4) return false;

        // When two entries make the same key, the later one replaces the earlier.
        Entries[MakeKey(E.strName, E.strKind)] = E;
    }
    m_Entries.swap(Entries);
    return true;
}

IStorageFile* CSSSFileStorage::OpenFile(const char* szKey)
{
    auto It = m_Entries.find(szKey);
    if (It == m_Entries.end() || !m_pPack) return nullptr;
    unsigned char Size[4];
    // All entries are read through the pack's one cursor, so each open has to place it anew.
    m_pPack->Seek(It->second.nOffset);
    m_pPack->Read(Size, 4);
    const uint32_t nSize = ReadLittleEndian32(Size);
    // The file gets its own copy, so it stays readable when the cursor moves on or the pack is
    // closed.
    std::unique_ptr<unsigned char[]> Data(new unsigned char[nSize ? nSize : 1]);
    if (nSize) m_pPack->Read(Data.get(), nSize);
    return new CSSSFile(std::move(Data), nSize);
}

void CSSSFileStorage::CloseFile(IStorageFile* pFile)
{
    delete pFile;
}

bool CSSSFileStorage::FindFiles(const char* szPattern, std::vector<std::string>* pNames)
{
    CFilePattern Pattern(szPattern);
    bool bFound = false;
    // The map is sorted, so names are appended in key order, kind suffix included.
    for (const auto& KeyEntry : m_Entries) {
        if (!Pattern.Matches(KeyEntry.first)) continue;
        bFound = true;
        if (!pNames) break;
        pNames->push_back(KeyEntry.first);
    }
    return bFound;
}

} // namespace Storage
