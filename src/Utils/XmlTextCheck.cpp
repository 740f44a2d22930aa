#include "Utils/XmlTextCheck.h"

#include "Utils/FormatString.h"

#include <cstring>

namespace {

// The length TinyXML gives a character by its lead byte.
size_t Utf8Length(unsigned char lead)
{
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 1;
}

bool IsContinuation(unsigned char c)
{
    return c >= 0x80 && c <= 0xBF;
}

// Where the next occurrence of the word ends, or the end of the text.
size_t After(const std::string& text, size_t from, const char* word)
{
    const size_t at = text.find(word, from);
    return at == std::string::npos ? text.size() : at + std::strlen(word);
}

bool StartsElement(unsigned char c)
{
    // TinyXML counts every byte above ASCII as a letter.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 0x80;
}

// The end of a start tag, past its '>': quoted attribute values may hold '>'.
size_t TagEnd(const std::string& text, size_t from, bool& selfClosing)
{
    for (size_t i = from; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"' || c == '\'') {
            const size_t close = text.find(c, i + 1);
            if (close == std::string::npos) break;
            i = close;
        } else if (c == '>') {
            selfClosing = text[i - 1] == '/';
            return i + 1;
        }
    }
    selfClosing = true;
    return text.size();
}

} // namespace

std::string XmlTextProblem(const std::string& text, unsigned maxDepth)
{
    // Every multi-byte character whole: then no step of TinyXML lands on a
    // byte of the syntax, and the scan below sees the tags it sees.
    for (size_t i = 0; i < text.size();) {
        const size_t length = Utf8Length(static_cast<unsigned char>(text[i]));
        for (size_t k = 1; k < length; ++k) {
            if (i + k >= text.size() || !IsContinuation(static_cast<unsigned char>(text[i + k])))
                return FormatString("a UTF-8 character is cut short at byte %u", static_cast<unsigned>(i));
        }
        i += length;
    }

    // Element depth as TinyXML will nest it. Wherever this scan and the
    // parser part ways the parser has met an error and stops, so the depth
    // counted before that point bounds its recursion.
    unsigned depth = 0;
    for (size_t i = text.find('<'); i != std::string::npos; i = text.find('<', i)) {
        if (text.compare(i, 4, "<!--") == 0) {
            i = After(text, i + 4, "-->");
        } else if (text.compare(i, 9, "<![CDATA[") == 0) {
            i = After(text, i + 9, "]]>");
        } else if (text.compare(i, 2, "</") == 0) {
            if (depth > 0) --depth;
            i = After(text, i + 2, ">");
        } else if (i + 1 < text.size() && StartsElement(static_cast<unsigned char>(text[i + 1]))) {
            bool selfClosing = false;
            i = TagEnd(text, i + 1, selfClosing);
            if (!selfClosing && ++depth > maxDepth)
                return FormatString("its elements nest deeper than %u levels", maxDepth);
        } else {
            i = After(text, i + 1, ">");
        }
    }
    return std::string();
}
