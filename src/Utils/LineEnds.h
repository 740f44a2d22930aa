// A text's line ends as the readers after it want them: lists and documents are saved with CR LF (Windows), LF, CR
// alone (iTunes' "Export Playlist...", older Mac tools) or, a text in Unicode, NEL, U+2028 or U+2029; the readers
// split at "\n" only.
#pragma once

#include <cstddef>
#include <string>

// The length of the Unicode line end at nAt of a UTF-8 text: 2 for NEL (U+0085), 3 for the line and paragraph
// separators (U+2028, U+2029), which some editors and converters end lines with; 0 for anything else. A code page's
// byte 0x85 ("...", one character in Windows' code pages) reaches no UTF-8 text as NEL.
size_t UnicodeLineEndLength(const std::string& strText, size_t nAt);

// Whether NEL, U+2028 and U+2029 end a line too, or stay characters of it (an XML document's, as its parser reads
// them).
enum class UnicodeLineEnds { Kept, Ended };

// The text with every CR LF and every lone CR (and, when ended, every Unicode line end) made "\n".
std::string WithLineFeedEnds(const std::string& strText, UnicodeLineEnds Unicode);
