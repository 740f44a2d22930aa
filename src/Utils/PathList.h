#pragma once

#include <string>
#include <unordered_set>
#include <vector>

#include "Utils/PathListLimits.h"

// What a path list is for. Any paths: an entry that exists is taken, a folder included. A playlist (CPlaylist,
// Playlist.h) names songs: a line naming a folder is refused however it is written (GetFolderCount), by its shape
// ("C:\Music\", "C:", "..") in every reader, and found to be one on a local disk by every reader that looks at the
// file system: Parse, Load, and the read of a list file the playlist dialog imports.
enum class PathListKind { Paths, Playlist };

// An ordered list of file paths read from and written to plain text, one path a line (ended by "\n" or a Unicode line
// end: NEL, U+2028, U+2029), the blanks around it no part of it. Lines starting with "#" are comments, and a path is
// taken only when it names something that exists, a folder included unless the list is a playlist (a device name such
// as "NUL.ogg" names nothing); a list file's "file:" URL of a folder ("file:///") names no file and is refused. The
// lines not taken are kept apart, so that their readers can say so. No entry ever holds a NUL or
// another control character, nor a Unicode line end: every way in (a text, a list file, Add) refuses such a line,
// which no file name holds or the stored list would split. A path on a network share is taken unchecked: a share that
// does not answer would hold the reader for tens of seconds a path; it is looked at when it is used. A list holds at
// most kMaxPathListEntries (or a smaller capacity); the entries of a text past them are only counted (every entry
// costs a look at the file system).
class CPathList {
public:
    // How a path is looked at; tests replace it (a share that does not answer). True: a file is there.
    using Probe = bool (*)(const std::string& strPath);
    // What a look at a path found.
    enum class PathLook { Missing, File, Folder };
    // What a read of a list file brought: its text up to what a full list takes, and its folder.
    struct ListFileText {
        // False when the file is not there or could not be read.
        bool bRead = false;
        // The file goes on past kMaxListFileBytes: the text ends at the last whole line read.
        bool bCut = false;
        std::string strText;
        std::string strBaseFolder;
        // The entries (as TakeAsWritten takes them) found to be folders on a local disk, when read for a playlist.
        std::unordered_set<std::string> Folders;
    };

    // A list of any paths.
    CPathList() = default;

    // Reads a list file, its text decoded by what it is (ListFileText.h). It may block for as long as its storage takes
    // to answer, and it logs nothing, so that a thread that may outlive its caller can read (the playlist dialog reads
    // off its window's thread).
    static ListFileText ReadListFile(const std::string& strFileName);

    // Adds the paths of a list file; relative ones are looked for beside it.
    // Its lines are read as ListFileLine.h says: a "file:" URL as its path, a
    // name from the root on the list's drive or share; internet streams and
    // lists inside the list are refused (LogRefused names them). A file that
    // cannot be opened, and one that names no song, are logged by name. True
    // when the list holds at least one path afterwards.
    bool Load(const char* szFileName);
    // Adds every path line of a list file as written (read as Load reads it), a
    // relative one joined to the list's folder, whether its file is there or
    // not: for an editor, which shows the entries whose files are not there as
    // missing. A playlist's read looks for folders among them (local disks only).
    void LoadAsWritten(const char* szFileName);
    // The same for a list file read already (ReadListFile, or CPlaylist::ReadListFile for a playlist, which found its
    // folders); what could not be taken is logged under its name.
    void TakeAsWritten(const ListFileText& Read, const std::string& strFileName);
    // Adds the existing paths named by the lines of the text, each tried
    // joined to the base folder first and then as written.
    bool Parse(const std::string& strText, const std::string& strBaseFolder);
    // Adds every path line of the text as written, whether its file is there
    // or not: an editor must not drop the songs of an unplugged drive. The
    // lines past kMaxPathListEntries are kept as written (GetPastCap), so that the
    // editor can store them back.
    void ParseAll(const std::string& strText);
    // The lines Parse and Load did not take, as written.
    const std::vector<std::string>& GetMissing() const { return m_Missing; }
    // The lines refused for a control character or a Unicode line end, as written (the first kMaxPathListEntries),
    // and how many there were.
    const std::vector<std::string>& GetRefused() const { return m_Refused.Lines; }
    size_t GetRefusedCount() const { return m_Refused.nCount; }
    // The lines of list files that named internet streams, and other lists.
    size_t GetStreamCount() const { return m_Streams.nCount; }
    size_t GetListCount() const { return m_Lists.nCount; }
    // The lines refused for naming a folder: a folder's "file:" URL, and in a playlist any folder.
    size_t GetFolderCount() const { return m_Folders.nCount; }
    // Names each refused line (a control character, a stream, a list, a folder) in the log (through the message
    // budget open on the thread), and where it came from.
    void LogRefused(const std::string& strSource) const;
    // What a read of the list left out, in the log under where it came from ("setting", a list file's path): each
    // refused line, the first of a kind by name and the others counted (a budget of its own: a damaged list of a
    // million lines writes no million), then the entries past the capacity. Every reader of a playlist says it so.
    void LogNotTaken(const std::string& strSource) const;
    // The entries left out past the capacity.
    size_t GetOverCap() const { return m_nOverCap; }
    // Takes at most that many entries (kMaxPathListEntries at most): what a longer list has room left for.
    void SetCapacity(size_t nCapacity)
    {
        m_nCapacity = nCapacity < kMaxPathListEntries ? nCapacity : kMaxPathListEntries;
    }
    // One log line, when entries were left out past the capacity (not those ParseAll kept), naming where they came
    // from.
    void LogLeftOut(const std::string& strSource) const;
    // The path lines ParseAll found past kMaxPathListEntries, as written.
    const std::vector<std::string>& GetPastCap() const { return m_PastCap; }
    // True for a path that is there (a file or a folder) and is no device. It may block for as long as a share takes
    // to answer.
    static bool IsUsable(const std::string& strPath);
    // Replaces the look at the file system; null restores it.
    static void SetProbe(Probe probe);
    // Writes every path followed by a line break; reports nothing.
    void Save(const char* szFileName) const;
    // Appends every path followed by "\n".
    void ToText(std::string& strOut) const;
    // The one writer of a path list's text, the stored "PlayList" value's: appends each path followed by "\n" (entries
    // an editor kept past the capacity included).
    static void AppendText(const std::vector<std::string>& Paths, std::string& strOut);

    // False when the list is full (the path counted as left out) or the path is refused.
    bool Add(const std::string& strPath);
    // Removes the path at the index; the later paths move up by one. No such index: nothing happens.
    void Remove(size_t nIndex);
    // Removes the paths whose flag is set (one flag a path, in order), keeping the order of the rest, in one pass
    // however many go.
    void Remove(const std::vector<bool>& Selected);
    // The same as Remove of the index.
    void RemoveAt(size_t nIndex) { Remove(nIndex); }
    size_t GetCount() const { return m_Paths.size(); }
    std::string GetAt(size_t nIndex) const { return m_Paths[nIndex]; }

protected:
    explicit CPathList(PathListKind Kind) : m_Kind(Kind) { }
    // Notes in the read which of its first nRoom entries are folders on a local disk (a share is never asked: it may
    // not answer). It may take as long as the disk does; a job its caller gave up looks no further.
    static void LookForFolders(ListFileText& Read, const std::string& strFileName, size_t nRoom);

private:
    // Lines refused for one reason: the first kMaxPathListEntries as written, and how many there were.
    struct RefusedLines {
        std::vector<std::string> Lines;
        size_t nCount = 0;

        void Note(std::string strLine);
        // Each line by szLine ("%s" the source, "%s" the line), those past the names by szMore ("%s", "%u").
        void Log(const std::string& strSource, const char* szLine, const char* szMore) const;
    };

    // What is at the path; through the probe, when one is set, a file or nothing.
    static PathLook LookAt(const std::string& strPath);
    // True (the line noted) for a line no entry may be.
    bool Refuse(const char* pEntry, size_t nLength);
    // The entry of the line at nAt, as a list file at *pListFile means it (ListFileLine.h) or, without one, as
    // written; false, the line noted where it is no entry (refused, a stream, a list, a folder) and for an empty
    // name.
    bool TakeLine(const std::string& strText, size_t nAt, size_t nLength, const std::string* pListFile,
            std::string& strItem);
    // TakeAsWritten once the read is taken, logging nothing.
    void TakeWrittenLines(const ListFileText& Read, const std::string& strFileName);
    // Parse, for the lines of a list file at *pListFile or (null) of a text.
    void ParseLines(const std::string& strText, const std::string& strBaseFolder, const std::string* pListFile);
    void LogNoSongs(const std::string& strFileName) const;
    // False (logged) when the file could not be read; a cut text is logged and counts one entry past the cap.
    bool TakeRead(const ListFileText& Read, const std::string& strFileName);

    std::vector<std::string> m_Paths;
    std::vector<std::string> m_Missing;
    std::vector<std::string> m_PastCap;
    RefusedLines m_Refused;
    RefusedLines m_Streams;
    RefusedLines m_Lists;
    RefusedLines m_Folders;
    size_t m_nOverCap = 0;
    size_t m_nCapacity = kMaxPathListEntries;
    PathListKind m_Kind = PathListKind::Paths;
};
