// Decoding the loading's sounds on a worker thread.
#include "Sound/SoundDecodeAhead.h"

#include "Sound/DecodedSoundRead.h"
#include "Sound/SoundObject.h"

#include <new>

namespace {
// Blocks of the size the sounds' own filling reads, so a stop request is seen soon.
constexpr unsigned kDecodeBlock = 100000;

// Null when no worker exists. Start sets it and DiscardAll deletes it; a finished worker stays
// until then, holding its results.
CSoundDecodeAhead* g_pWorker = nullptr;

// The whole sound as PCM bytes, or null when any step fails; the source reader logs what failed.
std::unique_ptr<CSoundRead> DecodeWhole(const CSoundDecodeAhead::Request& request, CSoundDecodeAhead& worker)
{
    std::unique_ptr<CSoundRead> reader(SoundObject::MakeReader(request.readerType));
    if (!reader || FAILED(reader->Open(0, request.name.c_str()))) return nullptr;
    const DWORD announced = reader->GetSize();
    std::vector<BYTE> bytes;
    try {
        bytes.resize(announced);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    DWORD filled = 0;
    // An announced 250000 bytes are read as 100000, 100000 and 50000.
    while (filled < announced) {
        if (worker.IsStopRequested()) return nullptr;
        const DWORD left = announced - filled;
        unsigned read = 0;
        if (FAILED(reader->Read(left < kDecodeBlock ? left : kDecodeBlock, bytes.data() + filled, &read)))
            return nullptr;
        // A stream that ends early is kept: the vector shrinks to the bytes filled, while the
        // announced size is still passed on.
        if (read == 0) break;
        filled += read;
    }
    const WAVEFORMATEX format = reader->GetFormat();
    reader->Close();
    bytes.resize(filled);
    return std::make_unique<CDecodedSoundRead>(format, announced, std::move(bytes));
}
} // namespace

// m_Requests is declared before m_Decoded, so its size is already that of the moved-in list when
// the slots are made.
CSoundDecodeAhead::CSoundDecodeAhead(std::vector<Request> requests)
    : m_Requests(std::move(requests)), m_Decoded(m_Requests.size())
{ }

void CSoundDecodeAhead::Start(std::vector<Request> requests)
{
    DiscardAll();
    g_pWorker = new CSoundDecodeAhead(std::move(requests));
    // Without a thread nothing is decoded; g_pWorker goes back to null and Take then returns null.
    if (!g_pWorker->GetHandle()) {
        delete g_pWorker;
        g_pWorker = nullptr;
        return;
    }
    g_pWorker->Resume();
}

// The worker alone writes m_Decoded while it runs, so the slots need no lock. A failed sound
// leaves its slot null and the next one is still tried.
DWORD CSoundDecodeAhead::Run()
{
    for (size_t i = 0; i < m_Requests.size() && !IsStopRequested(); ++i) m_Decoded[i] = DecodeWhole(m_Requests[i], *this);
    return 0;
}

std::unique_ptr<CSoundRead> CSoundDecodeAhead::Take(const char* name, int readerType)
{
    if (!g_pWorker || !name) return nullptr;
    // Waits for the whole list, not just this sound, because the slots may be read only once the
    // thread has ended.
    WaitForSingleObject(g_pWorker->GetHandle(), INFINITE);
    for (size_t i = 0; i < g_pWorker->m_Requests.size(); ++i) {
        const Request& request = g_pWorker->m_Requests[i];
        // Moving the reader out empties its slot, so a sound requested twice can be taken twice,
        // each time from its own slot.
        if (request.readerType == readerType && request.name == name && g_pWorker->m_Decoded[i])
            return std::move(g_pWorker->m_Decoded[i]);
    }
    return nullptr;
}

void CSoundDecodeAhead::DiscardAll()
{
    if (!g_pWorker) return;
    // The thread must end before the delete, since it uses the worker's own vectors.
    g_pWorker->Terminate();
    delete g_pWorker;
    g_pWorker = nullptr;
}
