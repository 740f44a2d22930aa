// The playlist walk's looks at the file system (CPathList's probe of a file, CNetworkPaths' questions about drives
// and links) answered by a stand-in while it lives. Asked on the drawing thread (the one that made it) they are noted
// and answered at once, so that a walk there fails the test instead of hanging it. On any other thread a hanging file
// system holds the probe until the stand-in goes (a share that does not answer) and then finds nothing; an answering
// one gives the real answer, except for a path the test holds (a file whose storage answers late), whose look waits
// until the stand-in goes and then gives the real answer. Drives are fixed and no name is a link unless the test says
// otherwise.
#pragma once

#include <string>
#include <vector>

namespace TestSupport {

class FileSystemStandIn {
public:
    explicit FileSystemStandIn(bool hangs);
    ~FileSystemStandIn();
    FileSystemStandIn(const FileSystemStandIn&) = delete;
    FileSystemStandIn& operator=(const FileSystemStandIn&) = delete;

    // A drive the system calls remote, as a mapped network drive.
    void AddRemoteDrive(char letter);
    // A name the system reads as a link, with its target in the system's spelling ("\??\UNC\server\share").
    void AddLink(const std::wstring& path, const std::wstring& target);
    // A path whose look off the drawing thread waits until the stand-in goes, however the rest answers.
    void Hold(const std::string& path);

    // What was asked on the drawing thread, in order: "probe <path>", "drive <root>", "link <path>".
    static std::vector<std::string> AskedOnDrawingThread();
};

} // namespace TestSupport
