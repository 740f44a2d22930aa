// The note a log leaves when its file did not take everything by the end of its run (its storage stopped answering,
// so the file itself can't say so): kept in the user's registry by the file's path, and said in that file when it
// is next opened.
#pragma once

#include <string>

// Where the notes are kept (HKEY_CURRENT_USER), one value a file: its full path, the count of messages lost.
extern const char kUnfinishedLogsKey[];

// Adds `lost` messages to the file's note.
void MarkLogUnfinished(const std::string& path, unsigned long long lost);
// The file's note, removed: how many messages its last run lost; 0 when it was finished.
unsigned long long TakeLogUnfinishedMark(const std::string& path);
