// The log's time prefix, "hh:mm:ss:mmmm - ", which starts every line of the log (the log's formatting and its
// writer's own lines alike).
#pragma once

#include <windows.h>

#include <string>

// Puts the prefix at the start of every line of the message (the first only when bLineStart is set) and returns
// whether the message ends with a newline.
bool LogInsertTimePrefixes(std::string& strMessage, bool bLineStart);
bool LogInsertTimePrefixes(std::string& strMessage, bool bLineStart, const SYSTEMTIME& Time);
