-- Pixel shader of the per-light bump effects (ps.1.1), loaded with require "BumpPS".
-- Textures: t0 diffuse, t1 normal map, t2 normalization cube map (half vector),
-- t3 light map when there is one. v0 is the biased tangent-space light vector
-- and c1 the specular colour the calling description binds.
-- The specular exponent is 2^steps: the power gives the squaring steps
-- (1 to 4); a light map needs one instruction, so it allows 3 at most.

function BumpPS(specularPower, lightMap)
  local steps = math.max(1, math.min(specularPower, 4))
  if lightMap ~= 0 and steps > 3 then steps = 3 end
  local code = "ps.1.1\ntex t0\ntex t1\ntex t2\n"
  if lightMap ~= 0 then code = code .. "tex t3\n" end
  code = code .. "dp3_sat r0, t1_bx2, v0_bx2\ndp3_sat r1, t1_bx2, t2_bx2\n"
  for i = 1, steps do code = code .. "mul r1, r1, r1\n" end
  code = code .. "mul r0.rgb, r0, t0\n+mov r0.a, t0.a\n"
  if lightMap ~= 0 then code = code .. "mul r0.rgb, r0, t3\n" end
  code = code .. "mad r0.rgb, r1, c1, r0\n"
  return '  <PixelShader>\n    <Code><![CDATA[\n' .. code .. ']]></Code>\n  </PixelShader>\n'
end
