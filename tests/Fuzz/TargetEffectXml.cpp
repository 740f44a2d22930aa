// Effect description files: the XML reader without a device (no Lua runs;
// shader code goes through the compiler and then finds no device).

#include "FuzzTarget.h"

#include "Engine/Effect/Effect.h"
#include "Graphics/Effect/EffectParser.h"

namespace TargetEffectXml {

void Run(const std::string& input)
{
    EffectParser parser;
    Effect effect;
    parser.ParseText(input.data(), input.size(), &effect);
}

const Fuzz::Registration Registered({"effect-xml", Fuzz::Format::Text,
        {"Velmora 3D/Resources/Effects/DIFFUSE.XML", "Velmora 3D/Resources/Effects/EMPTY.XML"}, Run,
        {"<Effect", "<Technique", "<Pass", "<Stage", "<RenderState", "<VertexShader", "<PixelShader", "<Code>",
                "<Declaration", "<Stream", "Register=\"", "Value=\"", "Stage=\"8\"", "ArraySize=\"",
                "Variable:", "<Variable", "</", "/>"},
        256 * 1024});

} // namespace TargetEffectXml
