// CSoundDecodeAhead: the sounds a loading is about to create, decoded whole on a
// worker thread while the loading does other work (the scene's meshes), so that
// their decoding overlaps it. SoundObject::Create takes a decoded sound of the
// same name and kind instead of decoding it; its loading steps are still counted
// on the main thread, block by block, when the bytes go into the sound's buffer.
// Start, Take and DiscardAll are called from the main thread.
#pragma once

#include "Sound/Thread.h"

#include <memory>
#include <string>
#include <vector>

class CSoundRead;

class CSoundDecodeAhead final : public CThreadImpl<CSoundDecodeAhead> {
public:
    struct Request {
        std::string name;
        int readerType;
    };

    // Starts decoding the sounds, in order, on one worker thread (what an earlier start left is dropped).
    static void Start(std::vector<Request> requests);
    // The decoded sound as a reader over its bytes, after waiting for the worker; null when it was not asked for
    // or its decoding failed, and the caller then decodes it the usual way.
    static std::unique_ptr<CSoundRead> Take(const char* name, int readerType);
    // Stops the worker and drops what nobody took.
    static void DiscardAll();

    DWORD Run();

private:
    explicit CSoundDecodeAhead(std::vector<Request> requests);
    ~CSoundDecodeAhead() = default;

    std::vector<Request> m_Requests;
    // One per request, filled by the worker; null where decoding failed or was stopped.
    std::vector<std::unique_ptr<CSoundRead>> m_Decoded;
};
