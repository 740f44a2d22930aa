// The surface cache file: a 52-byte header (marker, version, geometry hash,
// grid geometry) and 20-byte node records, written column by column.
#include "Scene/RegularNet.h"

#include "Utils/Log.h"
#include "Utils/Storage/MainStorage.h"
#include "Utils/WideText.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Stores the grid and reads it back in one fixed layout. Save writes the header and then a record
// for each node that exists, and LoadFromMemory checks that header field by field before it calls
// Init and hands each record to AddNode. Load only fetches the bytes of a stored file and passes
// them on. A false result means the data was refused, and the checks run from the cheapest to
// those that need the grid geometry.
constexpr size_t HeaderSize = 52;
constexpr size_t RecordSize = 20;

// Thirteen four-byte fields, 13 * 4 = 52, so there is no padding and the struct can be copied to
// and from the file whole. Reordering or resizing a field changes the format and calls for a new
// version number.
struct SurfaceFileHeader {
    uint32_t nMarker;
    uint32_t nVersion;
    uint32_t hash[3];
    float fExtentX, fExtentY;
    float fCellSizeX, fCellSizeY;
    float fOriginX, fOriginY;
    int32_t nColCells, nRowCells;
};
static_assert(sizeof(SurfaceFileHeader) == HeaderSize, "the surface file header is 52 bytes");

struct SurfaceNodeRecord {
    int32_t nRow, nColumn;
    float x, y, z;
};
static_assert(sizeof(SurfaceNodeRecord) == RecordSize, "surface node records are 20 bytes");

const char* const DifferentGeometry
        = "Warning trying to load surface, while object (to generate surface from) is different from hashed. \n";

} // namespace

bool RegularNet::Load(const char* szFileName, const GeometryHash& expected, int nExpectedColumns, int nExpectedRows)
{
    Storage::CMainStorage* pStorage = Storage::GetMainStorage();
    Storage::IStorageFile* pFile = pStorage->OpenFile(szFileName);
    if (!pFile) return false;
    // The extra byte keeps the buffer non-empty for a file of size zero; it is left out again in
    // the size passed to LoadFromMemory, which then refuses the file as too short.
    std::vector<uint8_t> bytes(size_t(pFile->GetSize()) + 1, 0);
    const bool bRead = pFile->GetSize() == 0 || pFile->Read(bytes.data(), pFile->GetSize());
    pStorage->CloseFile(pFile);
    if (!bRead) {
        LogPrintf(&MainLog, "Error while loading surface, %s could not be read. \n", szFileName);
        return false;
    }
    return LoadFromMemory(bytes.data(), bytes.size() - 1, expected, nExpectedColumns, nExpectedRows);
}

bool RegularNet::LoadFromMemory(
        const void* pData, size_t nSize, const GeometryHash& expected, int nExpectedColumns, int nExpectedRows)
{
    // A file too short to hold its header is as bad as a wrong marker.
    SurfaceFileHeader header;
    if (nSize < HeaderSize) {
        LogPrintf(&MainLog, "Error while loading surface, bad surface format. \n");
        return false;
    }
    // Copied rather than cast, because the caller's buffer need not be aligned for the struct.
    std::memcpy(&header, pData, HeaderSize);
    if (header.nMarker != 0) {
        LogPrintf(&MainLog, "Error while loading surface, bad surface format. \n");
        return false;
    }
    if (header.nVersion != 1) {
        LogPrintf(&MainLog, "Error while loading surface, bad surface file header version. \n");
        return false;
    }
    if (GeometryHash(header.hash[0], header.hash[1], header.hash[2]) != expected) {
        LogPrintf(&MainLog, "%s", DifferentGeometry);
        return false;
    }
    m_fExtentX = header.fExtentX;
    m_fExtentY = header.fExtentY;
    m_fCellSizeX = header.fCellSizeX;
    m_fCellSizeY = header.fCellSizeY;
    m_fOriginX = header.fOriginX;
    m_fOriginY = header.fOriginY;
    m_nColCells = header.nColCells;
    m_nRowCells = header.nRowCells;
    // An expected count of zero means the caller doesn't care. Both numbers count cells, not
    // nodes, so a grid of 5 node columns is expected as 4.
    if ((nExpectedColumns != 0 && nExpectedColumns != m_nColCells)
            || (nExpectedRows != 0 && nExpectedRows != m_nRowCells)) {
        LogPrintf(&MainLog, "%s", DifferentGeometry);
        return false;
    }
    // Counts near the int range can't be grids: Init refuses what is too large.
    if (m_nColCells < 0 || m_nRowCells < 0 || m_nColCells >= INT32_MAX || m_nRowCells >= INT32_MAX) {
        LogPrintf(&MainLog, "Error while loading surface, bad surface format. \n");
        return false;
    }

    // A file cut inside a record has lost nodes of its grid: build the grid afresh instead.
    if ((nSize - HeaderSize) % RecordSize != 0) {
        LogPrintf(&MainLog, "Error while loading surface, the file ends inside a node record. \n");
        return false;
    }

    // Init comes before the records because AddNode places nodes into the grid. A grid has one
    // more node than cells in each direction, hence the + 1.
    Init(m_fOriginX, m_fOriginY, m_fExtentX, m_fExtentY, m_nColCells + 1, m_nRowCells + 1);
    const uint8_t* pRecords = static_cast<const uint8_t*>(pData) + HeaderSize;
    const size_t nRecords = (nSize - HeaderSize) / RecordSize;
    for (size_t i = 0; i < nRecords; ++i) {
        SurfaceNodeRecord record;
        std::memcpy(&record, pRecords + i * RecordSize, RecordSize);
        // Only the height and the grid indices are passed on; the x and y of the record are not
        // used here.
        AddNode(record.z, record.nRow, record.nColumn);
    }
    return true;
}

bool RegularNet::Save(const char* szPath, const GeometryHash& hash) const
{
    FILE* pFile = _wfopen(WideFromUtf8(szPath ? szPath : "").c_str(), L"wb");
    if (!pFile) return false;
    // The marker 0 and version 1 are the values LoadFromMemory insists on, so the two methods must
    // change together.
    const SurfaceFileHeader header = {0, 1, {hash.words[0], hash.words[1], hash.words[2]}, m_fExtentX, m_fExtentY,
            m_fCellSizeX, m_fCellSizeY, m_fOriginX, m_fOriginY, m_nColCells, m_nRowCells};
    bool bWritten = std::fwrite(&header, HeaderSize, 1, pFile) == 1;
    // The first row stands for all rows in its length; a net without rows writes just the header.
    const int nColumns = m_Rows.empty() ? 0 : int(m_Rows[0]->size());
    for (int c = 0; c < nColumns && bWritten; ++c) {
        for (int r = 0; r < int(m_Rows.size()) && bWritten; ++r) {
            const NetNode* pNode = GetNode(r, c);
            if (!pNode) continue;
            const D3DXVECTOR3& p = pNode->GetPosition();
            const SurfaceNodeRecord record = {r, c, p.x, p.y, p.z};
            bWritten = std::fwrite(&record, RecordSize, 1, pFile) == 1;
        }
    }
    // Buffered data may reach the disk only in fclose, so its result counts as much as that of
    // each write. The file is closed even after a failed write.
    return std::fclose(pFile) == 0 && bWritten;
}
