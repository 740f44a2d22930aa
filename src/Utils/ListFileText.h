// A list file's bytes as the text of its entries (UTF-8, one entry a line), read by what the file is: the user's own
// tools save lists as UTF-16 ("Unicode" in Notepad, PowerShell 5's redirections), as UTF-8 with or without its mark,
// or in the system's code page, and a ".pls" names its songs in "FileN=" lines.
#pragma once

#include <string>

enum class ListFileKind {
    // One entry a line, in whatever form the bytes are (".m3u", and any other name).
    Lines,
    // One entry a line, always UTF-8 (".m3u8").
    Utf8Lines,
    // "FileN=" entries in the order of N, N of any length (".pls").
    Pls,
};

// A form of list file the reader knows: the end of its name (in any letter case) and how its bytes are read. Each row
// serves the file-name test and the kind below, the playlist dialog's chooser (which offers it) and every reader of
// a list (which takes such a line inside a list for another list): a new form is a row here, and a new kind its
// reading in ListFileEntriesText.
struct ListFileForm {
    const char* szExtension;
    ListFileKind Kind;
};
inline constexpr ListFileForm kListFileForms[] = {
        {".m3u", ListFileKind::Lines},
        {".m3u8", ListFileKind::Utf8Lines},
        {".pls", ListFileKind::Pls},
};

// The kind a file's name says (its form's, in any letter case); one entry a line for any other name.
ListFileKind ListFileKindOf(const std::string& strPath);
// True for a name the list reader reads as a list of songs: the end of a form's name, in any letter case.
bool IsListFileName(const std::string& strPath);

// The entries' text of the file's bytes, every line ended by "\n" whether the file ends its lines with CR LF, LF, CR,
// or (a text in Unicode) NEL, U+2028 or U+2029.
// A mark says UTF-16 (little or big end first) or UTF-8; UTF-16 without a mark is known by its NULs, in the byte order
// in which its lines read as lines; anything else is read line by line, a line that is UTF-8 as such and one that is
// not in the system's code page (a ".m3u8" line that is not is read as UTF-8 all the same, its faulty bytes U+FFFD).
// bCut: the bytes stop where a capped read stopped, so their last line, which may be cut, is no entry. A NUL or other
// control character the file holds stays in its line, for the reader to refuse by name.
std::string ListFileEntriesText(const std::string& strBytes, ListFileKind Kind, bool bCut);
