// Languages.xml: the file, then the lookups the program makes.

#include "FuzzTarget.h"

#include "Utils/LanguageManager.h"

namespace TargetLanguages {

void Run(const std::string& input)
{
    CLanguageManager manager(Fuzz::WriteInputFile(input, "Languages.xml").c_str());
    manager.SetLanguage("de");
    manager.SetTextBlock("Settings");
    manager.GetLanguageName();
    manager.GetCodepage();
    manager.GetString("Title");
    std::string translated;
    manager.TranslateString("OK", translated);
}

// The parser's time grows a little faster than the text (a second for 512 KB):
// longer inputs only measure that.
const Fuzz::Registration Registered({"languages", Fuzz::Format::Text, {"Velmora 3D/Resources/Languages.xml"}, Run,
        {"<", ">", "</", "/>", "<a>", "</a>", "<Var Tag=\"", "<String Lang=\"en\" Text=\"", "\"", "'", "=", "&amp;",
                "&#", "&#x", ";", "<!--", "-->", "<![CDATA[", "]]>", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
                "\xEF\xBB\xBF", "<!DOCTYPE ", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x8C\xB2"},
        128 * 1024});

} // namespace TargetLanguages
