// Reads seed files and corpus folders.

#include "FuzzCorpus.h"

#include "SourceFolder.h"
#include "WholeFile.h"

#include <windows.h>

#include <algorithm>

namespace Fuzz {

// Gathers inputs as pairs of name and content. ReadSeeds takes the target's listed files in their
// given order, then appends the corpus folder through ReadFolder, which skips subfolders and
// returns an empty list when the search finds nothing to open.
std::vector<CorpusEntry> ReadFolder(const std::string& folder)
{
    std::vector<CorpusEntry> entries;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return entries;
    do {
        // This also drops the . and .. entries that the * pattern lists.
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        entries.push_back({found.cFileName, TestSupport::ReadWholeFile(folder + "\\" + found.cFileName)});
    } while (FindNextFileA(search, &found));
    FindClose(search);
    // The same order on every run, whatever the file system lists.
    std::sort(
            entries.begin(), entries.end(), [](const CorpusEntry& a, const CorpusEntry& b) { return a.name < b.name; });
    return entries;
}

std::vector<CorpusEntry> ReadSeeds(const Target& target)
{
    std::vector<CorpusEntry> entries;
    for (const std::string& file : target.seedFiles)
        entries.push_back({file, TestSupport::ReadWholeFile(TestSupport::SourcePath(file))});
    for (CorpusEntry& entry : ReadFolder(TestSupport::SourcePath("tests/Fuzz/corpus/" + target.name))) {
        // ReadFolder gives bare file names; the prefix shows which target's corpus an input came
        // from.
        entry.name = "corpus/" + target.name + "/" + entry.name;
        entries.push_back(std::move(entry));
    }
    return entries;
}

} // namespace Fuzz
