// The note a log leaves when its file did not take everything by the end of its run (its storage stopped answering
// or refused the writes, so the file itself can't say so): kept in the user's registry by the file's path, and said
// in that file when it is next opened.
#pragma once

#include <string>

// Where the notes are kept (HKEY_CURRENT_USER), one value a file: its full path, the count of messages lost.
extern const char kUnfinishedLogsKey[];

// A note's count goes no higher: far past what runs can lose (a run logs at most a few hundred thousand messages), so
// that a count planted or grown by wrap-around is never said as if it were one.
constexpr unsigned long long kLogLossCountLimit = 1000000000ULL;

// Adds `lost` messages to the file's note, up to the limit.
void MarkLogUnfinished(const std::string& path, unsigned long long lost);
// The file's note: how many messages its last runs lost, at most the limit; 0 when they were finished.
unsigned long long ReadLogUnfinishedMark(const std::string& path);
// Takes the file's note away: once a run's first line reached the file, which then says the count.
void RemoveLogUnfinishedMark(const std::string& path);
// The count as the log says it: "at least N" at the limit.
std::string LogLossCountText(unsigned long long lost);
