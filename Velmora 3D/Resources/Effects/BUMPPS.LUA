-- Pixel shader of the per-light bump effects (ps.1.1), loaded with require "BumpPS".
-- Textures: t0 diffuse, t1 normal map, t2 normalization cube map (half vector),
-- t3 light map when there is one. v0 is the biased tangent-space light vector
-- and c1 the specular colour the calling description binds; with lightColour
-- set, c0 is the light's diffuse colour (times the material's) that scales
-- the diffuse term.
-- The specular exponent is 2^steps: the power gives the squaring steps
-- (1 to 4); a light map and the light colour need one instruction each, and
-- each takes one step away.

function BumpPS(specularPower, lightMap, lightColour)
  local limit = 4
  if lightMap ~= 0 then limit = limit - 1 end
  if lightColour ~= nil and lightColour ~= 0 then limit = limit - 1 end
  local steps = math.max(1, math.min(specularPower, limit))
  local code = "ps.1.1\ntex t0\ntex t1\ntex t2\n"
  if lightMap ~= 0 then code = code .. "tex t3\n" end
  code = code .. "dp3_sat r0, t1_bx2, v0_bx2\ndp3_sat r1, t1_bx2, t2_bx2\n"
  for i = 1, steps do code = code .. "mul r1, r1, r1\n" end
  code = code .. "mul r0.rgb, r0, t0\n+mov r0.a, t0.a\n"
  if lightMap ~= 0 then code = code .. "mul r0.rgb, r0, t3\n" end
  if lightColour ~= nil and lightColour ~= 0 then code = code .. "mul r0.rgb, r0, c0\n" end
  code = code .. "mad r0.rgb, r1, c1, r0\n"
  return '  <PixelShader>\n    <Code><![CDATA[\n' .. code .. ']]></Code>\n  </PixelShader>\n'
end
