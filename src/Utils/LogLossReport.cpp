// A run without a log file, said in the Application event log.
#include "Utils/LogLossReport.h"

#include "Utils/ProductIdentity.h"
#include "Utils/WideText.h"

#include <windows.h>

#include <mutex>

namespace {

// The event's number: the source has no message file, so the viewer shows it beside the text.
constexpr DWORD kNoLogFileEvent = 1;

std::mutex& ReporterLock()
{
    static std::mutex* lock = new std::mutex;
    return *lock;
}

std::function<void(const std::string&)>& Reporter()
{
    static auto* reporter = new std::function<void(const std::string&)>;
    return *reporter;
}

bool WriteToEventLog(const std::string& text)
{
    const HANDLE source = RegisterEventSourceW(nullptr, WideFromUtf8(kApplicationName).c_str());
    if (!source) return false;
    // The viewer breaks lines at CR LF only.
    std::wstring lines;
    for (const wchar_t c : WideFromUtf8(text)) {
        if (c == L'\n') lines += L'\r';
        lines += c;
    }
    const wchar_t* strings[] = {lines.c_str()};
    const bool written = ReportEventW(source, EVENTLOG_WARNING_TYPE, 0, kNoLogFileEvent, nullptr, 1, 0, strings, nullptr);
    DeregisterEventSource(source);
    return written;
}

} // namespace

bool ReportLogLoss(const std::string& text)
{
    std::function<void(const std::string&)> reporter;
    {
        const std::lock_guard<std::mutex> guard(ReporterLock());
        reporter = Reporter();
    }
    if (!reporter) return WriteToEventLog(text);
    reporter(text);
    return true;
}

void SetLogLossReporter(std::function<void(const std::string&)> reporter)
{
    const std::lock_guard<std::mutex> guard(ReporterLock());
    Reporter() = std::move(reporter);
}
