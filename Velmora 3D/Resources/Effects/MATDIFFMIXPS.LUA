-- Pixel shader of the diffuse-mix effects (ps_2_0 assembly), loaded with
-- require "MatDiffMixPS". The diffuse map is blended with the material's
-- diffuse colour (c0, MaterialDiffuse) by the material's mix type, then
-- multiplied by the light map and by the lit vertex colour (v0).
-- Stages, samplers and coordinate sets in this order, of the maps there are:
-- diffuse, light map, alpha map, second diffuse map (blended over the first
-- by the alpha map).
-- Mix types: 1 multiply, 2 overlay, 3 add, 4 colour (the material's hue and
-- saturation at the map's luminance); any other leaves the map as it is.
-- Assembly rather than HLSL: the blend arithmetic must come out the same on
-- every system's shader compiler.

local function MixCode(mixType)
  if mixType == 1 then
    return "mul r0.rgb, r0, r6\n"
  elseif mixType == 2 then
    return "mul r1.rgb, r0, r6\nadd r1.rgb, r1, r1\n"
      .. "add r2.rgb, r7.y, -r0\nadd r5.rgb, r7.y, -r6\nmul r2.rgb, r2, r5\nadd r2.rgb, r2, r2\n"
      .. "add r2.rgb, r7.y, -r2\nadd r5.rgb, r0, -r7.x\ncmp r0.rgb, r5, r2, r1\n"
  elseif mixType == 3 then
    return "add_sat r0.rgb, r0, r6\n"
  elseif mixType == 4 then
    return "dp3 r1.x, r0, r8\ndp3 r1.y, r6, r8\nadd r1.x, r1.x, -r1.y\nadd_sat r0.rgb, r6, r1.x\n"
  end
  return ""
end

-- The stage numbers of the maps there are.
local function Stages(lightMap, alphaMap, secondDiffuse)
  local numbers = {diffuse = 0}
  local next = 1
  if lightMap ~= 0 then numbers.light = next; next = next + 1 end
  if alphaMap ~= 0 then numbers.alpha = next; next = next + 1 end
  if secondDiffuse ~= 0 then numbers.second = next; next = next + 1 end
  return numbers
end

local function Stage(number, name)
  return string.format([[
      <Stage>
        <Texture Value="Variable:%s"/>
        <TextureStageState State="TexCoordIndex" Value="Variable:%sTexCoordIndex"/>
        <TextureStageState State="TextureTransformFlags" Value="Variable:%sTransformFlags"/>
        <SamplerState State="AddressU" Value="Variable:%sAddressU"/>
        <SamplerState State="AddressV" Value="Variable:%sAddressV"/>
        <SamplerState State="MinFilter" Value="Linear"/>
        <SamplerState State="MagFilter" Value="Linear"/>
        <SamplerState State="MipFilter" Value="Linear"/>
      </Stage>
      <Transform State="Texture%i" Value="Variable:%sTransformMatrix"/>
]], name, name, name, name, name, number, name)
end

-- The stages of the maps the effect has, in sampler order.
function MatDiffMixStages(lightMap, alphaMap, secondDiffuse)
  local n = Stages(lightMap, alphaMap, secondDiffuse)
  local text = Stage(n.diffuse, "Diffuse")
  if n.light then text = text .. Stage(n.light, "Light") end
  if n.alpha then text = text .. Stage(n.alpha, "Alpha") end
  if n.second then text = text .. Stage(n.second, "Diffuse2") end
  return text
end

function MatDiffMixPS(mixType, lightMap, alphaMap, secondDiffuse)
  local n = Stages(lightMap, alphaMap, secondDiffuse)
  local code = "ps_2_0\ndef c10, 0.5, 1.0, 2.0, 0.0\ndef c11, 0.3, 0.59, 0.11, 0.0\n"
    .. "dcl t0.xy\ndcl v0\ndcl_2d s0\n"
  for _, key in ipairs({"light", "alpha", "second"}) do
    if n[key] then code = code .. string.format("dcl t%i.xy\ndcl_2d s%i\n", n[key], n[key]) end
  end
  code = code .. "texld r0, t0, s0\n"
  if n.alpha then code = code .. string.format("texld r3, t%i, s%i\n", n.alpha, n.alpha) end
  if n.second then
    code = code .. string.format("texld r4, t%i, s%i\nlrp r0, r3.a, r4, r0\nmov r0.a, c10.y\n", n.second, n.second)
  end
  code = code .. "mov r6, c0\nmov r7, c10\nmov r8, c11\n" .. MixCode(mixType)
  if n.light then code = code .. string.format("texld r1, t%i, s%i\nmul r0.rgb, r0, r1\n", n.light, n.light) end
  code = code .. "mul r0, r0, v0\n"
  if n.alpha and not n.second then code = code .. "mul r0.a, r0.a, r3.a\n" end
  code = code .. "mov oC0, r0\n"
  return '      <PixelShaderConstant Type="Float4" Register="0" Value="Variable:MaterialDiffuse"/>\n'
    .. '      <PixelShader>\n        <Code><![CDATA[\n' .. code .. ']]></Code>\n      </PixelShader>\n'
end
