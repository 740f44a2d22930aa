-- HLSL helpers of the diffuse-mix effects, loaded with require "PhotoshopMathFP":
-- blend modes, RGB and HSL conversion, desaturation, contrast and gamma.
-- PhotoshopBlend works on the sampled colour and the MaterialDiffuse constant.
-- The helpers are macros, written without conditional expressions: the HLSL
-- compilers of some systems can neither call user functions nor take "?:",
-- and one does not expand macro parameters inside nested macro calls, so no
-- macro uses another.

function BlendingModesPS()
  return [[
#define StepAt(edge, x) saturate(((x) - (edge)) * 65536.0 + 1.0)
#define Desaturate(color, amount) ((color) + (dot((color), float3(0.3, 0.59, 0.11)) * float3(1.0, 1.0, 1.0) - (color)) * (amount))
#define Contrast(color, amount) saturate(((color) - float3(0.5, 0.5, 0.5)) * (amount) + float3(0.5, 0.5, 0.5))
#define Gamma(color, gamma) pow(max((color), float3(0.0001, 0.0001, 0.0001)), float3(1.0, 1.0, 1.0) / (gamma))
#define BlendMultiply(base, blend) ((base) * (blend))
#define BlendAdd(base, blend) min((base) + (blend), float3(1.0, 1.0, 1.0))
#define BlendOverlay(base, blend) (2.0 * (base) * (blend) + (float3(1.0, 1.0, 1.0) - 2.0 * (float3(1.0, 1.0, 1.0) - (base)) * (float3(1.0, 1.0, 1.0) - (blend)) - 2.0 * (base) * (blend)) * saturate(((base) - float3(0.5, 0.5, 0.5)) * 65536.0 + float3(1.0, 1.0, 1.0)))
#define HueToRGB(hue) saturate(abs((hue) * float3(6.0, 6.0, 6.0) - float3(3.0, 2.0, 4.0)) * float3(1.0, -1.0, -1.0) + float3(-1.0, 2.0, 2.0))
#define Lightness(rgb) ((max(max((rgb).r, (rgb).g), (rgb).b) + min(min((rgb).r, (rgb).g), (rgb).b)) * 0.5)
#define HSLToRGB(hue, saturation, lightness) ((saturate(abs((hue) * float3(6.0, 6.0, 6.0) - float3(3.0, 2.0, 4.0)) * float3(1.0, -1.0, -1.0) + float3(-1.0, 2.0, 2.0)) - float3(0.5, 0.5, 0.5)) * ((1.0 - abs(2.0 * (lightness) - 1.0)) * (saturation)) + (lightness) * float3(1.0, 1.0, 1.0))
#define RGBToHSL(rgb, hsl) { \
    float3 hslIn = (rgb); \
    float4 hslA = float4(hslIn.b, hslIn.g, -1.0, 2.0 / 3.0); \
    float4 hslP = hslA + (float4(hslIn.g, hslIn.b, 0.0, -1.0 / 3.0) - hslA) * saturate((hslIn.g - hslIn.b) * 65536.0 + 1.0); \
    float4 hslB = float4(hslP.x, hslP.y, hslP.w, hslIn.r); \
    float4 hslQ = hslB + (float4(hslIn.r, hslP.y, hslP.z, hslP.x) - hslB) * saturate((hslIn.r - hslP.x) * 65536.0 + 1.0); \
    float hslChroma = hslQ.x - min(hslQ.w, hslQ.y); \
    float hslL = hslQ.x - hslChroma * 0.5; \
    hsl = float3(abs((hslQ.w - hslQ.y) / (6.0 * hslChroma + 0.0001) + hslQ.z), \
        hslChroma / (1.0 - abs(hslL * 2.0 - 1.0) + 0.0001), hslL); \
}
]]
end

local blendStatements = {
  "%s.rgb = BlendMultiply(%s.rgb, MaterialDiffuse.rgb);\n",
  "%s.rgb = BlendOverlay(%s.rgb, MaterialDiffuse.rgb);\n",
  "%s.rgb = BlendAdd(%s.rgb, MaterialDiffuse.rgb);\n",
  "{ float3 blendHSL; RGBToHSL(MaterialDiffuse.rgb, blendHSL) %s.rgb = HSLToRGB(blendHSL.x, blendHSL.y, Lightness(%s.rgb)); }\n",
}

-- Mix types: 1 multiply, 2 overlay, 3 add, 4 colour; any other gives nothing.
function PhotoshopBlend(colorName, mixType)
  local statement = blendStatements[mixType]
  if statement == nil then return nil end
  return string.format(statement, colorName, colorName)
end
