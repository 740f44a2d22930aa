// Short texts shown over the scene for a few seconds (the hotkey help among
// them): one process-wide queue whose messages fade in and out and are drawn
// with a dark shadow into the shell's text batch once per frame.
#pragma once

#include "Utils/Timer.h"

#include <string>
#include <vector>

class CachedText;

class CMessageQueue {
public:
    struct Entry {
        std::string strText;
        float fStart;    // queue-clock time from which the message shows
        float fDuration; // seconds it stays, counted from fStart
        float fX, fY;    // position of the shadow text
        float Colour[4]; // r, g, b, a
        float fScale;
        int nAlpha; // opacity (0 to 255) it was last drawn with
    };

    // The process-wide queue, made on first use over the global timer.
    static CMessageQueue* Instance();

    explicit CMessageQueue(CTimer* pParentClock);
    CMessageQueue(const CMessageQueue&) = delete;
    CMessageQueue& operator=(const CMessageQueue&) = delete;

    void AddMessage(const std::string& text, float x, float y, const float (&colour)[4], float scale, float delay,
            float duration);
    // Drops the messages whose time is over and adds the visible ones to the batch.
    void Draw(CachedText& text);
    // The queue clock's current time.
    double Now() { return Timer.GetTime(); }

    float fFadeIn = 0.25f;
    float fFadeOut = 0.25f;
    float fShadowOffsetX = 0.8f;
    float fShadowOffsetY = 0.9f;
    CLocalTimer Timer;
    std::vector<Entry> Messages;

private:
    float Age(const Entry& entry);
};
