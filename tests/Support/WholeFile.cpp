/*
 * Reads files in binary mode through one shared loop, for narrow and wide paths alike.
 * ReadTextFile builds on that and folds line ends itself, so the bytes are never altered by the C
 * run-time.
 */
#include "WholeFile.h"

#include <cstdio>

namespace TestSupport {

namespace {

std::string ReadAndClose(std::FILE* file)
{
    std::string bytes;
    // A failed open arrives here as null and gives an empty string, the same as an empty file.
    if (!file) return bytes;
    char chunk[65536];
    // Appends exactly the n bytes read, so embedded zeros survive; the loop ends at 0, on end of
    // file or a read error.
    for (size_t n; (n = std::fread(chunk, 1, sizeof(chunk), file)) > 0;) bytes.append(chunk, n);
    std::fclose(file);
    return bytes;
}

} // namespace

std::string ReadWholeFile(const std::string& path)
{
    return ReadAndClose(std::fopen(path.c_str(), "rb"));
}

std::string ReadWholeFile(const std::wstring& path)
{
    return ReadAndClose(_wfopen(path.c_str(), L"rb"));
}

std::string ReadTextFile(const std::string& path)
{
    const std::string bytes = ReadWholeFile(path);
    std::string text;
    text.reserve(bytes.size());
    // Drops a carriage return only when a line feed follows directly: "a\r\r\n" becomes "a\r\n",
    // and one at the very end stays.
    for (size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] != '\r' || i + 1 == bytes.size() || bytes[i + 1] != '\n') text += bytes[i];
    return text;
}

} // namespace TestSupport
