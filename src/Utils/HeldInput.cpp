// The keys and buttons down at a run's start, read from the system and handed from the module to the player.
#include "Utils/HeldInput.h"

#include <windows.h>

#include <cctype>
#include <cstdio>
#include <sstream>

namespace {

// Set by the module for the player it starts; read and removed by the player.
constexpr wchar_t kHandedOnVariable[] = L"VELMORA_HELD_AT_START";

} // namespace

bool CHeldInput::IsKeyDown(unsigned key)
{
    return (GetAsyncKeyState(static_cast<int>(key)) & 0x8000) != 0;
}

CHeldInput CHeldInput::Now()
{
    CHeldInput held;
    // Code 0 and 255 name no key.
    for (unsigned key = 1; key < 255; ++key)
        if (IsKeyDown(key)) held.Add(key);
    return held;
}

void CHeldInput::HandOn() const
{
    const std::string text = Text();
    SetEnvironmentVariableW(kHandedOnVariable, IsEmpty() ? nullptr : std::wstring(text.begin(), text.end()).c_str());
}

CHeldInput CHeldInput::TakeHandedOn()
{
    wchar_t text[1024] = {};
    const DWORD length = GetEnvironmentVariableW(kHandedOnVariable, text, 1024);
    if (length == 0) return CHeldInput();
    SetEnvironmentVariableW(kHandedOnVariable, nullptr);
    if (length >= 1024) return CHeldInput();
    std::string ascii;
    // Key codes are hex digits and blanks: anything else is skipped as no code.
    for (const wchar_t* c = text; *c; ++c) ascii += *c < 0x80 ? static_cast<char>(*c) : '?';
    return FromText(ascii);
}

std::string CHeldInput::Text() const
{
    std::string text;
    for (unsigned key = 0; key < m_Keys.size(); ++key) {
        if (!m_Keys.test(key)) continue;
        char code[4];
        std::snprintf(code, sizeof(code), "%02X", key);
        if (!text.empty()) text += ' ';
        text += code;
    }
    return text;
}

CHeldInput CHeldInput::FromText(const std::string& text)
{
    CHeldInput held;
    std::istringstream words(text);
    std::string word;
    while (words >> word) {
        if (word.size() != 2 || !std::isxdigit(static_cast<unsigned char>(word[0]))
                || !std::isxdigit(static_cast<unsigned char>(word[1])))
            continue;
        held.Add(static_cast<unsigned>(std::stoul(word, nullptr, 16)));
    }
    return held;
}

void CHeldInput::Add(unsigned key)
{
    if (key < m_Keys.size()) m_Keys.set(key);
}

bool CHeldInput::AnyDown(const KeyReader& isDown) const
{
    for (unsigned key = 0; key < m_Keys.size(); ++key)
        if (m_Keys.test(key) && isDown(key)) return true;
    return false;
}
