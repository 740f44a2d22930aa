/*
 * Fetches a whole values text from a file or from a resource of the program, then hands it line by
 * line to the struct loader, which changes the tree as it goes. The resource load and the strict
 * load stop at the first refused line, while the plain load logs it and goes on. Nothing is rolled
 * back, so lines taken before a failure stay in the tree. All three loads end in FinishLoading,
 * also after a failure, so the root is open and the cursor set either way.
 */
#include "Utils/TuningControl/TuningControl.h"

#include "Utils/Log.h"
#include "Utils/LogMessageBudget.h"
#include "Utils/TuningControl/TuningLimits.h"
#include "Utils/WideText.h"

#include <windows.h>

#include <cstdio>

namespace {
// The bytes of a "CONTROLFILE" resource of the program's own module.
bool ReadControlFileResource(int id, std::string& text)
{
    // A null name gives the module of the process's executable, so a resource inside a DLL is not
    // found here.
    HMODULE module = GetModuleHandleA(nullptr);
    HRSRC resource = FindResourceA(module, MAKEINTRESOURCEA(id), TuningControl::ControlFileResourceType);
    if (!resource) return false;
    HGLOBAL data = LoadResource(module, resource);
    const void* bytes = data ? LockResource(data) : nullptr;
    if (!bytes) return false;
    // The resource text has no terminating zero to rely on, so its length comes from
    // SizeofResource. The copy is made before the resource is released.
    text.assign(static_cast<const char*>(bytes), SizeofResource(module, resource));
    FreeResource(data);
    return true;
}

bool ReadWholeFile(const std::string& path, std::string& text)
{
    std::FILE* file = _wfopen(WideFromUtf8(path).c_str(), L"rb");
    if (!file) return false;
    char buffer[4096];
    std::size_t read = 0;
    // The size is tested before each read, so the text passes the cap by at most one buffer and
    // the rest of a huge file is not read. A file of exactly 1048576 bytes is accepted.
    while (text.size() <= kMaxValuesFileBytes && (read = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
        text.append(buffer, read);
    std::fclose(file);
    if (text.size() > kMaxValuesFileBytes) {
        LogPrintf(&MainLog, "Tuning values: %s refused: it is bigger than %u bytes\n", path.c_str(),
                static_cast<unsigned>(kMaxValuesFileBytes));
        text.clear();
        return false;
    }
    return true;
}

std::string WithoutLineEnd(std::string line)
{
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    return line;
}
} // namespace

bool TuningControl::ParseText(const std::string& text, const std::string& source, int commentMode, FailedLine onFailure)
{
    // A damaged file of a million lines logs each kind of fault once, then its count.
    const CLogMessageBudget messages("tuning values " + source);
    // Lines end at "\n"; a "\r" before it stays on the line, where the parser
    // takes it for white space.
    bool allParsed = true;
    int lineNumber = 0;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find('\n', start);
        // A text that ends in "\n" gives one more, empty line, which the parser accepts. An empty
        // text is likewise one empty line and counts as parsed.
        const std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        ++lineNumber;
        if (!m_pLoader->ParseLine(line, commentMode)) {
            allParsed = false;
            if (onFailure == FailedLine::Stop) break;
            CLogMessageBudget::Log(
                    "ошибка описания параметра в строке %i '%s'\n", lineNumber, WithoutLineEnd(line).c_str());
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return allParsed;
}

void TuningControl::FinishLoading()
{
    // The loader keeps its cursor path between lines and loads, so a text without a cursor line
    // sets the path read before it again.
    m_pRoot->SetOpen(true);
    SetCursorPath(m_pLoader->GetCursorPath(), -1);
}

bool TuningControl::LoadFromResource()
{
    std::string text;
    bool loaded = ReadControlFileResource(ControlFileResourceId, text);
    if (loaded) loaded = ParseText(text, "of the program", 2, FailedLine::Stop);
    FinishLoading();
    return loaded;
}

bool TuningControl::Load(const std::string& path, int commentMode)
{
    std::string text;
    bool loaded = ReadWholeFile(path, text);
    if (loaded) loaded = ParseText(text, path, commentMode, FailedLine::LogAndContinue);
    FinishLoading();
    return loaded;
}

bool TuningControl::LoadStrict(const std::string& path, int resourceNumber, int commentMode)
{
    std::string text;
    bool loaded = true;
    // The resource is tried when the file can't be read or is refused for its size. With neither
    // source there is nothing to parse, and the load still counts as successful.
    if (ReadWholeFile(path, text) || ReadControlFileResource(resourceNumber, text))
        loaded = ParseText(text, path, commentMode, FailedLine::Stop);
    FinishLoading();
    return loaded;
}
