/*
 * Shows what the main log gained since a capture was made. The constructor keeps the log's length,
 * not its text, so each query cuts the later part from the log as it stands at that moment. Lines
 * and Messages strip the time prefixes from that part, Contains searches the stripped lines, and
 * Count searches the raw text.
 */
#include "LogCapture.h"

#include "Utils/Log.h"

#include <regex>

namespace TestSupport {

LogCapture::LogCapture() : m_start(MainLog.GetText().size()) { }

std::string LogCapture::Text() const
{
    const std::string all = MainLog.GetText();
    // A log now shorter than the remembered start is returned whole, as substr would throw for a
    // start past the end.
    return m_start <= all.size() ? all.substr(m_start) : all;
}

namespace {

// The time prefix LogPrintf puts before every line.
const std::regex& TimePrefix()
{
    static const std::regex prefix("^\\d\\d:\\d\\d:\\d\\d:\\d\\d\\d\\d - ");
    return prefix;
}

} // namespace

std::vector<std::string> LogCapture::Lines() const
{
    const std::regex& prefix = TimePrefix();
    const std::string text = Text();
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // An unfinished last line is kept, and start then passes the end and stops the loop:
        // "a\nb" gives a and b, "a\n" gives just a.
        if (end == std::string::npos) end = text.size();
        lines.push_back(std::regex_replace(text.substr(start, end - start), prefix, ""));
        start = end + 1;
    }
    return lines;
}

std::string LogCapture::Messages() const
{
    const std::string text = Text();
    std::string messages;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        const bool complete = end != std::string::npos;
        if (!complete) end = text.size();
        messages += std::regex_replace(text.substr(start, end - start), TimePrefix(), "");
        if (complete) messages += '\n';
        start = end + 1;
    }
    return messages;
}

bool LogCapture::Contains(const std::string& text) const
{
    for (const std::string& line : Lines())
        if (line.find(text) != std::string::npos) return true;
    return false;
}

size_t LogCapture::Count(const std::string& text) const
{
    // An empty text would be found at the same place forever, as the search below steps on by its
    // length.
    if (text.empty()) return 0;
    const std::string all = Text();
    size_t n = 0;
    for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + text.size())) ++n;
    return n;
}

} // namespace TestSupport
