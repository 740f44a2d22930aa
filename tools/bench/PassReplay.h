#pragma once

// Draws a recorded pass (PassRecording.h) again on a device of one's own: its buffers, textures, shaders and
// declarations made once with the recorded contents, then on each Draw the recorded calls in their order, the
// state they change put back afterwards (to what it was when the replay was made), as the player's state cache
// puts back what its pass changed. The targets are the caller's: a recording holds none.
#include <windows.h>

#include <d3d9.h>

#include "PassRecording.h"

#include <string>
#include <vector>

class PassReplay {
public:
    PassReplay() = default;
    ~PassReplay() { Release(); }
    PassReplay(const PassReplay&) = delete;
    PassReplay& operator=(const PassReplay&) = delete;

    // False, with the reason, for a recording whose calls do not hold together (a resource out of range or of
    // another kind, data shorter than its call draws) or whose resources the device refuses; nothing is kept then.
    bool Create(IDirect3DDevice9* device, const PassRecording& recording, std::string& error);
    // Inside the caller's scene.
    void Draw() const;
    void Release();
    bool IsCreated() const { return m_pDevice != nullptr; }
    size_t DrawCount() const { return m_draws; }

private:
    bool MakeResource(const RecordedItem& item, std::string& error);
    void Issue(const RecordedItem& call) const;

    IDirect3DDevice9* m_pDevice = nullptr;
    std::vector<RecordedItem> m_calls;
    std::vector<IUnknown*> m_objects; // by the recording's place; null for a kind the replay leaves out
    IDirect3DStateBlock9* m_pRestore = nullptr;
    size_t m_draws = 0;
};
