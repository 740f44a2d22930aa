-- Vertex shader of the environment bump effects (vs.1.0), loaded with
-- require "EnvironmentBumpVS". Fixed inputs: v0 position, v1 normal, v2
-- texture coordinates, v5 tangent, v6 binormal.
-- Constants the calling description binds:
--   c0-c3  WorldViewProjectionMatrix, c4-c7 WorldViewMatrix (one column per register)
-- Outputs: oT0 bump and oT2 diffuse coordinates, oT1 the view-space normal
-- as environment coordinates; oD0.a the reflection amount: a Fresnel term
-- (1 - N.V)^2 with the flag, else a constant half.

function EnvironmentBumpVS(fresnel)
  local declaration = [[
    <Declaration>
      <Stream>
        <Register Number="0" Type="Float3" Semantics="Position"/>
        <Register Number="1" Type="Float3" Semantics="Normal"/>
        <Register Number="2" Type="Float2" Semantics="TexCoord"/>
      </Stream>
      <Stream>
        <Register Number="5" Type="Float3" Semantics="Tangent"/>
        <Register Number="6" Type="Float3" Semantics="Binormal"/>
      </Stream>
    </Declaration>
]]
  local code = [[
vs.1.0
dcl_position v0
dcl_normal v1
dcl_texcoord0 v2
dcl_tangent v5
dcl_binormal v6
def c10, 0.5, -0.5, 0.5, 1.0
m4x4 oPos, v0, c0
m3x3 r0.xyz, v1, c4
dp3 r0.w, r0, r0
rsq r0.w, r0.w
mul r0.xyz, r0, r0.w
mad oT1.xy, r0, c10, c10.z
mov oT0.xy, v2
mov oT2.xy, v2
mov oD0.xyz, c10.w
]]
  if fresnel ~= 0 then
    code = code .. [[
m4x3 r1.xyz, v0, c4
dp3 r1.w, r1, r1
rsq r1.w, r1.w
mul r1.xyz, r1, -r1.w
dp3 r2.x, r0, r1
add r2.x, c10.w, -r2.x
mul r2.x, r2.x, r2.x
mov oD0.w, r2.x
]]
  else
    code = code .. "mov oD0.w, c10.x\n"
  end
  return '  <VertexShader>\n' .. declaration .. '    <Code><![CDATA[\n' .. code .. ']]></Code>\n  </VertexShader>\n'
end

-- The vertex shader of the ps_2_0 reflection shaders, with the same
-- constants: v0 position, v1 normal, texture coordinate sets from v2 on (set
-- 0, and up to the light map's set when there is one), then tangent and
-- binormal in the second stream. Outputs: oT0 bump and oT2 diffuse
-- coordinates, oT1 the view-space normal (the lookup direction of a cube, or
-- the coordinates of a flat picture), oT3 the light-map coordinates, oD0.a the
-- reflection amount as above.
-- name: when given, later shader elements of the same text can Link to it.
function EnvironmentBumpReflectVS(fresnel, lightIndex, name)
  lightIndex = lightIndex or -1
  -- A whole number from -1 to 7: the loop below runs once per set.
  if type(lightIndex) ~= "number" or lightIndex ~= lightIndex or lightIndex % 1 ~= 0 or lightIndex < -1
      or lightIndex > 7 then
    error(string.format("EnvironmentBumpReflectVS: lightIndex must be a whole number from -1 to 7, not %s",
      tostring(lightIndex)), 2)
  end
  local sets = math.max(0, lightIndex) + 1
  local register = '        <Register Number="%i" Type="%s" Semantics="%s"/>\n'
  local declaration = '    <Declaration>\n      <Stream>\n'
    .. string.format(register, 0, "Float3", "Position") .. string.format(register, 1, "Float3", "Normal")
  local inputs = "dcl_position v0\ndcl_normal v1\n"
  for set = 0, sets - 1 do
    declaration = declaration .. string.format(register, 2 + set, "Float2", "TexCoord")
    inputs = inputs .. string.format("dcl_texcoord%i v%i\n", set, 2 + set)
  end
  local tangent = 2 + sets
  declaration = declaration .. '      </Stream>\n      <Stream>\n'
    .. string.format(register, tangent, "Float3", "Tangent") .. string.format(register, tangent + 1, "Float3", "Binormal")
    .. '      </Stream>\n    </Declaration>\n'
  inputs = inputs .. string.format("dcl_tangent v%i\ndcl_binormal v%i\n", tangent, tangent + 1)
  local code = "vs.1.1\n" .. inputs .. [[
def c10, 0.5, -0.5, 0.5, 1.0
m4x4 oPos, v0, c0
m3x3 r0.xyz, v1, c4
dp3 r0.w, r0, r0
rsq r0.w, r0.w
mul r0.xyz, r0, r0.w
mov oT1.xyz, r0
mov oT0.xy, v2
mov oT2.xy, v2
mov oD0.xyz, c10.w
]]
  if lightIndex >= 0 then code = code .. string.format("mov oT3.xy, v%i\n", 2 + lightIndex) end
  if fresnel ~= 0 then
    code = code .. [[
m4x3 r1.xyz, v0, c4
dp3 r1.w, r1, r1
rsq r1.w, r1.w
mul r1.xyz, r1, -r1.w
dp3 r2.x, r0, r1
add r2.x, c10.w, -r2.x
mul r2.x, r2.x, r2.x
mov oD0.w, r2.x
]]
  else
    code = code .. "mov oD0.w, c10.x\n"
  end
  local head = '  <VertexShader>\n'
  if name then head = string.format('  <VertexShader Name="%s">\n', name) end
  return head .. declaration .. '    <Code><![CDATA[\n' .. code .. ']]></Code>\n  </VertexShader>\n'
end
