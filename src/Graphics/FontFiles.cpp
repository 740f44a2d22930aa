#include "Graphics/FontFiles.h"

#include "Graphics/PackedFont.h"
#include "Utils/AnsiText.h"
#include "Utils/ProgramFolder.h"

#include <windows.h>

#include <map>
#include <set>
#include <string>

namespace {

FontFileReader g_Reader = nullptr;

// Held weakly: a font lives as long as its users, and its page never outlives the device that the last one gives up.
std::map<std::wstring, std::weak_ptr<PackedFont>>& Fonts()
{
    static std::map<std::wstring, std::weak_ptr<PackedFont>> fonts;
    return fonts;
}

// Files refused once (damaged, too large), by the same key: a refusal does not mend by itself.
std::set<std::wstring>& RefusedFonts()
{
    static std::set<std::wstring> refused;
    return refused;
}

FontFileRead ReadFontFile(PackedFont& font, const char* name)
{
    if (font.LoadFromFile(name)) return FontFileRead::Read;
    // LoadFromFile says nothing of a file that is not there, and a line for any other failure.
    return GetFileAttributesW(ProgramFolderPathW(name).c_str()) == INVALID_FILE_ATTRIBUTES ? FontFileRead::Missing
                                                                                           : FontFileRead::Refused;
}

} // namespace

std::shared_ptr<PackedFont> SharedFontFile(const char* name)
{
    if (!name || !*name) return nullptr;
    std::wstring key = ProgramFolderPathW(name);
    if (key.empty()) key = WideFromAnsi(name);
    CharUpperBuffW(&key[0], DWORD(key.size()));

    if (RefusedFonts().count(key)) return nullptr;
    std::weak_ptr<PackedFont>& slot = Fonts()[key];
    std::shared_ptr<PackedFont> font = slot.lock();
    if (font && font->GetTexture()) return font;

    const FontFileReader read = g_Reader ? g_Reader : &ReadFontFile;
    font = std::make_shared<PackedFont>();
    const FontFileRead result = read(*font, name);
    // Glyphs without a page still lay text out (the overlay's counts and widths).
    if (result != FontFileRead::Read && !font->HasGlyphs()) {
        if (result == FontFileRead::Refused) RefusedFonts().insert(key);
        Fonts().erase(key);
        return nullptr;
    }
    slot = font;
    return font;
}

void SetFontFileReader(FontFileReader reader)
{
    g_Reader = reader;
    RefusedFonts().clear();
}
