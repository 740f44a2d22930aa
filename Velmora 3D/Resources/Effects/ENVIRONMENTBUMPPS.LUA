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
