// A cheap pre-scan of XML text for its element nesting depth: the XML library
// parses and frees nested elements recursively, so hostile text could exhaust
// the stack before any of our checks ran.
#include "Graphics/Effect/EffectParser.h"

#include <cstring>

namespace {

// Position after the terminator, or the end of the text.
size_t Skip(const char* text, size_t length, size_t from, const char* terminator)
{
    const size_t n = strlen(terminator);
    for (size_t i = from; i + n <= length; ++i)
        if (memcmp(text + i, terminator, n) == 0) return i + n;
    return length;
}

} // namespace

bool XmlNestingWithin(const char* text, size_t length, int limit)
{
    if (!text) return true;
    int depth = 0;
    size_t i = 0;
    while (i < length) {
        if (text[i] != '<') {
            ++i;
            continue;
        }
        if (i + 4 <= length && memcmp(text + i, "<!--", 4) == 0) {
            i = Skip(text, length, i + 4, "-->");
        } else if (i + 9 <= length && memcmp(text + i, "<![CDATA[", 9) == 0) {
            i = Skip(text, length, i + 9, "]]>");
        } else if (i + 1 < length && (text[i + 1] == '?' || text[i + 1] == '!')) {
            i = Skip(text, length, i + 2, ">");
        } else if (i + 1 < length && text[i + 1] == '/') {
            if (depth > 0) --depth;
            i = Skip(text, length, i + 2, ">");
        } else {
            // An opening tag: find its end outside quoted attribute values.
            char quote = 0;
            size_t j = i + 1;
            for (; j < length; ++j) {
                if (quote) {
                    if (text[j] == quote) quote = 0;
                } else if (text[j] == '"' || text[j] == '\'') {
                    quote = text[j];
                } else if (text[j] == '>') {
                    break;
                }
            }
            const bool selfClosing = j < length && j > i + 1 && text[j - 1] == '/';
            if (!selfClosing && ++depth > limit) return false;
            i = j < length ? j + 1 : length;
        }
    }
    return true;
}
