-- Vertex shader of the per-light bump effects (vs.1.1), loaded with require "BumpVS".
-- Constants the calling description binds:
--   c0-c3  WorldViewProjectionMatrix (one column per register)
--   c4-c7  WorldMatrix (one column per register)
--   c8     LightPosition (world space)
--   c9     EyePosition (world space)
-- Outputs: oT0 diffuse and oT1 bump coordinates, oT2 the tangent-space half
-- vector (for the normalization cube map), oT3 light-map coordinates when
-- there is a light map, oD0 the tangent-space light vector biased to 0..1.

function VSRegister(type, number, semantics)
  return string.format('        <Register Number="%i" Type="%s" Semantics="%s"/>\n', number, type, semantics)
end

-- A texture coordinate set of the calling description: a whole number from
-- first to 7 (a device has eight sets), or an error naming the argument. A
-- loop over sets must never see 1e309 or a NaN.
function CoordinateSetArgument(caller, name, value, first)
  if type(value) ~= "number" or value ~= value or value % 1 ~= 0 or value < first or value > 7 then
    error(string.format("%s: %s must be a whole number from %d to 7, not %s", caller, name, first, tostring(value)), 3)
  end
  return value
end

function BumpVS(diffuseIndex, bumpIndex, lightIndex)
  CoordinateSetArgument("BumpVS", "diffuseIndex", diffuseIndex, 0)
  CoordinateSetArgument("BumpVS", "bumpIndex", bumpIndex, 0)
  CoordinateSetArgument("BumpVS", "lightIndex", lightIndex, -1)
  local sets = math.max(diffuseIndex, bumpIndex, lightIndex) + 1
  local declaration = '    <Declaration>\n      <Stream>\n'
    .. VSRegister("Float3", 0, "Position")
    .. VSRegister("Float3", 1, "Normal")
  local inputs = "dcl_position v0\ndcl_normal v1\n"
  for set = 0, sets - 1 do
    declaration = declaration .. VSRegister("Float2", 2 + set, "TexCoord")
    inputs = inputs .. string.format("dcl_texcoord%i v%i\n", set, 2 + set)
  end
  local tangent = 2 + sets
  declaration = declaration .. '      </Stream>\n      <Stream>\n'
    .. VSRegister("Float3", tangent, "Tangent")
    .. VSRegister("Float3", tangent + 1, "Binormal")
    .. '      </Stream>\n    </Declaration>\n'
  inputs = inputs .. string.format("dcl_tangent v%i\ndcl_binormal v%i\n", tangent, tangent + 1)

  local code = "vs.1.1\n" .. inputs .. [[
def c10, 0.5, 0.5, 0.5, 1.0
m4x4 oPos, v0, c0
m4x3 r0.xyz, v0, c4
m3x3 r2.xyz, v1, c4
]] .. string.format("m3x3 r3.xyz, v%i, c4\nm3x3 r4.xyz, v%i, c4\n", tangent, tangent + 1) .. [[
add r1.xyz, c8, -r0
dp3 r1.w, r1, r1
rsq r1.w, r1.w
mul r1.xyz, r1, r1.w
add r5.xyz, c9, -r0
dp3 r5.w, r5, r5
rsq r5.w, r5.w
mul r5.xyz, r5, r5.w
add r5.xyz, r5, r1
dp3 r6.x, r1, r3
dp3 r6.y, r1, r4
dp3 r6.z, r1, r2
mad oD0.xyz, r6, c10, c10
mov oD0.w, c10.w
dp3 oT2.x, r5, r3
dp3 oT2.y, r5, r4
dp3 oT2.z, r5, r2
]] .. string.format("mov oT0.xy, v%i\nmov oT1.xy, v%i\n", 2 + diffuseIndex, 2 + bumpIndex)
  if lightIndex >= 0 then
    code = code .. string.format("mov oT3.xy, v%i\n", 2 + lightIndex)
  end
  return '  <VertexShader Name="BumpVS">\n' .. declaration
    .. '    <Code><![CDATA[\n' .. code .. ']]></Code>\n  </VertexShader>\n'
end
