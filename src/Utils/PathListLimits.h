// The caps the path-list reader puts on a list of files (the user's music playlist, in the settings or in a file the
// playlist dialog opens): every entry costs a look at the file system, so a hostile list is cut with a log line
// instead of holding the player or the dialog for minutes.
#pragma once

#include <cstddef>

// Entries one list holds; those past it are only counted. A music list of 10,000 tracks plays for weeks.
constexpr size_t kMaxPathListEntries = 10000;
// The longest path Windows opens: a longer entry names nothing, so the list counts it missing without a look, and the
// network-path check judges it by its spelling alone rather than walk a hostile length name by name.
constexpr size_t kMaxPathChars = 32767;
// A list file is read up to this (entries of a thousand characters); the rest counts as one entry past the cap.
constexpr size_t kMaxListFileBytes = size_t(16) << 20;
