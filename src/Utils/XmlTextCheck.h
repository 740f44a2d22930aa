#pragma once

// Checks an XML text before TinyXML parses it. TinyXML steps over a UTF-8
// character by the length its lead byte announces, so a character cut short
// makes it read past the end of the text (or swallow the '<' or quote after
// it); and it recurses once per nested element, so deep nesting overflows the
// stack. A text that passes this check is safe for it.

#include <string>

// Empty when the text is fine; otherwise what is wrong with it, for a log
// line ("a UTF-8 character is cut short at byte 14").
std::string XmlTextProblem(const std::string& text, unsigned maxDepth);
