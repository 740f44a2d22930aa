// A path's long and plain forms; see LongPathForm.h.
#include "Utils/LongPathForm.h"

namespace {

const wchar_t kLongPrefix[] = L"\\\\?\\";
const wchar_t kLongSharePrefix[] = L"\\\\?\\UNC\\";

// A text shorter than the start is unequal: compare takes only the characters that are there.
bool StartsWith(const std::wstring& text, const std::wstring& start)
{
    return text.compare(0, start.size(), start) == 0;
}

} // namespace

std::wstring PlainPathForm(const std::wstring& path)
{
    // Tested before the plain prefix, which it begins with: otherwise "\\?\UNC\server\share" would
    // come out as "UNC\server\share".
    if (StartsWith(path, kLongSharePrefix)) return L"\\\\" + path.substr(std::wstring(kLongSharePrefix).size());
    if (StartsWith(path, kLongPrefix)) return path.substr(std::wstring(kLongPrefix).size());
    return path;
}

std::wstring LongPathForm(const std::wstring& path)
{
    if (StartsWith(path, kLongPrefix)) return path;
    // A long path starts with two backslashes too, so the line above must have returned it
    // already.
    if (StartsWith(path, L"\\\\")) return kLongSharePrefix + path.substr(2);
    return kLongPrefix + path;
}
