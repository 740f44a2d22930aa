// Image headers: the one check every image meets before D3DX decodes it, for each format D3DX reads. An image it
// passes must have a size within the edge: anything else would reach the decoder unbounded.

#include "FuzzTarget.h"

#include "Graphics/TexMap/ImageCheck.h"

#include <cstdlib>

namespace TargetImageHeader {

void Run(const std::string& input)
{
    ImageFacts facts;
    const std::string fault = ImageFault(reinterpret_cast<const unsigned char*>(input.data()), input.size(), &facts);
    const bool sized = facts.width >= 1 && facts.width <= kMaxImageEdge && facts.height >= 1
            && facts.height <= kMaxImageEdge;
    if (fault.empty() && (!sized || facts.kind == ImageKind::Other)) std::abort();
}

const Fuzz::Registration Registered({"image-header", Fuzz::Format::Binary,
        {"Velmora 3D/Resources/Player/Background.bmp", "Velmora 3D/Resources/Fonts/TextFont.tga",
                "Velmora 3D/Resources/Player/Logo.png", "Velmora 3D/Resources/Scene/Textures/PondSky0.jpg",
                "Velmora 3D/Resources/Scene/Textures/ForestGround01.dds"},
        Run, {"BM", "#?RADIANCE\n", "\n-Y ", " +X ", "P6\n", "P5\n", "P4\n", "PF\n", "# ", "DDS ", "IHDR", "\xFF\xC0"}, 64 * 1024});

} // namespace TargetImageHeader
