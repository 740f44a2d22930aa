#pragma once

// Languages.xml text made into a TinyXML document, once the text is known to
// be safe for TinyXML (see XmlTextCheck.h).

#include <memory>
#include <string>

class TiXmlDocument;

// The parsed document; null, with one log line naming the source and what was
// wrong, when the text is refused or does not parse.
std::unique_ptr<TiXmlDocument> ParseLanguageDocument(const std::string& text, const char* source);

// The file's bytes; false, with a log line, when it is bigger than a
// Languages.xml can sensibly be; false without one when it can't be read.
bool ReadLanguageFile(const char* fileName, std::string& text);
