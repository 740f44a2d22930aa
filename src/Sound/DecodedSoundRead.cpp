// A sound decoded ahead, served from memory.
#include "Sound/DecodedSoundRead.h"

#include <algorithm>
#include <cstring>

CDecodedSoundRead::CDecodedSoundRead(const WAVEFORMATEX& format, DWORD announcedSize, std::vector<BYTE> bytes)
    : m_Format(format), m_nAnnouncedSize(announcedSize), m_Bytes(std::move(bytes))
{ }

HRESULT CDecodedSoundRead::Open(unsigned, const char*)
{
    m_nPosition = 0;
    return S_OK;
}

HRESULT CDecodedSoundRead::Reset()
{
    m_nPosition = 0;
    return S_OK;
}

HRESULT CDecodedSoundRead::Read(unsigned nSize, BYTE* pBuffer, unsigned* pnRead)
{
    // A null buffer is accepted only when no bytes are asked for.
    if (!pnRead || (!pBuffer && nSize)) return E_POINTER;
    // The position never passes the size, so the subtraction cannot wrap. At 90 of 100 bytes a
    // request for 20 delivers 10; at the end the read still succeeds, with a count of 0.
    const size_t count = std::min<size_t>(nSize, m_Bytes.size() - m_nPosition);
    if (count) std::memcpy(pBuffer, m_Bytes.data() + m_nPosition, count);
    m_nPosition += count;
    *pnRead = static_cast<unsigned>(count);
    return S_OK;
}

HRESULT CDecodedSoundRead::Close()
{
    // The bytes and the position are kept.
    return S_OK;
}

uint64_t CDecodedSoundRead::GetRemainingSamples()
{
    // Counted from the bytes held, not the announced size: 400 bytes left in blocks of 4 give 100.
    // A block size of 0 gives 0 instead of dividing.
    return m_Format.nBlockAlign ? (m_Bytes.size() - m_nPosition) / m_Format.nBlockAlign : 0;
}
