#!/usr/bin/python3
"""GDAL's own slope and aspect computed in memory (gdal.DEMProcessing from a MEM dataset
to a MEM dataset) on the same 2001 x 2001 surface as bench_texture's in-memory runs.
Prints, per analysis, the best wall time and the best process CPU time of the repeats
(after a warm-up), in milliseconds:  <analysis> wall_ms cpu_ms
Run with the system Python (python3-gdal): /usr/bin/python3 bench/gdal_dem_inmemory.py"""
import sys
import time

import numpy as np
from osgeo import gdal

gdal.UseExceptions()
N = int(sys.argv[1]) if len(sys.argv) > 1 else 2001
REPEATS = 10
SPACING = 10.0 / (N - 1)

# Four cusps on a tilted crown (bench/texture_cmd/orv_texture.cpp, TestSurface).
x = np.arange(N) * SPACING
X, Y = np.meshgrid(x, x)
Z = 0.2 + 0.05 * X
for cx, cy, h, s in [(2.7, 2.4, 1.2, 1.1), (7.1, 2.6, 1.0, 1.2), (2.9, 7.3, 0.9, 1.0),
                     (6.8, 7.0, 1.1, 1.1)]:
    Z += h * np.exp(-((X - cx) ** 2 + (Y - cy) ** 2) / (2 * s * s))

src = gdal.GetDriverByName("MEM").Create("", N, N, 1, gdal.GDT_Float64)
src.SetGeoTransform((-SPACING / 2, SPACING, 0, 10 + SPACING / 2, 0, -SPACING))
src.GetRasterBand(1).WriteArray(Z[::-1])

for analysis in ("slope", "aspect"):
    best_wall = best_cpu = float("inf")
    for rep in range(REPEATS + 2):
        w0, c0 = time.perf_counter(), time.process_time()
        out = gdal.DEMProcessing("", src, analysis, format="MEM")
        out.FlushCache()
        w1, c1 = time.perf_counter(), time.process_time()
        out = None
        if rep >= 2:  # the first two are the warm-up
            best_wall = min(best_wall, (w1 - w0) * 1000)
            best_cpu = min(best_cpu, (c1 - c0) * 1000)
    print(f"{analysis} {best_wall:.2f} {best_cpu:.2f}")
