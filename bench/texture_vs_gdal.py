#!/usr/bin/python3
"""Slope and orientation against GDAL's, compared like with like on a 2001 x 2001 surface
(four cusps on a tilted crown), and the ratios printed (GDAL's time / ours):

  in memory       bench_texture's BM_InMemory{Slope,Aspect}2001 (the fields from a work
                  matrix) against gdal.DEMProcessing from a MEM dataset to a MEM dataset;
                  wall time and CPU time of all threads (process CPU), best of the
                  repeats after a warm-up.
  whole process   orv-texture slope|aspect in.grd out.grd against gdaldem slope|aspect on
                  the same float64 grid file, both writing a float32 grid (DSBB/GSBG);
                  hyperfine, 3 warm-up runs, mean of 15.

Usage (the system Python, for python3-gdal):
  /usr/bin/python3 bench/texture_vs_gdal.py [build-dir]     (default build-test)
"""
import json
import os
import subprocess
import sys
import tempfile
import time

import numpy as np
from osgeo import gdal

gdal.UseExceptions()
N = 2001
SPACING = 10.0 / (N - 1)
REPEATS = 10
build = sys.argv[1] if len(sys.argv) > 1 else "build-test"
bench_texture = os.path.join(build, "bench", "bench_texture")
orv_texture = os.path.join(build, "bench", "orv-texture")


def gdal_in_memory():
    """Best wall and CPU milliseconds of GDAL's slope and aspect, in memory."""
    x = np.arange(N) * SPACING
    X, Y = np.meshgrid(x, x)
    Z = 0.2 + 0.05 * X
    for cx, cy, h, s in [(2.7, 2.4, 1.2, 1.1), (7.1, 2.6, 1.0, 1.2), (2.9, 7.3, 0.9, 1.0),
                         (6.8, 7.0, 1.1, 1.1)]:
        Z += h * np.exp(-((X - cx) ** 2 + (Y - cy) ** 2) / (2 * s * s))
    src = gdal.GetDriverByName("MEM").Create("", N, N, 1, gdal.GDT_Float64)
    src.SetGeoTransform((-SPACING / 2, SPACING, 0, 10 + SPACING / 2, 0, -SPACING))
    src.GetRasterBand(1).WriteArray(Z[::-1])
    result = {}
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
        result[analysis] = (best_wall, best_cpu)
    return result


def ours_in_memory():
    """Best wall and CPU milliseconds of our slope and orientation fields, in memory."""
    out = subprocess.run([bench_texture, "--benchmark_filter=InMemory",
                          f"--benchmark_repetitions={REPEATS}", "--benchmark_format=json"],
                         check=True, capture_output=True, text=True).stdout
    runs = [b for b in json.loads(out)["benchmarks"] if b.get("run_type") == "iteration"]
    result = {}
    for analysis, name in (("slope", "Slope"), ("aspect", "Aspect")):
        mine = [b for b in runs if f"InMemory{name}2001" in b["name"]]
        result[analysis] = (min(b["real_time"] for b in mine), min(b["cpu_time"] for b in mine))
    return result


def whole_processes(folder):
    grid = os.path.join(folder, "in.grd")
    subprocess.run([orv_texture, "make", grid, str(N)], check=True)
    result = {}
    for analysis in ("slope", "aspect"):
        report = os.path.join(folder, f"{analysis}.json")
        subprocess.run(["hyperfine", "--warmup", "3", "--runs", "15", "--style", "none",
                        "--export-json", report,
                        f"{orv_texture} {analysis} {grid} {folder}/ours.grd",
                        f"gdaldem {analysis} {grid} {folder}/gdal.grd -of GSBG -q"],
                       check=True, capture_output=True)
        with open(report) as f:
            ours, theirs = (r["mean"] * 1000 for r in json.load(f)["results"])
        result[analysis] = (ours, theirs)
    return result


theirs = gdal_in_memory()
ours = ours_in_memory()
print(f"in memory, {N} x {N}           ours wall / CPU ms   GDAL wall / CPU ms   "
      "ratio wall   ratio per core-second")
for analysis in ("slope", "aspect"):
    (ow, oc), (gw, gc) = ours[analysis], theirs[analysis]
    print(f"  {analysis:8}                   {ow:7.1f} / {oc:6.1f}      {gw:7.1f} / {gc:6.1f}"
          f"       {gw / ow:5.2f}x      {gc / oc:5.2f}x")
with tempfile.TemporaryDirectory() as folder:
    whole = whole_processes(folder)
print(f"whole process from a {N} x {N} grid file   ours ms   gdaldem ms   ratio")
for analysis in ("slope", "aspect"):
    o, g = whole[analysis]
    print(f"  {analysis:8}                          {o:7.1f}   {g:9.1f}   {g / o:5.2f}x")
