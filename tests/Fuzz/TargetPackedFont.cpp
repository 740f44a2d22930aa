// Packed "fnt0" font images: the parse that fills the glyph table.

#include "FuzzTarget.h"

#include "Graphics/PackedFont.h"

namespace TargetPackedFont {

void Run(const std::string& input)
{
    PackedFont font;
    font.ParseImage(input.data(), static_cast<unsigned>(input.size()), "fuzz input");
    for (unsigned code = 0; code < 256 && font.HasGlyphs(); ++code)
        font.GetGlyph(static_cast<unsigned char>(code)).GetKerning('A');
}

const Fuzz::Registration Registered({"packed-font", Fuzz::Format::Binary,
        {"Velmora 3D/Resources/Fonts/NEWFONT.FNT", "Velmora 3D/Resources/Fonts/RUSFONT.FNT"}, Run, {"fnt0", "fnt01"},
        2 << 20});

} // namespace TargetPackedFont
