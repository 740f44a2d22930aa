// Text-descriptor fonts: the "common" and "char" lines, then a measured text.

#include "FuzzTarget.h"

#include "Graphics/Font.h"

#include <sstream>

namespace TargetDescriptorFont {

// The measured text ends in two bytes above 0x7F, which are negative where char is signed, so the
// width lookup meets them as well as plain letters.
void Run(const std::string& input)
{
    Font font;
    std::istringstream descriptor(input);
    font.ParseDescriptor(descriptor);
    font.GetTextWidth("The quick brown fox \xE9\xFF");
}

// The tokens 255 and 256 sit on either side of what a byte holds.
const Fuzz::Registration Registered(
        {"descriptor-font", Fuzz::Format::Text, {"Velmora 3D/Resources/Fonts/TextFont.fnt"}, Run,
                {"char id=", "common lineHeight=", " base=", " scaleW=", " scaleH=", " pages=", " x=", " y=", " width=",
                        " height=", " xoffset=", " yoffset=", " xadvance=", " page=", "=", "\n", "-1", "255", "256",
                        "0x7fffffff"},
                256 * 1024});

} // namespace TargetDescriptorFont
