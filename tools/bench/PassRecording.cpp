// The recorded pass's file: written by the counting layer, read by the programs that replay it.
#include "PassRecording.h"

#include <windows.h>

#include <d3d9.h>

#include <cstring>

namespace {

// Writes a recording of resources and calls to one binary file and reads it back. The writer
// builds the whole file in memory through Put and PutItems; the reader loads it whole and takes it
// apart in the same order with Reader and TakeItems, so a change to the layout has to be made on
// both sides. Announced counts and sizes are checked before anything is allocated for them.
// RecordedVertexCount stands apart and touches no file.
const char kMagic[8] = {'V', 'L', 'M', 'P', 'A', 'S', 'S', '1'};
// A resource or the vertices of one draw: far above what a pass of ours holds, far below what would exhaust memory.
const uint32_t kMostBytesAnItem = 256u << 20;
// TakeItems allocates all its items before it reads the first, so the count is held to 1048576
// beforehand.
const uint32_t kMostItems = 1u << 20;

void Put(std::string& out, uint32_t value)
{
    // Copies the value's bytes in memory order, which on Windows is the file's little-endian
    // order.
    out.append(reinterpret_cast<const char*>(&value), sizeof(value));
}

void PutItems(std::string& out, const std::vector<RecordedItem>& items)
{
    for (const RecordedItem& item : items) {
        Put(out, item.kind);
        for (uint32_t arg : item.args) Put(out, arg);
        Put(out, uint32_t(item.bytes.size()));
        out.append(reinterpret_cast<const char*>(item.bytes.data()), item.bytes.size());
    }
}

class Reader {
public:
    explicit Reader(const std::string& data) : m_data(data) { }
    bool Take(void* out, size_t size)
    {
        // m_at never passes the end of the data, so the subtraction cannot wrap. A refused Take
        // moves nothing.
        if (m_data.size() - m_at < size) return false;
        std::memcpy(out, m_data.data() + m_at, size);
        m_at += size;
        return true;
    }
    bool Take(uint32_t& value) { return Take(&value, sizeof(value)); }
    size_t Left() const { return m_data.size() - m_at; }

private:
    // Held by reference: the string must outlive the Reader.
    const std::string& m_data;
    size_t m_at = 0;
};

bool TakeItems(Reader& reader, uint32_t count, std::vector<RecordedItem>& items, std::string& error, const char* what)
{
    items.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        RecordedItem& item = items[i];
        uint32_t size = 0;
        if (!reader.Take(item.kind) || !reader.Take(item.args, sizeof(item.args)) || !reader.Take(size)) {
            error = std::string("the file ends inside ") + what + " " + std::to_string(i);
            return false;
        }
        if (size > kMostBytesAnItem || size > reader.Left()) {
            error = std::string(what) + " " + std::to_string(i) + " announces " + std::to_string(size)
                    + " bytes, the file holds " + std::to_string(reader.Left()) + " more";
            return false;
        }
        item.bytes.resize(size);
        // The size was checked against Left above, so this Take cannot come short.
        reader.Take(item.bytes.data(), size);
    }
    return true;
}

} // namespace

bool WritePassRecording(const PassRecording& recording, const std::wstring& path)
{
    // kMagic has no terminating zero, so its length is given.
    std::string out(kMagic, sizeof(kMagic));
    Put(out, uint32_t(recording.resources.size()));
    Put(out, uint32_t(recording.calls.size()));
    PutItems(out, recording.resources);
    PutItems(out, recording.calls);
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    // A write cut short counts as a failure too.
    const bool wrote = WriteFile(file, out.data(), DWORD(out.size()), &written, nullptr) && written == out.size();
    CloseHandle(file);
    return wrote;
}

bool ReadPassRecording(const std::wstring& path, PassRecording& recording, std::string& error)
{
    recording = PassRecording();
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error = "cannot be opened";
        return false;
    }
    LARGE_INTEGER size = {};
    std::string data;
    // Below 2 GB the size fits the DWORD that ReadFile takes.
    bool read = GetFileSizeEx(file, &size) && size.QuadPart < (1LL << 31);
    if (read) {
        data.resize(size_t(size.QuadPart));
        DWORD got = 0;
        // An empty file passes here without a read and is refused at the magic below.
        read = data.empty() || (ReadFile(file, &data[0], DWORD(data.size()), &got, nullptr) && got == data.size());
    }
    CloseHandle(file);
    if (!read) {
        error = "cannot be read (or is 2 GB or more)";
        return false;
    }
    Reader reader(data);
    char magic[sizeof(kMagic)] = {};
    uint32_t resources = 0, calls = 0;
    if (!reader.Take(magic, sizeof(magic)) || std::memcmp(magic, kMagic, sizeof(kMagic)) != 0) {
        error = "is no recorded pass (its first bytes are not \"VLMPASS1\")";
        return false;
    }
    if (!reader.Take(resources) || !reader.Take(calls) || resources > kMostItems || calls > kMostItems) {
        error = "announces " + std::to_string(resources) + " resources and " + std::to_string(calls) + " calls";
        return false;
    }
    if (!TakeItems(reader, resources, recording.resources, error, "resource")
            || !TakeItems(reader, calls, recording.calls, error, "call")) {
        // Drops the items taken before the failure, so that the caller gets an empty recording.
        recording = PassRecording();
        return false;
    }
    return true;
}

// A list has separate vertices for each primitive, while strips and fans share them: 4 triangles
// take 12 vertices as a list and 6 as a strip. An unknown type gives 0.
uint32_t RecordedVertexCount(uint32_t primitiveType, uint32_t primitives)
{
    switch (primitiveType) {
    case D3DPT_POINTLIST: return primitives;
    case D3DPT_LINELIST: return primitives * 2;
    case D3DPT_LINESTRIP: return primitives + 1;
    case D3DPT_TRIANGLELIST: return primitives * 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN: return primitives + 2;
    default: return 0;
    }
}
