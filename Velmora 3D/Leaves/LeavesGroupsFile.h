// Reading the leaves groups file under the start's deadline. The main storage says on the drawing thread where the
// file would be, without a look at a disk (the paths its folders would serve it from, the player's folder and the
// name, or a copy of bytes it holds in memory); a worker reads the first there and splits it, since the storage is
// not for a second thread. Past the deadline the leaves go without the file's groups, as when it is missing.
#pragma once

#include <string>
#include <vector>

// The lines of the file the main storage serves under that name, read and split on a worker under the start's
// deadline; empty when it is missing, empty, too large or unread (logged as a strings file is) or abandoned (logged
// with the limit it passed).
std::vector<std::string> ReadLeavesGroupsBeforeDeadline(const std::string& fileName);
