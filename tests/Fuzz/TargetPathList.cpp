// Path lists: a list file read beside its folder, then written out again.

#include "FuzzTarget.h"

#include "Utils/PathList.h"

namespace {

void Run(const std::string& input)
{
    CPathList list;
    list.Load(Fuzz::WriteInputFile(input, "list.txt").c_str());
    std::string text;
    list.ToText(text);
    if (list.GetCount()) list.RemoveAt(0);
}

const Fuzz::Registration Registered({"path-list", Fuzz::Format::Text, {}, Run,
        {"\n", "#", "\\", "..\\", "C:\\", "\r\n", "*", "?", "list.txt", "Z:\\tmp\\", "/"}, 256 * 1024});

} // namespace
