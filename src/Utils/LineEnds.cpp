// The one line-end normaliser; see LineEnds.h.
#include "Utils/LineEnds.h"

// Copies a text in one pass, putting a single "\n" for each line end it recognises; the length
// returned here tells that pass how many bytes to skip.
size_t UnicodeLineEndLength(const std::string& strText, size_t nAt)
{
    const char c = strText[nAt];
    if (c != '\xC2' && c != '\xE2') return 0;
    // compare stops at the text's end, so a sequence cut off there matches nothing.
    if (strText.compare(nAt, 2, "\xC2\x85") == 0) return 2;
    if (strText.compare(nAt, 3, "\xE2\x80\xA8") == 0 || strText.compare(nAt, 3, "\xE2\x80\xA9") == 0) return 3;
    return 0;
}

std::string WithLineFeedEnds(const std::string& strText, UnicodeLineEnds Unicode)
{
    std::string strEnded;
    strEnded.reserve(strText.size());
    for (size_t i = 0; i < strText.size(); ++i) {
        if (Unicode == UnicodeLineEnds::Ended) {
            if (const size_t nUnicodeEnd = UnicodeLineEndLength(strText, i)) {
                strEnded += '\n';
                i += nUnicodeEnd - 1;
                continue;
            }
        }
        if (strText[i] != '\r') {
            strEnded += strText[i];
            continue;
        }
        strEnded += '\n';
        // The LF of a CR LF is skipped: "\r\r\n" gives two line feeds, not three.
        if (i + 1 < strText.size() && strText[i + 1] == '\n') ++i;
    }
    return strEnded;
}
