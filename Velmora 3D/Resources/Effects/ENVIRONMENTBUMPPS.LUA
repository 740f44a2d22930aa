-- Pixel shader of the environment bump effects (ps.1.0), loaded with
-- require "EnvironmentBumpPS". Textures: t0 the bump (du, dv) map, t1 the
-- environment map looked up through it, t2 the diffuse map; v0.a is the
-- reflection amount from the vertex shader.

function EnvironmentBumpPS()
  return [=[
  <PixelShader>
    <Code><![CDATA[
ps.1.0
tex t0
texbem t1, t0
tex t2
mul r0, t2, v0
lrp r0.rgb, v0.a, t1, r0
+mov r0.a, t2.a
]]></Code>
  </PixelShader>
]=]
end

-- The reflection for any environment map (ps_2_0): the bump map (t0) tilts
-- the view-space normal (t1) and the environment is looked up with it, as a
-- direction in a cube (EnvironmentType 3) or as coordinates in a flat picture
-- (EnvironmentType 2). With a diffuse map (t2, times the light map t3 when
-- there is one) the reflection is mixed over it by v0.a; without one it is
-- tinted by v0.
local function ReflectCode(cube, diffuse, lightMap)
  local code = "ps_2_0\ndef c10, 0.5, 2.0, -1.0, 0.1\ndef c11, 0.5, -0.5, 0.5, 0.0\n"
    .. "dcl t0.xy\ndcl t1.xyz\ndcl v0\ndcl_2d s0\n"
  if cube then code = code .. "dcl_cube s1\n" else code = code .. "dcl_2d s1\n" end
  if diffuse then code = code .. "dcl t2.xy\ndcl_2d s2\n" end
  if lightMap then code = code .. "dcl t3.xy\ndcl_2d s3\n" end
  code = code .. "texld r0, t0, s0\nmad r0.xyz, r0, c10.y, c10.z\nmad r1.xyz, r0, c10.w, t1\n"
  if not cube then code = code .. "mad r1.xy, r1, c11, c11.z\n" end
  code = code .. "texld r2, r1, s1\n"
  if diffuse then
    code = code .. "texld r3, t2, s2\n"
    if lightMap then code = code .. "texld r4, t3, s3\nmul r3.rgb, r3, r4\n" end
    code = code .. "lrp r0.rgb, v0.a, r2, r3\nmov r0.a, r3.a\n"
  else
    code = code .. "mul r0.rgb, r2, v0\nmov r0.a, v0.a\n"
  end
  return code .. "mov oC0, r0\n"
end

function EnvironmentBumpReflectPS(diffuse, lightMap)
  local text = ""
  for _, cube in ipairs({true, false}) do
    text = text .. string.format('  <PixelShader>\n    <Match Value="Variable:EnvironmentType" Equal="%i" Default="2"/>\n',
      cube and 3 or 2)
      .. '    <Code><![CDATA[\n' .. ReflectCode(cube, diffuse ~= 0, lightMap ~= nil and lightMap ~= 0) .. ']]></Code>\n  </PixelShader>\n'
  end
  return text
end
