#include "Graphics/FontFiles.h"

#include "Graphics/PackedFont.h"
#include "Utils/AnsiText.h"
#include "Utils/ProgramFolder.h"

#include <windows.h>

#include <map>
#include <string>

namespace {

FontFileReader g_Reader = nullptr;

// Held weakly: a font lives as long as its users, and its page never outlives the device that the last one gives up.
std::map<std::wstring, std::weak_ptr<PackedFont>>& Fonts()
{
    static std::map<std::wstring, std::weak_ptr<PackedFont>> fonts;
    return fonts;
}

} // namespace

std::shared_ptr<PackedFont> SharedFontFile(const char* name)
{
    if (!name || !*name) return nullptr;
    std::wstring key = ProgramFolderPathW(name);
    if (key.empty()) key = WideFromAnsi(name);
    CharUpperBuffW(&key[0], DWORD(key.size()));

    std::weak_ptr<PackedFont>& slot = Fonts()[key];
    std::shared_ptr<PackedFont> font = slot.lock();
    if (font && font->GetTexture()) return font;

    const FontFileReader read = g_Reader ? g_Reader : [](PackedFont& f, const char* n) { return f.LoadFromFile(n); };
    font = std::make_shared<PackedFont>();
    // Glyphs without a page still lay text out (the overlay's counts and widths).
    if (!read(*font, name) && !font->HasGlyphs()) {
        Fonts().erase(key);
        return nullptr;
    }
    slot = font;
    return font;
}

void SetFontFileReader(FontFileReader reader)
{
    g_Reader = reader;
}
