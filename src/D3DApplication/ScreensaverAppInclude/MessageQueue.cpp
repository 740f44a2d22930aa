/*
 * Keeps timed messages and draws them with a fade. AddMessage stamps each one with a start on the
 * queue's own clock, which runs under the given parent clock. Draw first erases the expired ones,
 * then adds a shadow and a text for each that is showing, in the order they were added.
 */
#include "D3DApplication/ScreensaverAppInclude/MessageQueue.h"

#include "Graphics/CachedText.h"
#include "Utils/StartupGlobals.h"

namespace {

// Built before the core services' process-wide objects, so deleted after the log.
CStartupSingleton<CMessageQueue> g_MessageQueueSlot __attribute__((init_priority(kStartupOrderCore - 5)));

} // namespace

CMessageQueue* CMessageQueue::Instance()
{
    return g_MessageQueueSlot.GetOrCreate([] { return new CMessageQueue(GetGlobalTimer()); });
}

CMessageQueue::CMessageQueue(CTimer* pParentClock) : Timer(1.0f, 0.0f, pParentClock) { }

void CMessageQueue::AddMessage(
        const std::string& text, float x, float y, const float (&colour)[4], float scale, float delay, float duration)
{
    Entry entry;
    entry.strText = text;
    // A delay puts the start in the future: the age is negative until then, and Draw keeps the
    // entry but skips it.
    entry.fStart = static_cast<float>(Timer.GetTime() + delay);
    entry.fDuration = duration;
    entry.fX = x;
    entry.fY = y;
    for (int i = 0; i < 4; ++i) entry.Colour[i] = colour[i];
    entry.fScale = scale;
    entry.nAlpha = 0;
    Messages.push_back(entry);
}

float CMessageQueue::Age(const Entry& entry)
{
    return static_cast<float>(Timer.GetTime() - static_cast<double>(entry.fStart));
}

void CMessageQueue::Draw(CachedText& text)
{
    // After an erase the index stays put, since the next entry has moved into that place.
    for (size_t i = 0; i < Messages.size();) {
        if (Age(Messages[i]) > Messages[i].fDuration)
            Messages.erase(Messages.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }

    for (Entry& entry : Messages) {
        const float t = Age(entry);
        if (!(t > 0.0f && t < entry.fDuration)) continue; // not started yet
        float a = entry.Colour[3];
        // With a duration of 3 and fades of 0.25, ages 0.125 and 2.875 both give half the colour's
        // alpha. A message shorter than the two fades together can get both factors at once.
        if (t < fFadeIn) a = a * t / fFadeIn;
        if (t > entry.fDuration - fFadeOut) a = a * (entry.fDuration - t) / fFadeOut;
        entry.nAlpha = static_cast<int>(a * 255.0f);

        const float shadowPos[2] = {entry.fX, entry.fY};
        const float shadowColour[4] = {0.0f, 0.0f, 0.0f, a};
        text.AddText(entry.strText, shadowPos, shadowColour, entry.fScale);
        const float textPos[2] = {entry.fX - fShadowOffsetX, entry.fY - fShadowOffsetY};
        const float textColour[4] = {entry.Colour[0], entry.Colour[1], entry.Colour[2], a};
        text.AddText(entry.strText, textPos, textColour, entry.fScale);
    }
}
