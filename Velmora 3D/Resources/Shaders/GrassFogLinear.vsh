; Grass copies bent by four travelling sine waves that grow towards the blade
; tips, tinted by the same waves, with light-map coordinates from the position
; on the ground and linear fog, fading out before the drawing distance.
; Inputs: v0 position (w 1), v1 (u, v, scale of the copy).
vs.1.1
dcl_position v0
dcl_texcoord0 v1

; Phases of the four waves: direction x, direction y and time.
mov r0, c1
mul r1, c16, r0.x
mad r1, c14, v0.x, r1
mad r1, c15, v0.y, r1

; Fractions of the phases (frc writes two components at a time) to angles of about -pi..pi.
frc r2.xy, r1
mov r3.xy, r1.zwzw
frc r3.xy, r3
mov r2.zw, r3.xyxy
mul r2, r2, c10.x
sub r2, r2, c0.y
mul r2, r2, c17.w

; Four sines by their series: a + a^3 c8.x + a^5 c8.y + a^7 c8.z + a^9 c8.w.
mul r3, r2, r2
mul r4, r3, r2
mad r5, r4, c8.x, r2
mul r4, r4, r3
mad r5, r4, c8.y, r5
mul r4, r4, r3
mad r5, r4, c8.z, r5
mul r4, r4, r3
mad r5, r4, c8.w, r5

; Displacement, held at the foot of the blade (v 1) and free at its tip, in the copy's scale.
dp4 r6.x, r5, c11
dp4 r6.y, r5, c12
dp4 r6.z, r5, c13
sub r7.x, c0.z, v1.y
mul r7.x, r7.x, r7.x
mul r6.xyz, r6.xyz, r7.x
mul r6.xyz, r6.xyz, v1.z
mov r8, v0
add r8.xyz, r8.xyz, r6.xyz
m4x4 oPos, r8, c4

; Tint from the waves: red and blue bias - l * scale.x, green bias - l * scale.z, times the ambient.
dp4 r9.x, r5, c18
mov r10, c19
mad r11.x, -r9.x, r10.x, r10.y
mad r11.y, -r9.x, r10.z, r10.y
mov r11.z, r11.x
mul oD0.xyz, r11.xyz, c38.xyz

; Light-map coordinates over the surface grid (mirrored addressing folds them back).
sub r7.xy, r8.xy, c21.xy
mul r7.xy, r7.xy, c20.xy
sub r7.x, c0.z, r7.x
mov oT0.xyz, v1.xyz
mov oT1.xy, r7.xy

; Distance to the eye from the undisplaced position.
m4x4 r4, v0, c23
dp3 r3.x, r4, r4
rsq r3.y, r3.x
rcp r3.z, r3.y

; Linear fog: (end - distance) / (end - start).
sub r3.w, c22.y, r3.z
mul oFog, r3.w, c22.z

; Fade over the last 1000 units before the drawing distance.
sub r3.w, r3.z, c37.x
mul r3.w, r3.w, c37.y
max r3.w, r3.w, c0.x
min r3.w, r3.w, c0.z
sub oD0.w, c0.z, r3.w
