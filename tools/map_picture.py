#!/usr/bin/python3
"""Draws the README's picture from zarv's own GeoJSON, with matplotlib
(Debian's python3-matplotlib): a pair's short and long paths on the grid
of fields, and the squares within 500 km of a locator.

    tools/map_picture.py [ZARV] [OUT.png]

ZARV defaults to build/zarv, OUT to docs/map.png.
"""
import json
import math
import subprocess
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
from matplotlib.collections import PolyCollection  # noqa: E402

zarv = sys.argv[1] if len(sys.argv) > 1 else "build/zarv"
out = sys.argv[2] if len(sys.argv) > 2 else "docs/map.png"
home, far, reach = "IO91WM", "PM95VQ", 500


def geojson(*words):
    result = subprocess.run([zarv, "--format=geojson", *words], capture_output=True, check=True)
    return json.loads(result.stdout)


def parts(geometry):
    if geometry["type"] == "LineString":
        return [geometry["coordinates"]]
    return geometry["coordinates"]


pair = geojson(home, far)["features"]
within = geojson(f"--within={reach}", home)["features"]

figure, (world, near) = plt.subplots(1, 2, figsize=(13, 4.6),
                                     gridspec_kw={"width_ratios": [2, 1]})

# The fields, 20 by 10 degrees, as the grid a locator names.
for ax, box in ((world, (-180, 180, -90, 90)), (near, (-12, 12, 45, 58))):
    for lon in range(-180, 181, 20):
        ax.axvline(lon, color="#dddddd", lw=0.6, zorder=0)
    for lat in range(-90, 91, 10):
        ax.axhline(lat, color="#dddddd", lw=0.6, zorder=0)
    ax.set_xlim(box[0], box[1])
    ax.set_ylim(box[2], box[3])
    ax.set_aspect("equal")
    ax.set_xlabel("longitude")
    ax.set_ylabel("latitude")
for column in range(18):
    for row in range(18):
        world.text(-170 + 20 * column, -85 + 10 * row, chr(65 + column) + chr(65 + row),
                   ha="center", va="center", fontsize=5, color="#bbbbbb", zorder=0)

colours = {"short": "#1f6fb4", "long": "#d1495b"}
for f in pair:
    p, g = f["properties"], f["geometry"]
    if "path" in p and g:
        for i, line in enumerate(parts(g)):
            world.plot([q[0] for q in line], [q[1] for q in line], color=colours[p["path"]],
                       lw=1.6, label=(f"{p['path']} path, {p['distance_km']:,.0f} km"
                                      if i == 0 else None))
    elif g and g["type"] == "Point":
        world.plot(*g["coordinates"], "o", color="black", ms=4)
        world.annotate(p["locator"], g["coordinates"], xytext=(4, 4),
                       textcoords="offset points", fontsize=8)
world.legend(loc="lower left", fontsize=8)
world.set_title(f"{home} to {far}: both ways round, cut at 180\N{DEGREE SIGN} (GeoJSON)",
                fontsize=10)

squares = [f for f in within if f["geometry"]["type"] == "Polygon"]
nearest = [f["properties"]["nearest_km"] for f in squares]
polygons = PolyCollection([f["geometry"]["coordinates"][0] for f in squares], array=nearest,
                          cmap="viridis", edgecolor="white", linewidth=0.5)
near.add_collection(polygons)
for f in squares:
    ring = f["geometry"]["coordinates"][0]
    near.text((ring[0][0] + ring[2][0]) / 2, (ring[0][1] + ring[2][1]) / 2,
              f["properties"]["locator"], ha="center", va="center", fontsize=4.5,
              color="white")
centre = within[0]["geometry"]["coordinates"]
near.plot(*centre, "o", color="#d1495b", ms=4)
# Degrees of longitude at the squares' latitude, so that they keep their shape.
near.set_aspect(1 / math.cos(math.radians(centre[1])))
figure.colorbar(polygons, ax=near, label="nearest km", shrink=0.8)
near.set_title(f"{len(squares)} squares within {reach} km of {home} (--within)", fontsize=10)

figure.tight_layout()
figure.savefig(out, dpi=110)
print(f"{out}: {len(squares)} squares")
