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
-- tinted by v0. With a specular sampler the specular cube's highlights, read
-- along the same tilted normal, are added.
local function ReflectCode(cube, diffuse, lightMap, specular)
  local code = "ps_2_0\ndef c10, 0.5, 2.0, -1.0, 0.1\ndef c11, 0.5, -0.5, 0.5, 0.0\n"
    .. "dcl t0.xy\ndcl t1.xyz\ndcl v0\ndcl_2d s0\n"
  if cube then code = code .. "dcl_cube s1\n" else code = code .. "dcl_2d s1\n" end
  if diffuse then code = code .. "dcl t2.xy\ndcl_2d s2\n" end
  if lightMap then code = code .. "dcl t3.xy\ndcl_2d s3\n" end
  if specular then code = code .. string.format("dcl_cube s%i\n", specular) end
  code = code .. "texld r0, t0, s0\nmad r0.xyz, r0, c10.y, c10.z\nmad r1.xyz, r0, c10.w, t1\n"
  if specular then code = code .. string.format("texld r6, r1, s%i\n", specular) end
  if not cube then code = code .. "mad r1.xy, r1, c11, c11.z\n" end
  code = code .. "texld r2, r1, s1\n"
  if diffuse then
    code = code .. "texld r3, t2, s2\n"
    if lightMap then code = code .. "texld r4, t3, s3\nmul r3.rgb, r3, r4\n" end
    code = code .. "lrp r0.rgb, v0.a, r2, r3\nmov r0.a, r3.a\n"
  else
    code = code .. "mul r0.rgb, r2, v0\nmov r0.a, v0.a\n"
  end
  if specular then code = code .. "add r0.rgb, r0, r6\n" end
  return code .. "mov oC0, r0\n"
end

-- specular: the stage of the specular cube, or nil for none.
function EnvironmentBumpReflectPS(diffuse, lightMap, specular)
  local text = ""
  for _, cube in ipairs({true, false}) do
    text = text .. string.format('  <PixelShader>\n    <Match Value="Variable:EnvironmentType" Equal="%i" Default="2"/>\n',
      cube and 3 or 2)
      .. '    <Code><![CDATA[\n' .. ReflectCode(cube, diffuse ~= 0, lightMap ~= nil and lightMap ~= 0, specular)
      .. ']]></Code>\n  </PixelShader>\n'
  end
  return text
end

-- The ps.1.4 reflection with highlights. Stages: 0 bump, 1 environment, 2
-- diffuse, 3 light map, 4 specular cube. The first phase tilts the
-- view-space normal (t1) by the bump map; the second reads the environment
-- along it (as a cube, or as coordinates in a flat picture), mixes it over
-- diffuse times light map by v0.a and adds the highlights.
local function ReflectCode14(cube)
  local code = "ps.1.4\ndef c0, 0.1, 0.1, 0.1, 0.0\ndef c1, 0.5, -0.5, 0.0, 0.0\ndef c2, 0.5, 0.5, 0.0, 0.0\n"
    .. "texld r0, t0\ntexcrd r1.xyz, t1\nmad r1.xyz, r0_bx2, c0, r1\nmov r4.xyz, r1\n"
  if not cube then code = code .. "mad r5.xyz, r1, c1, c2\n" end
  code = code .. "phase\n"
  if cube then code = code .. "texld r1, r1\n" else code = code .. "texld r1, r5\n" end
  return code .. "texld r2, t2\ntexld r3, t3\ntexld r4, r4\nmul r2, r2, r3\n"
    .. "lrp r0.rgb, v0.a, r1, r2\n+mov r0.a, r2.a\nadd r0.rgb, r0, r4\n"
end

function EnvironmentSpecularBumpPS14()
  local text = ""
  for _, cube in ipairs({true, false}) do
    text = text .. string.format('  <PixelShader>\n    <Match Value="Variable:EnvironmentType" Equal="%i" Default="2"/>\n',
      cube and 3 or 2)
      .. '    <Code><![CDATA[\n' .. ReflectCode14(cube) .. ']]></Code>\n  </PixelShader>\n'
  end
  return text
end
