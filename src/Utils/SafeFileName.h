// Names from files (object names of a scene) used as a part of a file or folder name: the result stays one name
// inside the folder it is joined to, whatever the original holds.
#pragma once

#include <string>

// Longer names are cut: a name joined to a folder must stay within the path limit.
constexpr size_t kMaxSafeFileNameLength = 100;

// The name with separators, ':', the characters Windows refuses in names, control bytes and ".." replaced by '_',
// cut to kMaxSafeFileNameLength; "_" for an empty name, and a device name ("CON", "NUL.x", "COM1"...) gets a '_' in
// front. An ordinary name comes back unchanged.
std::string SafeFileNamePart(const std::string& name);

// True for a name Windows opens as a device whatever its folder and extension ("CON", "nul.ogg", "COM1.txt").
bool IsDeviceFileName(const std::string& name);

// A name that does not lean on the current folder or drive: a drive and a colon ("D:..."), or a leading slash
// ("\Music", "/Music", "\\server\share"). Such a name is never joined to another folder.
bool IsFullPath(const std::string& name);

// The drive ("D:") or share ("\\server\share") a full path starts on, without a slash at its end; empty for a name
// that names neither. A name from the root ("\Music\a.wav") in a list on that drive or share is taken there.
std::string PathRoot(const std::string& path);
