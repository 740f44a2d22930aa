#pragma once

// What the main log received while a test ran.

#include <string>
#include <vector>

namespace TestSupport {

class LogCapture {
public:
    LogCapture();

    // The raw text logged since construction (time prefixes included).
    std::string Text() const;
    // The messages logged since construction, one per line, without time prefixes.
    std::vector<std::string> Lines() const;
    // The text logged since construction without the time prefixes, line breaks kept.
    std::string Messages() const;
    // True when some line (without its time prefix) contains the text.
    bool Contains(const std::string& text) const;
    // How often the text occurs in what was logged.
    size_t Count(const std::string& text) const;

private:
    size_t m_start;
};

} // namespace TestSupport
