#include "Graphics/FontFiles.h"

#include "Graphics/PackedFont.h"
#include "Graphics/ResourceManager.h"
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

// Files refused once (damaged, too large, a page the device would not take), by the same key: a refusal does not mend
// by itself. What is kept is what its users are given: the glyphs of a file whose page alone was refused (they hold
// no device object, and still lay text out), null for the others.
std::map<std::wstring, std::shared_ptr<PackedFont>>& RefusedFonts()
{
    static std::map<std::wstring, std::shared_ptr<PackedFont>> refused;
    return refused;
}

bool HasDevice()
{
    const CResourceManager* manager = CResourceManager::Existing();
    return manager && manager->GetDevice();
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

    const auto refused = RefusedFonts().find(key);
    if (refused != RefusedFonts().end()) return refused->second;
    std::weak_ptr<PackedFont>& slot = Fonts()[key];
    std::shared_ptr<PackedFont> font = slot.lock();
    if (font && font->GetTexture()) return font;

    const FontFileReader read = g_Reader ? g_Reader : &ReadFontFile;
    font = std::make_shared<PackedFont>();
    const FontFileRead result = read(*font, name);
    // Glyphs without a page still lay text out (the overlay's counts and widths). A page refused while a device was
    // there is refused for good; without a device it is made on a later read.
    if (result == FontFileRead::Refused && (!font->HasGlyphs() || HasDevice())) {
        if (!font->HasGlyphs()) font.reset();
        RefusedFonts()[key] = font;
        Fonts().erase(key);
        return font;
    }
    if (result != FontFileRead::Read && !font->HasGlyphs()) {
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
