// Path lists: a list file read beside its folder, then written out again.

#include "FuzzTarget.h"

#include "Utils/PathList.h"

namespace TargetPathList {

void Run(const std::string& input)
{
    CPathList list;
    list.Load(Fuzz::WriteInputFile(input, "list.txt").c_str());
    std::string text;
    list.ToText(text);
    if (list.GetCount()) list.RemoveAt(0);
}

// Every line costs two file-system checks (a few hundred microseconds under
// Wine), so long lists are slow by nature, not by fault: inputs stay short.
const Fuzz::Registration Registered({"path-list", Fuzz::Format::Text, {}, Run,
        {"\n", "#", "\\", "..\\", "C:\\", "\r\n", "*", "?", "list.txt", "Z:\\tmp\\", "/"}, 4 * 1024});

} // namespace TargetPathList
