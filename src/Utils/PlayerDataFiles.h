// The files the player reads beside itself, in one list: each file's reader opens it by its name's constant below, the
// build copies the shipped ones there and Setup packs them (Velmora 3D/CMakeLists.txt reads VELMORA_PLAYER_DATA_FILES
// from the constants and rows below), the player's folder offers the main storage those it reads through it
// (CPlayerFolderStorage::IsOffered), and the installer tests expect the shipped ones installed.
#pragma once

namespace PlayerDataFiles {

// How the player reads a file: through the main storage, of which the player's folder is one folder while the woodland
// loads (opened by its name), or by its path beside the program (ProgramFolderPath).
enum class Reading { kThroughStorage, kByPath };

struct File {
    const char* name;     // its name beside the player
    const char* resource; // what the build copies there, under "Velmora 3D/Resources", of the same name; nullptr: none
    Reading reading;
};

// Each file's name, which its reader opens it by: one a line, as the build reads them.
inline constexpr char kLeavesGroupsFile[] = "Leaves.txt";
inline constexpr char kUnitsSceneFile[] = "units.SSS";
inline constexpr char kDesktopPictureFile[] = "Background.bmp";
inline constexpr char kEnvironmentMapFile[] = "Environment.dds";
inline constexpr char kOverlayShaderFile[] = "Overlay.psh";

// One row a line, as the build reads them.
constexpr File kFiles[] = {
        {kLeavesGroupsFile, "Leaves.txt", Reading::kThroughStorage},
        {kUnitsSceneFile, "Scene/units.SSS", Reading::kThroughStorage},
        {kDesktopPictureFile, "Player/Background.bmp", Reading::kByPath},
        {kEnvironmentMapFile, nullptr, Reading::kThroughStorage},
        {kOverlayShaderFile, nullptr, Reading::kByPath},
};
// The leaves groups; the units scene with the bat flock's template; the desktop picture of a wallpaper without
// composition (made by tools/wallpaper-art/make_background_bmp.py), which Windows reads by its path; a cube map of the
// user's own, none shipped; and the wallpaper overlay's pixel shader of the user's own, none shipped (the program holds
// its own).

} // namespace PlayerDataFiles
