#!/usr/bin/env python3
"""Draws the player's own artwork with ImageMagick: the program icon (a leaf
emblem at 16, 32 and 48 pixels) and the loading-screen logo (the "Velmora"
wordmark with a leafy sprig, on transparency, sized for a 1920 x 1080 screen).

    tools/player-art/make_player_art.py            # writes into "Velmora 3D/Resources/Player"

Needs ImageMagick's `convert` and the DejaVu fonts (fonts-dejavu-core).
"""
import math
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "..", "Velmora 3D", "Resources", "Player")
SERIF = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf"
SANS = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"

FOREST = "#1f3d2b"
GOLD = "#c9a85a"
LEAF = "#8fbf5a"
LEAF_DARK = "#5e8f3a"
CREAM = "#f1ead3"


def run(*args):
    subprocess.run(["convert", *args], check=True)


def leaf_path(base, tip, width):
    """A pointed leaf from base to tip; width is its half-width at the middle."""
    (bx, by), (tx, ty) = base, tip
    mx, my = (bx + tx) / 2, (by + ty) / 2
    dx, dy = tx - bx, ty - by
    length = math.hypot(dx, dy)
    nx, ny = -dy / length * width * 2, dx / length * width * 2
    return (f"M {bx:.1f},{by:.1f} Q {mx + nx:.1f},{my + ny:.1f} {tx:.1f},{ty:.1f} "
            f"Q {mx - nx:.1f},{my - ny:.1f} {bx:.1f},{by:.1f} Z")


def leaf_veins(base, tip, width, pairs):
    """Side veins that leave the midrib and sweep towards the tip."""
    (bx, by), (tx, ty) = base, tip
    dx, dy = tx - bx, ty - by
    length = math.hypot(dx, dy)
    ux, uy = dx / length, dy / length
    nx, ny = -uy, ux
    lines = []
    for i in range(pairs):
        t = 0.25 + 0.5 * i / max(pairs - 1, 1)
        px, py = bx + dx * t, by + dy * t
        reach = width * 0.95 * math.sin(math.pi * t)
        for side in (1, -1):
            ex = px + nx * reach * side + ux * reach * 0.7
            ey = py + ny * reach * side + uy * reach * 0.7
            lines.append(f"M {px:.1f},{py:.1f} L {ex:.1f},{ey:.1f}")
    return lines


def leaf_draw(base, tip, width, fill, vein, vein_width, pairs):
    parts = [f"fill '{fill}' stroke none path '{leaf_path(base, tip, width)}'",
             f"fill none stroke '{vein}' stroke-width {vein_width} stroke-linecap round",
             f"path 'M {base[0]:.1f},{base[1]:.1f} L {base[0] + (tip[0] - base[0]) * 0.92:.1f},"
             f"{base[1] + (tip[1] - base[1]) * 0.92:.1f}'"]
    if pairs:
        parts.append(f"stroke-width {vein_width * 0.6:.1f}")
        parts += [f"path '{v}'" for v in leaf_veins(base, tip, width, pairs)]
    return " ".join(parts)


def make_icon(work):
    big = os.path.join(work, "icon512.png")
    emblem = " ".join([
        f"fill '{FOREST}' stroke '{GOLD}' stroke-width 22 circle 256,256 256,22",
        leaf_draw((150, 372), (372, 138), 62, LEAF, FOREST, 13, 3),
        f"fill none stroke '{LEAF_DARK}' stroke-width 12 stroke-linecap round path 'M 150,372 Q 130,400 118,414'",
    ])
    run("-size", "512x512", "xc:none", "-draw", emblem, big)
    sizes = []
    for size in (48, 32, 16):
        path = os.path.join(work, f"icon{size}.png")
        # The smallest sizes drop the veins: they would only blur.
        run(big, "-filter", "Lanczos", "-resize", f"{size}x{size}", "-depth", "8", f"PNG32:{path}")
        sizes.append(path)
    run(*sizes, os.path.join(OUT, "Velmora.ico"))


def make_logo(work):
    # 1024 x 512 with room around the artwork: drawn as it is at 1080 lines.
    width, height = 1024, 512
    canvas = ["-size", f"{width}x{height}", "xc:rgba(0,0,0,0)", "-colorspace", "sRGB", "-type", "TrueColorAlpha"]
    word = os.path.join(work, "word.png")
    run(*canvas,
        "-font", SERIF, "-pointsize", "150", "-fill", CREAM, "-gravity", "center",
        "-annotate", "+0+40", "Velmora",
        "-font", SANS, "-pointsize", "28", "-fill", GOLD, "-kerning", "12",
        "-annotate", "+6+150", "3D SCREENSAVER",
        f"PNG32:{word}")

    # A sprig of three leaves above the wordmark, and two thin rules that frame
    # the subtitle.
    cx = width / 2
    sprig = " ".join([
        leaf_draw((cx - 6, 162), (cx - 104, 108), 15, LEAF_DARK, FOREST, 2.5, 2),
        leaf_draw((cx + 6, 162), (cx + 104, 108), 15, LEAF_DARK, FOREST, 2.5, 2),
        leaf_draw((cx, 166), (cx, 62), 19, LEAF, FOREST, 3, 3),
        f"fill none stroke '{GOLD}' stroke-width 2",
        f"path 'M {cx - 330},396 L {cx - 236},396' path 'M {cx + 236},396 L {cx + 330},396'",
    ])
    art = os.path.join(work, "art.png")
    run(word, "-draw", sprig, f"PNG32:{art}")

    # A soft dark halo keeps the letters crisp over any frame behind them.
    halo = os.path.join(work, "halo.png")
    run(art, "-alpha", "extract", "-blur", "0x10", "-level", "0,60%", "-evaluate", "multiply", "0.55",
        f"PNG:{os.path.join(work, 'mask.png')}")
    run("-size", f"{width}x{height}", "xc:black", os.path.join(work, "mask.png"), "-alpha", "off",
        "-compose", "CopyOpacity", "-composite", f"PNG32:{halo}")
    run(halo, art, "-compose", "over", "-composite", "-depth", "8", f"PNG32:{os.path.join(OUT, 'Logo.png')}")


def main():
    os.makedirs(OUT, exist_ok=True)
    with tempfile.TemporaryDirectory() as work:
        make_icon(work)
        make_logo(work)
    return 0


if __name__ == "__main__":
    sys.exit(main())
