#include "Graphics/FontFiles.h"

#include "Graphics/PackedFont.h"
#include "Graphics/ResourceManager.h"
#include "Utils/ProgramFolder.h"
#include "Utils/StartDeadline.h"
#include "Utils/WideText.h"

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

FontFileRead ReadFontFile(PackedFont& font, const char* name, std::vector<unsigned char>& page)
{
    if (font.ReadFile(name, page)) return FontFileRead::Read;
    // ReadFile says nothing of a file that is not there, and a line for any other failure.
    return GetFileAttributesW(ProgramFolderPathW(name).c_str()) == INVALID_FILE_ATTRIBUTES ? FontFileRead::Missing
                                                                                           : FontFileRead::Refused;
}

} // namespace

std::shared_ptr<PackedFont> SharedFontFile(const char* name)
{
    if (!name || !*name) return nullptr;
    std::wstring key = ProgramFolderPathW(name);
    if (key.empty()) key = WideFromUtf8(name);
    CharUpperBuffW(&key[0], DWORD(key.size()));

    const auto refused = RefusedFonts().find(key);
    if (refused != RefusedFonts().end()) return refused->second;
    const auto held = Fonts().find(key);
    std::shared_ptr<PackedFont> font = held != Fonts().end() ? held->second.lock() : nullptr;
    if (font && font->GetTexture()) return font;

    // The job owns its font and the name: an abandoned read runs on after the start has gone without it.
    struct Made {
        std::shared_ptr<PackedFont> font;
        std::vector<unsigned char> page;
        FontFileRead result = FontFileRead::Missing;
    };
    const FontFileReader read = g_Reader ? g_Reader : &ReadFontFile;
    CStartDeadline& deadline = CStartDeadline::Instance();
    const bool overBefore = deadline.HasPassed();
    Made made;
    const bool ended = deadline.Run<Made>(name, [read, file = std::string(name)] {
        Made result;
        result.font = std::make_shared<PackedFont>();
        result.result = read(*result.font, file.c_str(), result.page);
        return result;
    }, made);
    if (!ended) {
        // Given up while it was read: outside a start nothing would stop a second wait for it. One given up unread (a
        // start already over, a run ending) may still be read by a later start.
        if (!overBefore && !deadline.IsAbandoned()) RefusedFonts()[key] = nullptr;
        Fonts().erase(key);
        return nullptr;
    }
    font = std::move(made.font);
    FontFileRead result = made.result;
    if (result == FontFileRead::Read && !font->MakePage(made.page, name)) result = FontFileRead::Refused;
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
    // By its key again: the loading screen drawn while the worker read may have asked for fonts too.
    Fonts()[key] = font;
    return font;
}

void SetFontFileReader(FontFileReader reader)
{
    g_Reader = reader;
    RefusedFonts().clear();
}
