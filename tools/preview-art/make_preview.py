#!/usr/bin/env python3
"""Draws the screensaver module's preview picture with ImageMagick: an evening
woodland in silhouette (a glowing sky over three layers of trees in haze,
grass and a few fireflies), 152 x 112 pixels, a baseline JPEG that the
display control panel shows stretched over its little screen.

    tools/preview-art/make_preview.py      # writes "Velmora 3D Settings/Resources/Preview.jpg"

Needs ImageMagick's `convert`. Drawn at four times the size and scaled down
for smooth edges; the random layout is seeded, so a rerun gives the same file.
"""
import math
import os
import random
import subprocess
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "..", "Velmora 3D Settings", "Resources", "Preview.jpg")
W, H = 152 * 4, 112 * 4
HORIZON = int(H * 0.70)


def conifer(x, base, height, width, rnd):
    """A spruce outline: many short tiers of drooping branch tips, widening evenly to the base."""
    tiers = 12 + int(rnd.random() * 5)
    left, right = [], []
    for t in range(tiers):
        f = t / tiers
        y = base - height * 0.08 - (height * 0.92) * f
        outer = width * 0.5 * (1.0 - f) * (0.9 + 0.2 * rnd.random())
        step = height * 0.92 / tiers
        left.append((x - outer, y))
        left.append((x - outer * 0.62, y - step * 0.75))
        right.append((x + outer * (0.9 + 0.2 * rnd.random()), y))
        right.append((x + outer * 0.62, y - step * 0.75))
    tip = (x, base - height)
    trunk = width * 0.05
    return [(x - trunk, base + 2), (x - trunk, base - height * 0.08)] + left + [tip] + list(reversed(right)) + [
        (x + trunk, base - height * 0.08), (x + trunk, base + 2)]


def broadleaf(x, base, height, width, rnd):
    """A round crown of overlapping lobes on a short trunk (as circles and a trunk polygon)."""
    shapes = []
    trunk_w = width * 0.08
    shapes.append(("polygon", [(x - trunk_w, base + 2), (x - trunk_w * 0.6, base - height * 0.45),
                               (x + trunk_w * 0.6, base - height * 0.45), (x + trunk_w, base + 2)]))
    for _ in range(9):
        a = rnd.uniform(0, 2 * math.pi)
        r = rnd.uniform(0, width * 0.28)
        cx = x + math.cos(a) * r
        cy = base - height * 0.62 + math.sin(a) * r * 0.7
        rad = width * rnd.uniform(0.18, 0.28)
        shapes.append(("circle", (cx, cy, rad)))
    return shapes


def poly(points):
    return "polygon " + " ".join(f"{px:.1f},{py:.1f}" for px, py in points)


def layer(fill, rnd, count, base_jitter, hmin, hmax, wscale, broad_share, base):
    cmds = [f"fill {fill}"]
    # Ground band under the trees, gently rolling.
    ground = [(0, H)]
    for i in range(0, W + 16, 16):
        ground.append((i, base + math.sin(i * 0.013 + rnd.random()) * base_jitter))
    ground.append((W, H))
    cmds.append(poly(ground))
    xs = sorted(rnd.uniform(-20, W + 20) for _ in range(count))
    for x in xs:
        b = base + math.sin(x * 0.013) * base_jitter + 4
        h = rnd.uniform(hmin, hmax)
        if rnd.random() < broad_share:
            for kind, shape in broadleaf(x, b, h, h * wscale * 1.6, rnd):
                if kind == "polygon":
                    cmds.append(poly(shape))
                else:
                    cx, cy, rad = shape
                    cmds.append(f"circle {cx:.1f},{cy:.1f} {cx + rad:.1f},{cy:.1f}")
        else:
            cmds.append(poly(conifer(x, b, h, h * wscale, rnd)))
    return cmds


def main():
    rnd = random.Random(1907)
    with tempfile.TemporaryDirectory() as tmp:
        sky = os.path.join(tmp, "sky.png")
        # Sky: deep dusk blue at the top through violet to a warm glow at the horizon.
        subprocess.run(["convert", "-size", f"{W}x{HORIZON + 40}", "gradient:#1b2450-#b5577a", "-size",
                        f"{W}x{H - HORIZON - 40}", "gradient:#b5577a-#f0a860", "-append", sky], check=True)
        glow = os.path.join(tmp, "glow.png")
        # The set sun's glow behind the trees, a little right of centre.
        subprocess.run(["convert", "-size", f"{W}x{H}", "xc:none", "-fill", "#ffc070b0", "-draw",
                        f"ellipse {W * 0.62:.0f},{HORIZON - 10:.0f} {W * 0.40:.0f},{H * 0.22:.0f} 0,360",
                        "-blur", "0x40", glow], check=True)
        stars = []
        for _ in range(26):
            sx, sy = rnd.uniform(0, W), rnd.uniform(0, H * 0.35)
            r = rnd.choice([1.0, 1.2, 1.6])
            stars.append(f"circle {sx:.1f},{sy:.1f} {sx + r:.1f},{sy:.1f}")
        far = layer("#7a5582", rnd, 70, 6, 36, 76, 0.48, 0.15, HORIZON - 6)
        mid = layer("#3a2c52", rnd, 26, 10, 90, 170, 0.45, 0.3, HORIZON + 22)
        near = layer("#120f1e", rnd, 6, 14, 240, 400, 0.42, 0.0, H - 26)
        grass = ["fill #0b0914"]
        for i in range(0, W, 3):
            gh = rnd.uniform(10, 34)
            lean = rnd.uniform(-6, 6)
            grass.append(poly([(i - 2, H), (i + lean, H - 22 - gh), (i + 2, H)]))
        flies = []
        for _ in range(14):
            fx, fy = rnd.uniform(10, W - 10), rnd.uniform(H * 0.72, H * 0.95)
            flies.append(f"circle {fx:.1f},{fy:.1f} {fx + 2.2:.1f},{fy:.1f}")
        big = os.path.join(tmp, "big.png")
        fireflies = os.path.join(tmp, "flies.png")
        subprocess.run(["convert", "-size", f"{W}x{H}", "xc:none", "-fill", "#ffe98a", "-draw", " ".join(flies),
                        "(", "+clone", "-blur", "0x6", ")", "-compose", "screen", "-composite", fireflies], check=True)
        haze = os.path.join(tmp, "haze.png")
        subprocess.run(["convert", "-size", f"{W}x{H}", "xc:none", "-fill", "#d38a9a50", "-draw",
                        f"rectangle 0,{HORIZON - 40} {W},{HORIZON + 30}", "-blur", "0x24", haze], check=True)
        subprocess.run(["convert", sky, glow, "-compose", "screen", "-composite",
                        "-fill", "#fff6e0c0", "-draw", " ".join(stars),
                        "-fill", "#7a5582", "-draw", " ".join(far[1:]),
                        haze, "-compose", "over", "-composite",
                        "-draw", " ".join(mid),
                        "-draw", " ".join(near),
                        "-draw", " ".join(grass),
                        fireflies, "-compose", "screen", "-composite", big], check=True)
        subprocess.run(["convert", big, "-filter", "Lanczos", "-resize", "152x112!", "-strip", "-interlace", "none",
                        "-sampling-factor", "2x2", "-quality", "92", "-type", "TrueColor", f"JPEG:{OUT}"], check=True)
    print("wrote", os.path.relpath(OUT))


if __name__ == "__main__":
    main()
