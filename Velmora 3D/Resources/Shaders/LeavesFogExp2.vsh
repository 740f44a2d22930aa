vs.1.1
; Swaying leaves, lit by the waves, squared exponential fog: 1 / 2^((distance x density)^2).
; c0 (0, 0.5, 1, 2)  c1.x wave clock  c4-c7 world-view-projection  c8 sine series  c10.x fraction fix-up
; c11-c13 wind-scaled distortion  c14/c15 wave directions  c16 wave speeds  c17 (4, pi/2, pi, 2 pi)
; c18 lighting wave scale  c19 lighting scale/bias  c20 (fog start, end, 1/(end-start), density)
; c21-c24 world-view  c25.x wave frequency  c26 custom colour
dcl_position v0
dcl_normal v1
dcl_texcoord0 v2
dcl_texcoord1 v3
; the four wave phases at this position and time
mul r0.xy, v0.xy, c25.x
mul r1, c14, r0.x
mad r1, c15, r0.y, r1
mov r11.x, c1.x
mad r1, c16, r11.x, r1
; angles near -pi..pi from the phases' fractions
frc r2.xy, r1
frc r3.xy, r1.zwzw
mov r2.zw, r3.xyxy
mul r2, r2, c10.x
add r2, r2, -c0.y
mul r2, r2, c17.w
; sine series: a + a^3 c8.x + a^5 c8.y + a^7 c8.z + a^9 c8.w
mul r3, r2, r2
mul r4, r3, r2
mad r5, r4, c8.x, r2
mul r4, r4, r3
mad r5, r4, c8.y, r5
mul r4, r4, r3
mad r5, r4, c8.z, r5
mul r4, r4, r3
mad r5, r4, c8.w, r5
; displacement, none at the stalk (v = 1), full at v = 0
dp4 r6.x, r5, c11
dp4 r6.y, r5, c12
dp4 r6.z, r5, c13
add r7.x, c0.z, -v2.y
mul r7.x, r7.x, r7.x
mul r6.xyz, r6.xyz, r7.x
add r8.xyz, v0.xyz, r6.xyz
mov r8.w, c0.z
m4x4 oPos, r8, c4
; colour from the waves' lighting term, times the custom colour
dp4 r11.x, r5, c18
mad r11.y, -c19.x, r11.x, c19.y
mad r11.z, -c19.z, r11.x, c19.y
mul oD0.xyz, r11.yzy, c26.xyz
; opaque, so that the texture's alpha alone decides what the alpha test keeps
mov oD0.w, c0.z
mov oT0.xy, v2
mov oT1.xy, v3
; fog from the undisplaced position's distance to the eye
m4x4 r9, v0, c21
dp3 r10.x, r9, r9
rsq r10.y, r10.x
mul r10.z, r10.x, r10.y
mul r10.w, r10.z, c20.w
mul r10.w, r10.w, r10.w
exp r10.w, -r10.w
mov oFog, r10.w
