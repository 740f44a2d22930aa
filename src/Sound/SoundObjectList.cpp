// The process-wide list of living sounds and the operations that walk it.
#include "Sound/SoundObject.h"

#include <algorithm>

namespace {
// Keeps a pointer to each living sound and applies one operation to all of them in turn. The
// constructor adds a sound and the destructor takes it out through SoundObjectLeaveList, so the
// list owns nothing. It is a local static, made on first use, so a sound constructed during static
// initialisation finds it ready.
std::vector<SoundObject*>& SoundList()
{
    static std::vector<SoundObject*> list;
    return list;
}
// Not owned; while it is null FillBuffer reports no progress.
SoundObject::CLoadingProgressHandler* g_pLoadingHandler = nullptr;
float g_fPositionScale = 1.0f;
} // namespace

SoundObject::SoundObject()
{
    m_Params.dwSize = sizeof(m_Params);
    SoundList().push_back(this);
}

// Keeps the order of the remaining sounds, and does nothing if the sound isn't listed.
void SoundObjectLeaveList(SoundObject* pSound)
{
    std::vector<SoundObject*>& list = SoundList();
    list.erase(std::remove(list.begin(), list.end(), pSound), list.end());
}

const std::vector<SoundObject*>& SoundObject::GetSoundList()
{
    return SoundList();
}

void SoundObject::UpdateAll()
{
    // Walks a copy, so a list changed during an Update does not upset the loop; a sound added
    // meanwhile waits for the next call.
    for (SoundObject* sound : std::vector<SoundObject*>(SoundList())) sound->Update();
}

void SoundObject::UpdateAllPositions()
{
    for (SoundObject* sound : SoundList()) sound->UpdatePosition();
}

void SoundObject::SetPositionScale(float scale)
{
    g_fPositionScale = scale;
    UpdateAllPositions();
}

float SoundObject::GetPositionScale()
{
    return g_fPositionScale;
}

size_t SoundObject::ToggleMuteAll()
{
    // Each sound flips its own state, so one muted alone becomes audible when the others fall
    // silent.
    for (SoundObject* sound : SoundList()) sound->ToggleMute();
    return SoundList().size();
}

void SoundObject::PauseAll()
{
    for (SoundObject* sound : SoundList()) sound->Pause();
}

void SoundObject::ResumeAll()
{
    for (SoundObject* sound : SoundList()) sound->Resume();
}

void SoundObject::ReleaseAllBuffers()
{
    for (SoundObject* sound : SoundList()) sound->ReleaseBuffer();
}

void SoundObject::RecreateAllBuffers()
{
    // One sound's failure does not stop the rest; its result is dropped here.
    for (SoundObject* sound : SoundList()) sound->RecreateBuffer();
}

SoundObject* SoundObject::FindByObject(Object* pObject)
{
    // The first match in construction order wins. Null matches the first sound attached to
    // nothing.
    for (SoundObject* sound : SoundList())
        if (sound->m_pAttachedObject == pObject) return sound;
    return nullptr;
}

void SoundObject::SetLoadingProgressHandler(CLoadingProgressHandler* pHandler)
{
    g_pLoadingHandler = pHandler;
}

SoundObject::CLoadingProgressHandler* SoundObject::GetLoadingProgressHandler()
{
    return g_pLoadingHandler;
}
