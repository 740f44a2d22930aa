/*
 * Stands in for the real desktop with string values under HKEY_CURRENT_USER, numbers being kept as
 * decimal text. The current desktop has one key and the saved record a subkey of it, so the record
 * can be deleted alone or together with the rest. No state is held in the object: the getters read
 * the registry anew, which lets a test and its child process see each other's changes.
 */
#include "RegistryDesktop.h"

#include "CrashChild.h"
#include "FakeDesktop.h"
#include "Utils/SystemUtils.h"

#include <cstdlib>

namespace {

std::string DesktopKey()
{
    return std::string("Software\\Quorlin\\") + kCrashChildAppName + "\\Desktop";
}

std::string SavedKey()
{
    return DesktopKey() + "\\Saved";
}

std::string ReadText(const std::string& key, const char* name)
{
    std::string text;
    // The result is dropped, so callers do not learn of a failed read; ReadSavedDesktop, which has
    // to know, calls the registry function itself.
    ReadRegistryString(HKEY_CURRENT_USER, key.c_str(), name, text, false);
    return text;
}

void WriteText(const std::string& key, const char* name, const std::string& text)
{
    WriteRegistryString(HKEY_CURRENT_USER, key.c_str(), name, text, false);
}

DWORD ReadNumber(const std::string& key, const char* name)
{
    // strtoul gives 0 for text without digits, so an empty value counts as 0.
    return static_cast<DWORD>(std::strtoul(ReadText(key, name).c_str(), nullptr, 10));
}

} // namespace

void CRegistryDesktop::Write(const State& state)
{
    WriteText(DesktopKey(), "Picture", state.Picture);
    WriteText(DesktopKey(), "Style", state.Style);
    WriteText(DesktopKey(), "Colour", std::to_string(state.Colour));
    WriteText(DesktopKey(), "Composition", std::to_string(state.Composition));
}

CRegistryDesktop::State CRegistryDesktop::Read()
{
    // The defaults of State do not survive, as all four fields are assigned: with an empty value
    // Composition becomes 0, not TRUE.
    State state;
    state.Picture = ReadText(DesktopKey(), "Picture");
    state.Style = ReadText(DesktopKey(), "Style");
    state.Colour = ReadNumber(DesktopKey(), "Colour");
    state.Composition = static_cast<BOOL>(ReadNumber(DesktopKey(), "Composition"));
    return state;
}

bool CRegistryDesktop::HasSavedRecord()
{
    SavedDesktopRecord record;
    // A temporary object will do, since the record lives in the registry alone.
    return CRegistryDesktop().ReadSavedDesktop(record);
}

void CRegistryDesktop::Clear()
{
    // Deletes the subkeys too, so the saved record goes with the desktop.
    RegDeleteTreeA(HKEY_CURRENT_USER, DesktopKey().c_str());
}

BOOL CRegistryDesktop::QueryComposition()
{
    return Read().Composition;
}

void CRegistryDesktop::EnableComposition(bool enable)
{
    WriteText(DesktopKey(), "Composition", enable ? "1" : "0");
}

std::string CRegistryDesktop::GetDesktopPicture()
{
    return Read().Picture;
}

void CRegistryDesktop::SetDesktopPicture(const std::string& path)
{
    WriteText(DesktopKey(), "Picture", path);
}

COLORREF CRegistryDesktop::GetBackgroundColor()
{
    return Read().Colour;
}

bool CRegistryDesktop::SetBackgroundColor(COLORREF colour)
{
    WriteText(DesktopKey(), "Colour", std::to_string(colour));
    return true;
}

bool CRegistryDesktop::ReadWallpaperStyle(std::string& style)
{
    // Success is reported even for an empty style.
    style = Read().Style;
    return true;
}

void CRegistryDesktop::WriteWallpaperStyle(const std::string& style)
{
    WriteText(DesktopKey(), "Style", style);
}

bool CRegistryDesktop::ReadSavedDesktop(SavedDesktopRecord& record)
{
    // The picture value decides whether a record exists; WriteSavedDesktop writes it last for that
    // reason.
    if (FAILED(ReadRegistryString(HKEY_CURRENT_USER, SavedKey().c_str(), "Picture", record.Picture, false)))
        return false;
    record.Style = ReadText(SavedKey(), "Style");
    // Not stored by itself but derived: a record saved with an empty style reads back as one whose
    // style is unknown.
    record.StyleKnown = !record.Style.empty();
    record.Background = ReadNumber(SavedKey(), "Colour");
    return true;
}

void CRegistryDesktop::WriteSavedDesktop(const SavedDesktopRecord& record)
{
    WriteText(SavedKey(), "Style", record.Style);
    WriteText(SavedKey(), "Colour", std::to_string(record.Background));
    // Must stay last. If the process ends before this line and no older record was there,
    // ReadSavedDesktop finds no picture and reports no record instead of half of one.
    WriteText(SavedKey(), "Picture", record.Picture);
}

void CRegistryDesktop::DeleteSavedDesktop()
{
    RegDeleteTreeA(HKEY_CURRENT_USER, SavedKey().c_str());
}

OverlayRenderer* CRegistryDesktop::NewOverlayRenderer()
{
    // The child's frames go nowhere; the record only has to outlive the renderer.
    static CRecordingOverlayRenderer::Record record;
    return new CRecordingOverlayRenderer(record);
}
