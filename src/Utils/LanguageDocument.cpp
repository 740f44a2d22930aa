#include "Utils/LanguageDocument.h"

#include "Utils/LineEnds.h"
#include "Utils/Log.h"
#include "Utils/WideText.h"
#include "Utils/XmlTextCheck.h"

#include <tinyxml.h>

#include <cstdio>

namespace {

// Our document nests five deep and holds about 10 KB; the parser takes about
// a second per megabyte here.
const unsigned kMaxDepth = 64;
const long kMaxFileBytes = 1 << 20;

} // namespace

std::unique_ptr<TiXmlDocument> ParseLanguageDocument(const std::string& text, const char* source)
{
    const std::string problem = XmlTextProblem(text, kMaxDepth);
    if (!problem.empty()) {
        LogPrintf(&MainLog, "Languages: %s refused: %s\n", source, problem.c_str());
        return nullptr;
    }
    std::unique_ptr<TiXmlDocument> document(new TiXmlDocument);
    try {
        // As TinyXML's own file loading does before parsing: every line ends in "\n".
        document->Parse(WithLineFeedEnds(text, UnicodeLineEnds::Kept).c_str(), nullptr, TIXML_ENCODING_UNKNOWN);
    } catch (...) {
        LogPrintf(&MainLog, "Languages: %s refused: the parser gave up\n", source);
        return nullptr;
    }
    if (document->Error()) {
        // The parser knows no place for an error at the end of the text.
        if (document->ErrorRow() > 0)
            LogPrintf(&MainLog, "Languages: %s refused: %s at line %d, column %d\n", source, document->ErrorDesc(),
                    document->ErrorRow(), document->ErrorCol());
        else
            LogPrintf(&MainLog, "Languages: %s refused: %s\n", source, document->ErrorDesc());
        return nullptr;
    }
    return document;
}

bool ReadLanguageFile(const char* fileName, std::string& text)
{
    text.clear();
    std::FILE* file = _wfopen(WideFromUtf8(fileName ? fileName : "").c_str(), L"rb");
    if (!file) return false;
    char chunk[16384];
    bool tooBig = false;
    for (size_t n; (n = std::fread(chunk, 1, sizeof(chunk), file)) > 0;) {
        text.append(chunk, n);
        if (text.size() > static_cast<size_t>(kMaxFileBytes)) {
            tooBig = true;
            break;
        }
    }
    std::fclose(file);
    if (tooBig) {
        LogPrintf(&MainLog, "Languages: %s refused: it is bigger than %ld bytes\n", fileName, kMaxFileBytes);
        text.clear();
        return false;
    }
    return true;
}
