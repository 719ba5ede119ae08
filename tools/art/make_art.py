#!/usr/bin/env python3
"""Writes every picture of the game as an SVG file into content/art/.

Flat, friendly style: soft rounded shapes, a dark outline of one width, one highlight per shape.
Shapes, not only colours, tell things apart: spikes are sharp triangles, stars five-pointed,
portals rings with a swirl, lethal sky walls carry a zig-zag edge.

Sprites are sized at 100 picture pixels per world unit (a brick is 100 x 100). Pictures drawn on
meshes (sheets, switches, the wind stream) are stretched over the mesh, so only their proportions
within the file matter.

Usage: python3 tools/art/make_art.py [--out DIR]   (standard library only)
"""

import argparse
import math
import os

OUTLINE = "#2b2340"
LINE = 4  # outline width in picture pixels

# One palette per world: brick face, brick dark, brick light, sky top, sky bottom, hills (near to far).
WORLDS = [
    dict(brick="#d9825b", dark="#a85a3c", light="#f2a982", sky=("#7ec8f0", "#d8f1ff"),
         hills=["#5fae6e", "#76c080", "#95d09a", "#b4dfb5", "#d0ebcf"], accent="#ffd45c"),
    dict(brick="#c99a5b", dark="#93683a", light="#e9c48e", sky=("#f6b36b", "#ffe8c2"),
         hills=["#b06a3c", "#c9844f", "#dca067", "#ebbf88", "#f5d9ae"], accent="#fff1a8"),
    dict(brick="#7d9fd6", dark="#54709f", light="#a9c4ee", sky=("#a7d8f5", "#f2fbff"),
         hills=["#5f86b8", "#7fa3cf", "#a2c0e2", "#c4daf0", "#e3eff9"], accent="#ffffff"),
    dict(brick="#8dbb5a", dark="#5f8a37", light="#b8dc8a", sky=("#8fd6c4", "#e4fbf3"),
         hills=["#2f7a4f", "#3f9462", "#5aae78", "#84c899", "#b3dfc0"], accent="#fff08a"),
    dict(brick="#b07cc6", dark="#7d5090", light="#d4a8e6", sky=("#3c3a78", "#8a74b8"),
         hills=["#2d2a5a", "#3d3970", "#524c88", "#6b63a0", "#8a80b8"], accent="#ffe27a"),
    dict(brick="#8a8f9c", dark="#5e626d", light="#b6bbc6", sky=("#1f2540", "#4a4f78"),
         hills=["#1a1d30", "#262a44", "#343958", "#474d6e", "#5d6386"], accent="#ff8a5c"),
]


def svg(w, h, body, view=None):
    vb = view or f"0 0 {w} {h}"
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="{vb}">\n'
            f'{body}\n</svg>\n')


def rrect(x, y, w, h, r, fill, stroke=OUTLINE, sw=LINE, extra=""):
    s = f' stroke="{stroke}" stroke-width="{sw}"' if stroke else ""
    return f'<rect x="{x}" y="{y}" width="{w}" height="{h}" rx="{r}" fill="{fill}"{s}{extra}/>'


def circle(cx, cy, r, fill, stroke=OUTLINE, sw=LINE, extra=""):
    s = f' stroke="{stroke}" stroke-width="{sw}"' if stroke else ""
    return f'<circle cx="{cx:.1f}" cy="{cy:.1f}" r="{r:.1f}" fill="{fill}"{s}{extra}/>'


def poly(points, fill, stroke=OUTLINE, sw=LINE, extra=""):
    pts = " ".join(f"{x:.1f},{y:.1f}" for x, y in points)
    s = f' stroke="{stroke}" stroke-width="{sw}" stroke-linejoin="round"' if stroke else ""
    return f'<polygon points="{pts}" fill="{fill}"{s}{extra}/>'


def path(d, fill="none", stroke=OUTLINE, sw=LINE, extra=""):
    s = f' stroke="{stroke}" stroke-width="{sw}" stroke-linecap="round" stroke-linejoin="round"' if stroke else ""
    return f'<path d="{d}" fill="{fill}"{s}{extra}/>'


def star_points(cx, cy, outer, inner, n=5, turn=-90):
    pts = []
    for i in range(n * 2):
        r = outer if i % 2 == 0 else inner
        a = math.radians(turn + i * 180 / n)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def glow(cx, cy, r, colour, gid):
    return (f'<defs><radialGradient id="{gid}"><stop offset="0" stop-color="{colour}" stop-opacity="0.85"/>'
            f'<stop offset="0.5" stop-color="{colour}" stop-opacity="0.35"/>'
            f'<stop offset="1" stop-color="{colour}" stop-opacity="0"/></radialGradient></defs>'
            f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="url(#{gid})"/>')


# ---------------------------------------------------------------- bricks and blocks

def brick(p):
    return svg(100, 100, "".join([
        rrect(3, 3, 94, 94, 12, p["brick"]),
        rrect(9, 9, 82, 20, 8, p["light"], stroke=None),
        path("M 8 52 H 92 M 50 52 V 92 M 30 12 V 52 M 72 12 V 52", stroke=p["dark"], sw=4),
        rrect(3, 3, 94, 94, 12, "none"),
    ]))


def ice():
    return svg(100, 100, "".join([
        rrect(3, 3, 94, 94, 14, "#bfeaff"),
        poly([(14, 70), (40, 14), (52, 14), (26, 70)], "#ffffff", stroke=None, extra=' opacity="0.75"'),
        poly([(50, 86), (76, 30), (84, 30), (58, 86)], "#ffffff", stroke=None, extra=' opacity="0.6"'),
        rrect(3, 3, 94, 94, 14, "none", stroke="#3d7fa8"),
    ]))


def jelly():
    return svg(100, 100, "".join([
        path("M 6 30 Q 6 8 28 10 Q 50 4 72 10 Q 94 8 94 30 L 94 80 Q 94 96 78 95 L 22 95 Q 6 96 6 80 Z",
             fill="#ff8fc8"),
        path("M 16 28 Q 20 18 32 18", stroke="#ffffff", sw=6),
        circle(30, 60, 7, "#ffd0ea", stroke=None), circle(62, 44, 5, "#ffd0ea", stroke=None),
        circle(70, 72, 9, "#ffd0ea", stroke=None),
    ]))


def sand_brick():
    dots = "".join(circle(x, y, 3, "#b98a4a", stroke=None)
                   for x, y in [(20, 30), (44, 22), (70, 34), (30, 58), (58, 54), (80, 66), (22, 80), (50, 78)])
    return svg(100, 100, "".join([
        rrect(3, 3, 94, 94, 10, "#f0cf8a"), dots,
        path("M 54 4 L 46 30 L 58 44", stroke="#b98a4a", sw=3),
        rrect(3, 3, 94, 94, 10, "none", stroke="#8a6230"),
    ]))


def sand_crumble():
    bits = "".join(poly([(x, y), (x + 10, y - 4), (x + 8, y + 8)], "#f0cf8a", sw=2)
                   for x, y in [(10, 20), (40, 12), (70, 26), (22, 56), (56, 50), (78, 70), (34, 82)])
    return svg(100, 100, bits)


def rope_brick(p):
    return svg(100, 100, "".join([
        rrect(3, 3, 94, 94, 12, p["brick"]),
        rrect(9, 9, 82, 20, 8, p["light"], stroke=None),
        path("M 50 -2 V 30", stroke="#8a5a2b", sw=8),
        circle(50, 50, 20, "none", stroke="#8a5a2b", sw=8),
        circle(50, 50, 20, "none", stroke="#e2b06a", sw=3),
        rrect(3, 3, 94, 94, 12, "none"),
    ]))


def spike():
    # Three sharp teeth in the lower half of the cell: plainly a hazard by outline alone.
    teeth = [rrect(6, 90, 88, 8, 3, "#7a8296", sw=3)]
    for i in range(3):
        x0 = 6 + i * 29.3
        teeth.append(poly([(x0, 92), (x0 + 14.7, 46), (x0 + 29.3, 92)], "#e4e8f0"))
        teeth.append(poly([(x0 + 14.7, 50), (x0 + 21, 72), (x0 + 14.7, 90)], "#a6afc2", stroke=None))
    return svg(100, 100, "".join(teeth))


def sky_wall():
    # A lethal cell: dark storm cloud with a zig-zag lightning edge.
    zig = "M 8 72 L 24 58 L 34 72 L 50 56 L 62 72 L 76 58 L 92 72"
    return svg(100, 100, "".join([
        rrect(3, 3, 94, 94, 10, "#4b4f6e"),
        circle(30, 34, 18, "#5d6288", stroke=None), circle(62, 30, 22, "#5d6288", stroke=None),
        path(zig, stroke="#ffd84a", sw=6),
        poly([(46, 78), (56, 78), (50, 96)], "#ffd84a", sw=2),
        rrect(3, 3, 94, 94, 10, "none"),
    ]))


def box():
    return svg(100, 100, "".join([
        rrect(4, 4, 92, 92, 8, "#c88a4a"),
        path("M 14 14 L 86 86 M 86 14 L 14 86", stroke="#8e5a2a", sw=8),
        rrect(14, 14, 72, 72, 4, "none", stroke="#8e5a2a", sw=5),
        rrect(4, 4, 92, 92, 8, "none"),
    ]))


def box_track():
    ties = "".join(rrect(x, 40, 8, 20, 2, "#7a6a5a", stroke=None) for x in range(60, 441, 40))
    return svg(500, 100, "".join([ties, rrect(50, 44, 400, 12, 6, "#a99888", stroke="#5a4a3a", sw=3)]))


def track_stop():
    return svg(100, 100, "".join([
        rrect(36, 20, 28, 60, 8, "#e86a5a"),
        rrect(36, 36, 28, 10, 0, "#ffffff", stroke=None), rrect(36, 56, 28, 10, 0, "#ffffff", stroke=None),
        rrect(36, 20, 28, 60, 8, "none"),
    ]))


def wind_brick(on, group):
    col = "#6fd3e8" if group == "a" else "#f0a0e0"
    fan = col if on else "#9aa0ad"
    blades = "".join(
        f'<ellipse cx="50" cy="32" rx="9" ry="17" fill="{fan}" stroke="{OUTLINE}" stroke-width="3" '
        f'transform="rotate({a} 50 50)"/>' for a in (0, 120, 240))
    mark = circle(50, 50, 7, "#ffffff" if on else "#6a7080", sw=3)
    return svg(100, 100, "".join([rrect(3, 3, 94, 94, 14, "#d8dce6"), circle(50, 50, 38, "#eef0f5", sw=3),
                                  blades, mark, rrect(3, 3, 94, 94, 14, "none")]))


def wind_stream():
    # Stretched over four cells: soft streaks and chevrons pointing the way the wind blows (+x).
    streaks = "".join(path(f"M {x} {y} H {x + l}", stroke="#ffffff", sw=4, extra=' opacity="0.7"')
                      for x, y, l in [(10, 20, 90), (140, 30, 120), (40, 50, 140), (220, 62, 110),
                                      (90, 78, 130), (260, 14, 100), (300, 44, 80)])
    chevrons = "".join(path(f"M {x} 32 L {x + 18} 50 L {x} 68", stroke="#4aa8cc", sw=6, extra=' opacity="0.75"')
                       for x in (70, 170, 270, 370))
    return svg(400, 100, rrect(0, 8, 400, 84, 40, "#9fe0f5", stroke=None, extra=' opacity="0.3"') + streaks + chevrons)


def wind_switch(on, group):
    col = "#6fd3e8" if group == "a" else "#f0a0e0"
    knob_y = 34 if on else 66
    return svg(100, 100, "".join([
        rrect(22, 10, 56, 80, 16, "#eef0f5"),
        rrect(40, 22, 20, 56, 10, "#9aa0ad", sw=3),
        circle(50, knob_y, 16, col if on else "#c9ccd6"),
        path("M 42 32 L 50 24 L 58 32" if on else "M 42 66 L 58 66", stroke=OUTLINE, sw=3)
        if on else circle(50, knob_y, 5, "#6a7080", stroke=None),
    ]))


def lift_platform():
    return svg(100, 20, "".join([
        rrect(2, 2, 96, 16, 6, "#7c88a8", sw=3),
        path("M 14 10 H 86", stroke="#c7d0e6", sw=4),
    ]))


def lift_switch(on):
    # Lies at the bottom of its cell; pressed, its button sinks in and lights.
    top = 84 if on else 70
    return svg(100, 100, "".join([
        rrect(14, 88, 72, 10, 4, "#5a627a", sw=3),
        rrect(26, top, 48, 98 - top - 8 + 8, 8, "#7ee08a" if on else "#e86a5a", sw=3),
    ]))


# ---------------------------------------------------------------- goals and things

def star(grey=False):
    fill, dark = ("#c9ccd6", "#8a8f9c") if grey else ("#ffd54a", "#e89a1a")
    return svg(70, 70, "".join([
        poly(star_points(35, 37, 32, 14), fill),
        poly(star_points(35, 37, 18, 8), dark, stroke=None, extra=' opacity="0.35"'),
        circle(26, 28, 4, "#ffffff", stroke=None, extra=' opacity="0.8"'),
    ]))


def star_glow(grey=False):
    return svg(110, 110, glow(55, 55, 55, "#c9ccd6" if grey else "#fff0a0", "g"))


def portal():
    # A ring with a swirl: round and open, never pointed.
    swirl = path("M 50 50 m -4 0 a 4 4 0 1 1 8 0 a 10 10 0 1 1 -18 2 a 18 18 0 1 1 30 8",
                 stroke="#ffffff", sw=5)
    return svg(100, 100, "".join([
        circle(50, 50, 42, "#8f6ff0", sw=LINE),
        circle(50, 50, 30, "#4b2f9e", stroke="#c8b8ff", sw=6),
        swirl,
    ]))


def boss_portal():
    swirl = path("M 50 50 m -4 0 a 4 4 0 1 1 8 0 a 10 10 0 1 1 -18 2 a 18 18 0 1 1 30 8",
                 stroke="#ffd0c0", sw=5)
    return svg(100, 100, "".join([circle(50, 50, 42, "#e0503c"), circle(50, 50, 30, "#6a1e28", stroke="#ff9a80", sw=6),
                                  swirl]))


def boss_portal_glow():
    return svg(140, 140, glow(70, 70, 70, "#ff8a6a", "g"))


def teleporter(dest=False):
    ring = "#5ad0b0" if not dest else "#a0e8d4"
    arrows = (path("M 50 70 V 30 M 38 42 L 50 30 L 62 42", stroke="#ffffff", sw=6) if not dest else
              path("M 50 30 V 70 M 38 58 L 50 70 L 62 58", stroke="#ffffff", sw=6))
    return svg(100, 100, "".join([
        f'<ellipse cx="50" cy="86" rx="40" ry="10" fill="{ring}" stroke="{OUTLINE}" stroke-width="{LINE}"/>',
        rrect(18, 14, 64, 70, 30, ring, extra=' opacity="0.45"'), arrows,
    ]))


def tutor_target():
    return svg(100, 100, "".join([
        circle(50, 50, 40, "none", stroke="#ffffff", sw=6, extra=' stroke-dasharray="14 10" opacity="0.85"'),
        circle(50, 50, 8, "#ffffff", stroke=None, extra=' opacity="0.85"'),
    ]))


def firefly(frame):
    a = [0.35, 0.6, 1.0, 0.6][frame]
    wing = [10, 6, 2, 6][frame]
    return svg(40, 40, "".join([
        glow(20, 20, 20, "#fff6a0", f"f{frame}").replace('stop-opacity="0.85"', f'stop-opacity="{a:.2f}"'),
        f'<ellipse cx="13" cy="{16 - wing / 4:.1f}" rx="6" ry="{wing / 2 + 2:.1f}" fill="#ffffff" opacity="0.7"/>',
        f'<ellipse cx="27" cy="{16 - wing / 4:.1f}" rx="6" ry="{wing / 2 + 2:.1f}" fill="#ffffff" opacity="0.7"/>',
        circle(20, 22, 6, "#ffe860", stroke=OUTLINE, sw=2),
    ]))


def boss():
    # A grumpy horned blob: same outline style as the hero, darker and spiky on top.
    return svg(100, 100, "".join([
        poly([(22, 34), (28, 6), (42, 26)], "#f2e6d0", sw=3), poly([(78, 34), (72, 6), (58, 26)], "#f2e6d0", sw=3),
        path("M 10 60 Q 10 20 50 20 Q 90 20 90 60 Q 90 94 50 94 Q 10 94 10 60 Z", fill="#7a3b8f"),
        path("M 28 44 L 44 52 M 72 44 L 56 52", stroke=OUTLINE, sw=5),
        circle(38, 58, 6, "#ffffff", sw=3), circle(62, 58, 6, "#ffffff", sw=3),
        circle(39, 59, 3, OUTLINE, stroke=None), circle(61, 59, 3, OUTLINE, stroke=None),
        path("M 38 78 L 44 72 L 50 78 L 56 72 L 62 78", stroke="#ffffff", sw=3),
    ]))


def ui_phone():
    return svg(48, 80, "".join([
        rrect(4, 4, 40, 72, 8, "#ffffff", stroke="#2b2340", sw=3),
        rrect(9, 12, 30, 50, 3, "#7ec8f0", stroke=None),
        circle(24, 69, 3.5, "#2b2340", stroke=None),
    ]))


# ---------------------------------------------------------------- the character

BODY, BODY_DARK, CHEEK = "#ffb347", "#e08a2a", "#ff8a80"
# How far the character walks while one cell of the sheet shows, in picture pixels: 2.3 units a
# second (CharacterMovement.moveSpeed) for 8 frames of 60 a second (AniPlay.speed of the
# character), at 100 pixels a unit.
WALK_STEP = 2.3 * 8 / 60 * 100


def hero_pose(row, frame):
    """What a cell of the sheet shows: its kind, the way it faces (1 right, -1 left, 0 ahead)
    and its frame within its own run of cells. The eighth row holds three frames of falling
    right, three of falling left, then landing right and landing left."""
    if row == 0:
        return "idle", 0, frame
    if row in (1, 2):
        return "walk", 1 if row == 1 else -1, frame
    if row in (3, 4):
        return "push", 1 if row == 3 else -1, frame
    if row in (5, 6):
        return "jump", 1 if row == 5 else -1, frame % 4
    if frame < 6:
        return "fall", 1 if frame < 3 else -1, frame % 3
    return "land", 1 if frame == 6 else -1, 0


def hero_cell(x0, y0, row, frame, floating=False):
    """One 100 x 100 cell of the sheet: a round little character."""
    kind, facing, f = hero_pose(row, frame)
    cx, cy = x0 + 50, y0 + 56
    t = f / 8.0 * 2 * math.pi
    bob, lean, step, squash = 0.0, 0.0, 0.0, 1.0
    if kind == "idle":  # slow breathing
        squash = 1 + 0.04 * math.sin(t)
    elif kind == "walk":  # quick short steps; one foot is on the ground in every cell
        bob = -4 if f % 2 else -1
    elif kind == "push":  # leaning into the push, legs working
        lean = 10 * facing
        step = math.sin(t) * 6
    elif kind == "jump":  # rising: stretched tall, feet tucked, hands up
        squash = [1.14, 1.10, 1.13, 1.09][f]
        bob = [-6, -8, -7, -8][f]
    elif kind == "fall":  # falling: a little wide, hands flung up, feet dangling
        squash = 0.96
        bob = -7
        if floating:  # carried across by the wind: leaning into the drift
            squash, bob, lean = 1.0, -2, 8 * facing
    elif kind == "land":  # touching down: squashed flat, feet apart
        squash = 0.8 if not floating else 0.9
    r = 33
    ry = r * squash
    rx = r / math.sqrt(squash)
    cy += bob + (r - ry)
    parts = []
    # feet
    if floating:
        gx = cx - lean * 0.6
        parts.append(f'<ellipse cx="{gx:.1f}" cy="{y0 + 94:.1f}" rx="18" ry="4" fill="#9fe6ff" opacity="0.6"/>')
    else:
        for side in (-1, 1):
            fx = cx + side * 13 + (step * side if kind == "push" else 0) + lean * 0.3
            fy = y0 + 92
            if kind == "walk":
                # Two strides a run of eight cells, the feet half a stride apart. A foot is down
                # for two cells and moves back by WALK_STEP between them, as far as the character
                # walks while a cell shows, so it stays where it was put down; then it is lifted
                # and carried forward for the next step.
                phase = (f + (2 if side > 0 else 0)) % 4
                fx += facing * WALK_STEP * [0.5, -0.5, -0.25, 0.25][phase]
                fy -= 0 if phase < 2 else 6
            if kind == "jump":
                fx = cx + side * 9
                fy = cy + ry - 2
            elif kind == "fall":
                fx = cx + side * 16
                fy = cy + ry + 3 + 3 * math.sin(f * 2.1 + side)
            elif kind == "land":
                fx = cx + side * 20
            parts.append(f'<ellipse cx="{fx:.1f}" cy="{fy:.1f}" rx="10" ry="6" fill="{BODY_DARK}" '
                         f'stroke="{OUTLINE}" stroke-width="3"/>')
    bx = cx + lean * 0.5
    parts.append(f'<ellipse cx="{bx:.1f}" cy="{cy:.1f}" rx="{rx:.1f}" ry="{ry:.1f}" fill="{BODY}" '
                 f'stroke="{OUTLINE}" stroke-width="{LINE}"/>')
    parts.append(f'<ellipse cx="{bx - 10:.1f}" cy="{cy - ry * 0.5:.1f}" rx="9" ry="5" fill="#ffffff" opacity="0.55"/>')
    # hands: both forward and flat against a push; held out on the way up; flung up and waving
    # in a fall; trailing behind in a drift; held out beside the body while floating
    if kind == "push":
        hx = bx + facing * (rx + 4)
        parts.append(circle(hx, cy + 4, 7, BODY, sw=3))
    elif kind == "jump":
        for side in (-1, 1):
            parts.append(circle(bx + side * (rx + 3), cy - ry * 0.3 - 2 * (f % 2), 6, BODY, sw=3))
    elif kind == "fall" and floating:
        for side in (-1, 1):
            parts.append(circle(bx - facing * (rx + 1) + side * 3, cy - 4 + side * 9 + 2 * math.sin(f * 2.1), 6, BODY, sw=3))
    elif kind == "fall":
        for side in (-1, 1):
            wave = 4 * math.sin(f * 2.1 + side * 1.5)
            parts.append(circle(bx + side * (rx + 5), cy - ry * 0.6 + wave, 6, BODY, sw=3))
    elif floating:
        for side in (-1, 1):
            parts.append(circle(bx + side * (rx + 2), cy - 6 + 4 * math.sin(t + side), 6, BODY, sw=3))
    # face
    ex = bx + facing * 7
    ey = cy - 4 - (3 if kind == "jump" else 0)  # looking up on the way up
    blink = kind == "idle" and f == 7
    for side in (-1, 1):
        x = ex + side * 9
        if blink:
            parts.append(path(f"M {x - 4:.1f} {ey:.1f} H {x + 4:.1f}", sw=3))
        elif kind == "land":  # eyes pressed shut by the bump
            parts.append(path(f"M {x - 4:.1f} {ey + 1:.1f} Q {x:.1f} {ey - 4:.1f} {x + 4:.1f} {ey + 1:.1f}", sw=3))
        else:
            eye_ry = 7 if kind == "fall" else 6
            parts.append(f'<ellipse cx="{x:.1f}" cy="{ey:.1f}" rx="4" ry="{eye_ry}" fill="{OUTLINE}"/>')
            parts.append(circle(x + 1.5, ey - 2.5, 1.6, "#ffffff", stroke=None))
    parts.append(circle(ex - 17, cy + 7, 4, CHEEK, stroke=None, extra=' opacity="0.8"'))
    parts.append(circle(ex + 17, cy + 7, 4, CHEEK, stroke=None, extra=' opacity="0.8"'))
    if kind == "push":
        parts.append(path(f"M {ex - 5:.1f} {cy + 9:.1f} H {ex + 5:.1f}", sw=3))  # effort
    elif kind == "fall" and not floating:
        parts.append(f'<ellipse cx="{ex:.1f}" cy="{cy + 10:.1f}" rx="4" ry="5" fill="{OUTLINE}"/>')  # "oh!"
    else:
        parts.append(path(f"M {ex - 6:.1f} {cy + 7:.1f} Q {ex:.1f} {cy + 13:.1f} {ex + 6:.1f} {cy + 7:.1f}", sw=3))
    return "".join(parts)


def player_sheet(floating=False):
    # 8 x 8 cells, row 1 (top) first: idle, walk right, walk left, push right, push left, jump
    # right, jump left (rising), and a row of falling and landing (see hero_pose).
    cells = []
    for row in range(8):
        for col in range(8):
            cells.append(hero_cell(col * 100, row * 100, row, col, floating))
    return svg(800, 800, "".join(cells))


# ---------------------------------------------------------------- backgrounds

def hills(width, base, amp, waves, phase, colour, height):
    pts = [(0, height)]
    n = 48
    for i in range(n + 1):
        x = width * i / n
        y = base - amp * (0.6 * math.sin(x / width * waves * 2 * math.pi + phase)
                          + 0.4 * math.sin(x / width * waves * 5.3 * math.pi + phase * 2))
        pts.append((x, y))
    pts.append((width, height))
    return poly(pts, colour, stroke=None)


# The layers turn with the level, so they reach beyond the 16-unit-wide view whichever way it
# stands, with room for the parallax: 26 by 18 units. The scenery is drawn in the middle 14
# units of the height (BG_PAD of extra sky above it and ground below), where the upright view
# looks.
BG_W, BG_H, BG_PAD = 2600, 1800, 200
BG_SCENE_H = BG_H - 2 * BG_PAD


def trees(width, base, colour, seed):
    # Round-topped trees standing on a hill line, spaced unevenly.
    parts, x = [], 80 + seed * 37 % 120
    while x < width - 60:
        h = 60 + (x * 7 + seed * 13) % 50
        parts.append(rrect(x - 8, base - h * 0.45, 16, h * 0.5, 4, colour, stroke=None))
        parts.append(circle(x, base - h * 0.75, h * 0.45, colour, stroke=None))
        x += 150 + (x * 11 + seed * 29) % 170
    return "".join(parts)


def background(layer):
    # Neutral light greys: each world's art scene tints the layers with its own colours, darker
    # for nearer layers. Layer 0 is the nearest; 6 the far sky, the only opaque one.
    if layer == 6:
        body = ('<defs><linearGradient id="s" x1="0%" y1="0%" x2="0%" y2="100%"><stop offset="0" stop-color="#e4e4e4"/>'
                f'<stop offset="1" stop-color="#ffffff"/></linearGradient></defs><rect width="{BG_W}" height="{BG_H}" fill="url(#s)"/>')
        return svg(BG_W, BG_H, body)
    if layer == 5:  # sun and clouds
        parts = [circle(BG_W * 0.78, BG_PAD + BG_SCENE_H * 0.22, 90, "#ffffff", stroke=None)]
        for x, y, s in [(300, 260, 1.0), (900, 180, 0.7), (1500, 320, 0.9), (2100, 200, 0.6)]:
            for dx, dy, r in [(0, 0, 60), (60, -20, 70), (130, 0, 55), (60, 20, 60)]:
                parts.append(circle(x + dx * s, BG_PAD + y + dy * s, r * s, "#ffffff", stroke=None, extra=' opacity="0.85"'))
        return svg(BG_W, BG_H, "".join(parts))
    # Hills: the nearer the layer, the lower it sits and the gentler its swell, so the level
    # in front stays easy to read.
    base = BG_PAD + BG_SCENE_H * [0.90, 0.82, 0.74, 0.66, 0.58][layer]
    amp = [30, 45, 60, 70, 80][layer]
    body = hills(BG_W, base, amp, 2 + layer, layer * 1.7, "#f2f2f2", BG_H)
    if layer in (1, 2):
        body = trees(BG_W, base - amp * 0.2, "#e2e2e2", layer) + body
    body += hills(BG_W, base + 40, amp * 0.6, 3 + layer, layer * 2.3, "#e8e8e8", BG_H)
    return svg(BG_W, BG_H, body)


def grass():
    # Pale green blades: light enough for a world's art scene to tint them to its own colour,
    # and still grass-coloured where a level places grass untinted.
    blades = []
    for i in range(30):
        x = 10 + i * 13
        h = 30 + (i * 37 % 23)
        blades.append(path(f"M {x} 80 Q {x + 4} {80 - h / 2} {x + 8} {80 - h}",
                           stroke="#d6e8c0" if i % 2 else "#bcd8a0", sw=6))
    return svg(420, 80, "".join(blades))


def strip():
    # Four frames side by side: a twinkling sparkle.
    parts = []
    for f, s in enumerate([0.5, 0.8, 1.0, 0.7]):
        parts.append(poly(star_points(50 + f * 100, 50, 40 * s, 10 * s, n=4, turn=0), "#ffffff", stroke=None,
                          extra=' opacity="0.85"'))
    return svg(400, 100, "".join(parts))


# ---------------------------------------------------------------- menu pieces
#
# Each menu picture is drawn at the size of the rectangle that shows it (canvas units at the
# 1280 x 720 reference), so an Image that stretches it to its rect keeps round corners round and
# every outline of one width. The menus share the game's look: the same rounded shapes, one
# highlight, and an ink outline that reads on the dark night-blue backdrop.

UI_INK = "#111829"
UI_FACE = ("#6183c9", "#4262a3")    # button face, top to bottom
UI_LIP = "#2a3c6a"                  # the button's lower edge

# Buttons by name: their rectangle in the menus.
UI_BUTTONS = {
    "ui_button": (360, 64),         # main menu, agreement, in-level menus
    "ui_button_back": (240, 60),    # Back in the corner of the full-screen menus
    "ui_button_lang": (300, 60),    # one language
    "ui_button_wide": (490, 44),    # options: the fullscreen switch
    "ui_button_key": (240, 44),     # options: one key of an action
    "ui_button_step": (64, 44),     # options: - and + of a volume
    "ui_button_option": (260, 56),  # options: Defaults and Back
    "ui_button_skip": (240, 70),    # the cutscene's Skip
    "ui_button_link": (400, 56),    # the agreement: the two documents
    "ui_level": (120, 120),         # one level of the level selection
}

# Panels are put together from plain fills and four corner pictures (content/prefabs/menu_window*),
# so that a large panel costs no large picture: PANEL_KINDS holds each kind's body colour,
# and PANEL_CORNER the corners' radius and PANEL_LINE the outline's width, in canvas units.
PANEL_CORNER, PANEL_LINE = 34, 6
PANEL_KINDS = {"": "#2d3b5d", "_fail": "#58293a", "_success": "#275237"}
PANEL_CORNERS = {"tl": (1, 1), "tr": (0, 1), "br": (0, 0), "bl": (1, 0)}  # the disc's centre, in corner sizes


def vgrad(gid, top, bottom):
    return (f'<defs><linearGradient id="{gid}" x1="0%" y1="0%" x2="0%" y2="100%"><stop offset="0" stop-color="{top}"/>'
            f'<stop offset="1" stop-color="{bottom}"/></linearGradient></defs>')


def ui_panel_corner(body, corner):
    # A quarter of a disc in the panel's body colour with the ink outline along its rim.
    r = PANEL_CORNER
    cx, cy = (c * r for c in PANEL_CORNERS[corner])
    return svg(r, r, circle(cx, cy, r - PANEL_LINE / 2, body, stroke=UI_INK, sw=PANEL_LINE))


def ui_button(w, h, face=UI_FACE, lip=UI_LIP, ring=None):
    # A raised key: the face over a darker lower edge, with a soft highlight on its upper half.
    depth = max(4, round(h * 0.09))
    r = min(22, (h - 6 - depth) / 2)
    fh = h - 6 - depth
    parts = [vgrad("g", *face),
             rrect(3, 3 + depth, w - 6, fh, r, lip, stroke=UI_INK, sw=3),
             rrect(3, 3, w - 6, fh, r, "url(#g)", stroke=UI_INK, sw=3),
             rrect(3 + r * 0.7, 7, w - 6 - r * 1.4, fh * 0.32, fh * 0.16, "#ffffff", stroke=None,
                   extra=' opacity="0.16"')]
    if ring:
        parts.append(rrect(1.5, 1.5, w - 3, h - 3, r + 1.5, "none", stroke=ring, sw=3))
    return svg(w, h, "".join(parts))


# The menus' backdrop is a night sky: plain bands of colour (cheap fills, no picture) from
# SKY_TOP down to SKY_BOTTOM, stars and a moon above, and quiet hills along the bottom. Only the
# stars, the moon and the hills are pictures, so that no picture covers the whole screen.
SKY_TOP, SKY_BOTTOM = "#2a4272", "#121a30"
SKY_BANDS = 24


def sky_bands():
    """The backdrop's bands, top first, as "#rrggbbff" colours."""
    a = [int(SKY_TOP[i:i + 2], 16) for i in (1, 3, 5)]
    b = [int(SKY_BOTTOM[i:i + 2], 16) for i in (1, 3, 5)]
    out = []
    for k in range(SKY_BANDS):
        t = k / (SKY_BANDS - 1)
        out.append("#" + "".join(f"{round(x + (y - x) * t):02x}" for x, y in zip(a, b)) + "ff")
    return out


def ui_stars():
    # Half the sky's width: shown twice, side by side, along the top of the screen.
    w, h = 640, 300
    parts, seed = [], 7
    for i in range(36):
        seed = (seed * 1103515245 + 12345) % 2147483648
        x, y = seed % w, (seed // w) % h
        parts.append(circle(x, y, 1.2 + (i % 3) * 0.6, "#ffffff", stroke=None,
                            extra=f' opacity="{0.25 + (i % 4) * 0.12:.2f}"'))
    return svg(w, h, "".join(parts))


def ui_moon():
    return svg(96, 96, "".join([
        circle(48, 48, 44, "#f3e9c6", stroke=None, extra=' opacity="0.9"'),
        circle(34, 38, 8, "#e2d6ae", stroke=None), circle(60, 62, 6, "#e2d6ae", stroke=None),
    ]))


def ui_hills():
    # The bottom 200 units of the screen: three rows of hills in the sky's darker blues.
    w, h, top = 1280, 200, 520
    return svg(w, h, "".join([
        f'<g transform="translate(0 {-top})">', hills(w, 580, 30, 2, 0.8, "#1c2a4c", top + h),
        hills(w, 630, 24, 3, 2.1, "#152040", top + h), hills(w, 680, 14, 4, 3.3, "#10182f", top + h), "</g>",
    ]))


def ui_lock():
    return svg(64, 64, "".join([
        path("M 20 30 V 22 A 12 12 0 0 1 44 22 V 30", stroke=UI_INK, sw=11),
        path("M 20 30 V 22 A 12 12 0 0 1 44 22 V 30", stroke="#c9ccd6", sw=6),
        rrect(12, 28, 40, 30, 8, "#ffd54a", stroke=UI_INK), circle(32, 40, 5, UI_INK, stroke=None),
        rrect(30, 42, 4, 9, 2, UI_INK, stroke=None),
    ]))


def ui_new():
    # The "new" mark: a bright tag with a small star, shaped unlike the stars and the lock.
    return svg(52, 26, "".join([
        rrect(2, 2, 48, 22, 11, "#ff6a5a", stroke="#ffffff", sw=2.5),
        poly(star_points(14, 13.5, 7, 3), "#ffffff", stroke=None),
        rrect(25, 8.5, 18, 3, 1.5, "#ffffff", stroke=None), rrect(25, 14.5, 12, 3, 1.5, "#ffffff", stroke=None),
    ]))


def ui_star():
    # White, so that the Image's colour paints it: gold when earned, grey when not.
    return svg(84, 84, "".join([
        poly(star_points(42, 45, 38, 17), "#ffffff", stroke=UI_INK, sw=5),
        poly(star_points(42, 45, 20, 9), "#000000", stroke=None, extra=' opacity="0.12"'),
        circle(31, 33, 5, "#ffffff", stroke=None, extra=' opacity="0.9"'),
    ]))


def ui_stars_back():
    # Three empty star places under a level's number.
    parts = [rrect(2, 2, 92, 22, 11, "#0d1324", stroke=None, extra=' opacity="0.75"')]
    for i in range(3):
        parts.append(poly(star_points(18 + i * 30, 13.5, 9, 4), "#3c4768", stroke=None))
    return svg(96, 26, "".join(parts))


def ui_info():
    return svg(440, 80, rrect(6, 6, 428, 68, 26, "#0d1324", stroke="#3b4a72", sw=3, extra=' opacity="0.92"'))


def ui_select_mark():
    return svg(14, 40, rrect(2, 2, 10, 36, 5, "#ffd54a", stroke=UI_INK, sw=2))


def ui_world(p, number):
    # A world's card in the world selection: its sky, hills and bricks in a light frame, with a
    # shadow below. One picture per card (the selection dims a locked world's card as a whole).
    w, h = 440, 300
    x0, y0, iw, ih = 14, 14, 412, 262
    return svg(w, h, "".join([
        rrect(6, 12, w - 12, h - 14, 30, "#05080f", stroke=None, extra=' opacity="0.5"'),
        rrect(3, 3, w - 6, h - 10, 30, "#f4efe2", stroke=UI_INK, sw=5),
        f'<defs><clipPath id="c"><rect x="{x0}" y="{y0}" width="{iw}" height="{ih}" rx="20"/></clipPath></defs>',
        f'<g clip-path="url(#c)">', vgrad("s", p["sky"][0], p["sky"][1]).replace("<defs>", "").replace("</defs>", ""),
        f'<rect x="{x0}" y="{y0}" width="{iw}" height="{ih}" fill="url(#s)"/>',
        f'<g transform="translate({x0} {y0})">',
        circle(330, 70, 30, p["accent"], stroke=None),
        hills(iw, 145, 22, 2, number, p["hills"][2], ih), hills(iw, 195, 16, 3, number * 2, p["hills"][0], ih),
        "".join(rrect(56 + i * 50, 200, 46, 46, 8, p["brick"], sw=3) for i in range(6)),
        "</g></g>", rrect(x0, y0, iw, ih, 20, "none", stroke=UI_INK, sw=4),
    ]))


def ui_logo():
    # A round hero inside a quarter-turn arrow.
    return svg(400, 400, "".join([
        path("M 200 40 A 160 160 0 1 1 40 200", stroke=UI_INK, sw=38),
        path("M 200 40 A 160 160 0 1 1 40 200", stroke="#ffd54a", sw=26),
        poly([(0, 196), (80, 196), (40, 142)], "#ffd54a", stroke=UI_INK, sw=6),
        f'<g transform="translate(90 77) scale(2.2)">{hero_cell(0, 0, 0, 2)}</g>',
    ]))


def ui_hero():
    return svg(100, 100, hero_cell(0, 0, 0, 2))


def inner(picture):
    """The body of a generated SVG, to place inside another picture."""
    return picture[picture.index(">") + 2:picture.rindex("</svg>") - 1]


def ui_menu_picture():
    # The main menu's picture: the level's goal on a little stack of bricks, a star above it.
    p = WORLDS[0]
    parts = [f'<g transform="translate({x} {y}) scale(0.8)">{inner(brick(p))}</g>'
             for x, y in [(0, 160), (80, 160), (160, 160), (160, 80)]]
    parts.append(f'<g transform="translate(42 62) scale(0.96)">{inner(portal())}</g>')
    parts.append(f'<g transform="translate(163 6) scale(1.05)">{inner(star())}</g>')
    return svg(240, 240, "".join(parts))


def ui_phone_large():
    # The rotate-device prompt's phone, held on its side or upright by the prompt.
    return svg(150, 270, "".join([
        rrect(5, 5, 140, 260, 24, "#f4efe2", stroke=UI_INK, sw=6),
        rrect(17, 30, 116, 196, 8, "#7ec8f0", stroke=UI_INK, sw=3),
        "".join(rrect(27 + i * 24, 190, 22, 22, 4, WORLDS[0]["brick"], stroke=UI_INK, sw=2) for i in range(4)),
        hero_cell(45, 116, 0, 2).replace('stroke-width="4"', 'stroke-width="3"'),
        circle(75, 245, 9, "#c9ccd6", stroke=UI_INK, sw=3),
        rrect(55, 14, 40, 6, 3, UI_INK, stroke=None),
    ]))


def ui_turn_arrows():
    # Two quarter-turn arrows around the prompt's phone.
    arc1 = "M 60 150 A 150 150 0 0 1 150 60"
    arc2 = "M 300 210 A 150 150 0 0 1 210 300"
    parts = []
    for d in (arc1, arc2):
        parts.append(path(d, stroke=UI_INK, sw=20))
        parts.append(path(d, stroke="#ffd54a", sw=12))
    parts.append(poly([(150, 36), (150, 84), (184, 60)], "#ffd54a", stroke=UI_INK, sw=4))
    parts.append(poly([(210, 276), (210, 324), (176, 300)], "#ffd54a", stroke=UI_INK, sw=4))
    return svg(360, 360, "".join(parts))


def ui_pause_button():
    return svg(72, 72, "".join([
        circle(36, 36, 32, "#111829", stroke="#ffffff", sw=3, extra=' fill-opacity="0.55"'),
        rrect(24, 22, 9, 28, 3, "#ffffff", stroke=None), rrect(39, 22, 9, 28, 3, "#ffffff", stroke=None),
    ]))


def ui_focus_corner(d):
    # A white quarter ring: a corner of the keyboard focus frame (its edges are plain 4-unit bars
    # and the frame tints both gold).
    return svg(16, 16, f'<path d="{d}" fill="none" stroke="#ffffff" stroke-width="4"/>')


FOCUS_CORNERS = {"tl": "M 2 16 A 14 14 0 0 1 16 2", "tr": "M 0 2 A 14 14 0 0 1 14 16",
                 "br": "M 14 0 A 14 14 0 0 1 0 14", "bl": "M 16 14 A 14 14 0 0 1 2 0"}


def ui_pictures():
    out = {name: ui_button(w, h) for name, (w, h) in UI_BUTTONS.items()}
    out["ui_button_selected"] = ui_button(*UI_BUTTONS["ui_button"], ring="#ffd54a")
    for kind, body in PANEL_KINDS.items():
        for corner in PANEL_CORNERS:
            out[f"ui_panel{kind}_{corner}"] = ui_panel_corner(body, corner)
    out.update({"ui_stars": ui_stars(), "ui_moon": ui_moon(), "ui_hills": ui_hills(),
                "ui_lock": ui_lock(), "ui_new": ui_new(), "ui_star": ui_star(),
                "ui_stars_back": ui_stars_back(), "ui_info": ui_info(), "ui_select_mark": ui_select_mark(),
                "ui_logo": ui_logo(), "ui_hero": ui_hero(), "ui_menu_picture": ui_menu_picture(),
                "ui_phone_large": ui_phone_large(), "ui_turn_arrows": ui_turn_arrows(),
                "ui_pause_button": ui_pause_button()})
    for corner, d in FOCUS_CORNERS.items():
        out[f"ui_focus_corner_{corner}"] = ui_focus_corner(d)
    return out


# ---------------------------------------------------------------- writing

def pictures():
    p1 = WORLDS[0]
    out = {
        "brick": brick(p1), "ice": ice(), "jelly": jelly(), "sand_brick": sand_brick(),
        "sand_crumble": sand_crumble(), "rope_brick": rope_brick(p1), "spike": spike(), "sky_wall": sky_wall(),
        "box": box(), "box_track": box_track(), "track_stop": track_stop(), "wind_stream": wind_stream(),
        "lift_platform": lift_platform(), "lift_switch_on": lift_switch(True), "lift_switch_off": lift_switch(False),
        "star": star(), "star_grey": star(True), "star_glow": star_glow(), "star_glow_grey": star_glow(True),
        "portal": portal(), "boss_portal": boss_portal(), "boss_portal_glow": boss_portal_glow(),
        "teleporter": teleporter(), "teleport_destination": teleporter(True), "tutor_target": tutor_target(),
        "boss": boss(), "ui_phone": ui_phone(), "player_sheet": player_sheet(),
        "floating_player_sheet": player_sheet(True), "grass": grass(), "strip": strip(),
    }
    for g in "ab":
        for on in (True, False):
            state = "on" if on else "off"
            out[f"wind_brick_{g}_{state}"] = wind_brick(on, g)
            out[f"wind_switch_{g}_{state}"] = wind_switch(on, g)
    for i in range(4):
        out[f"firefly_{i}"] = firefly(i)
    out.update(ui_pictures())
    for layer in range(7):
        out[f"background_{layer}"] = background(layer)
    # Each world's own brick colours, under worldN/ (world1 repeats the default names above).
    for w, p in enumerate(WORLDS, start=1):
        out[f"world{w}/brick"] = brick(p)
        out[f"world{w}/rope_brick"] = rope_brick(p)
        out[f"ui_world_{w}"] = ui_world(p, w)
    return out


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", default=os.path.join(here, "..", "..", "content", "art"))
    args = ap.parse_args()
    for name, text in pictures().items():
        file = os.path.join(args.out, name + ".svg")
        os.makedirs(os.path.dirname(file), exist_ok=True)
        with open(file, "w", encoding="utf-8") as f:
            f.write(text)
    print(f"wrote {len(pictures())} pictures to {os.path.normpath(args.out)}")


if __name__ == "__main__":
    main()
