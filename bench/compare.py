#!/usr/bin/python3
"""Whole process against whole process: the engine's members run by orv-member against
other programs doing the same job on the same files.

    bench/compare.py [--build build-test] [--runs 5] [--only tri,krig,copy,terrain]

Each side starts as its own process, reads its input file, computes, writes its output
file and exits; nothing is kept in memory between runs. Each side is run once to warm
up (page cache, dynamic loader), then the two sides take turns, so that a change in the
machine's load hits both alike (a side that runs for more than 20 s is run once only).
The table gives the median wall time and the median CPU
time (user + system) of each side and the ratio peer / ours (above 1: ours is faster).
On a shared machine take the wall ratio with care and look at the CPU ratio too.

The Google Benchmark programs (bench_gridding, bench_gridio) measure something else: the
engine's functions in process, without process start or reading the input again.

Runs with the system's python3 (it needs numpy and GDAL's Python bindings for the
result checks). Programs that are not installed are skipped.
"""
import argparse
import os
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import time

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
SIDE = 1000.0


def surface(x, y):
    return 10 * np.sin(x / 50) * np.cos(y / 70) + 0.01 * x


def write_points(path, n, seed, sep=" ", header=None):
    rng = np.random.default_rng(seed)
    x = rng.random(n) * SIDE
    y = rng.random(n) * SIDE
    z = surface(x, y)
    with open(path, "w") as f:
        if header:
            f.write(header + "\n")
        # repr: the shortest text that reads back to the same double
        f.write("".join(f"{a!r}{sep}{b!r}{sep}{c!r}\n"
                        for a, b, c in zip(x.tolist(), y.tolist(), z.tolist())))


def write_dsrb(path, n):
    """A 2001 x 2001 style float64 binary grid with a block of blank nodes."""
    c = np.arange(n)
    r = np.arange(n)[:, None]
    z = np.sin(c * 0.01) * np.cos(r * 0.013) * 3
    z[900:1100, 0:300] = 1.70141e38
    blank = 1.70141e38
    vals = z[z < 1e38]
    with open(path, "wb") as f:
        f.write(struct.pack("<4sii", b"DSRB", 4, 1))
        f.write(struct.pack("<4siii", b"GRID", 72, n, n))
        f.write(struct.pack("<8d", 0, 0, 20 / (n - 1), 20 / (n - 1), vals.min(), vals.max(), 0,
                            blank))
        f.write(struct.pack("<4si", b"DATA", n * n * 8))
        f.write(z.astype("<f8").tobytes())


def run_once(argv, fresh=()):
    """Wall and CPU seconds of one run of argv (its output discarded); the files in
    `fresh` are removed first, untimed, so that the run writes them anew."""
    for f in fresh:
        if os.path.exists(f):
            os.remove(f)
    t0 = time.perf_counter()
    p = subprocess.Popen(argv, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    err = p.stderr.read()
    _, status, ru = os.wait4(p.pid, 0)
    wall = time.perf_counter() - t0
    p.returncode = os.waitstatus_to_exitcode(status)
    if p.returncode != 0:
        sys.exit(f"failed ({p.returncode}): {' '.join(argv)}\n{err.decode(errors='replace')}")
    return wall, ru.ru_utime + ru.ru_stime


# A side whose warm-up run takes longer than this is not repeated: its start-up costs are
# lost in its run time, and the warm-up run stands as its one measurement.
LONG_RUN = 20.0


def compare(ours, theirs, runs, fresh=()):
    """Medians (wall, cpu) of each side; one warm-up each, then turns."""
    wa, wb = run_once(ours, fresh), run_once(theirs, fresh)
    a = [wa] if wa[0] > LONG_RUN else []
    b = [wb] if wb[0] > LONG_RUN else []
    repeat_a, repeat_b = not a, not b
    for _ in range(runs):
        if repeat_a:
            a.append(run_once(ours, fresh))
        if repeat_b:
            b.append(run_once(theirs, fresh))
    med = lambda xs, i: statistics.median(x[i] for x in xs)
    return (med(a, 0), med(a, 1)), (med(b, 0), med(b, 1))


def have(prog):
    return shutil.which(prog) is not None


def read_gdal(path):
    from osgeo import gdal
    gdal.UseExceptions()
    ds = gdal.Open(path)
    band = ds.GetRasterBand(1)
    a = band.ReadAsArray().astype(float)
    nd = band.GetNoDataValue()
    if nd is not None:
        a[a == nd] = np.nan
    a[np.abs(a) >= 1e38] = np.nan
    return a


def main():
    ap = argparse.ArgumentParser(description=__doc__,
                                 formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", default=os.path.join(HERE, "..", "build-test"))
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--only", default="tri,krig,copy,terrain")
    ap.add_argument("--keep", action="store_true", help="keep the temporary folder")
    args = ap.parse_args()
    member = os.path.join(args.build, "bench", "orv-member")
    if not os.access(member, os.X_OK):
        sys.exit(f"{member} not found: build the target orv-member first")
    only = set(args.only.split(","))
    tmp = tempfile.mkdtemp(prefix="orv-compare-")
    d = lambda name: os.path.join(tmp, name)
    rows = []
    checks = []

    def row(what, ours, peer, theirs, fresh=()):
        (ow, oc), (tw, tc) = compare(ours, theirs, args.runs, fresh)
        rows.append((what, peer, ow, tw, oc, tc))
        print(f"  {what:<34} ours {ow:7.3f} s   {peer} {tw:7.3f} s   {tw / ow:5.2f}x",
              flush=True)

    try:
        print(f"orv-member: {member}\nfolder: {tmp}\nruns: {args.runs} each side after one "
              f"warm-up, turn about; load now {os.getloadavg()[0]:.1f} on "
              f"{os.cpu_count()} processors\n", flush=True)

        if "tri" in only:
            # 1,000,000 points onto 1001 x 1001 nodes (spacing 1).
            write_points(d("tri.txt"), 1_000_000, 1)
            grid = ["NumCols=1001", "NumRows=1001", "xMin=0", "xMax=1000", "yMin=0",
                    "yMax=1000"]
            ours = [member, "GridData", "DataFile=" + d("tri.txt"), "Algorithm=9", *grid,
                    "OutGrid=" + d("tri.grd")]
            if have("gmt"):
                row("triangulation 1M -> 1001^2", ours, "gmt surface",
                    ["gmt", "surface", d("tri.txt"), "-R0/1000/0/1000", "-I1",
                     "-G" + d("gmt.nc")])
            if have("gdal_grid"):
                with open(d("tri.txt")) as src, open(d("tri.csv"), "w") as dst:
                    dst.write("x,y,z\n")
                    for line in src:
                        dst.write(line.replace(" ", ","))
                with open(d("tri.vrt"), "w") as f:
                    f.write('<OGRVRTDataSource><OGRVRTLayer name="tri"><SrcDataSource>'
                            f'{d("tri.csv")}</SrcDataSource><GeometryType>wkbPoint'
                            '</GeometryType><GeometryField encoding="PointFromColumns" '
                            'x="x" y="y" z="z"/></OGRVRTLayer></OGRVRTDataSource>\n')
                # Pixel centres on the same nodes: 1001 cells from -0.5 to 1000.5; nodes
                # outside the hull blank (NaN) as ours are, rather than taking the
                # nearest point's value (radius=0).
                row("triangulation 1M -> 1001^2", ours, "gdal_grid -a linear",
                    ["gdal_grid", "-q", "-a", "linear:radius=0:nodata=nan", "-txe", "-0.5", "1000.5", "-tye",
                     "-0.5", "1000.5", "-outsize", "1001", "1001", "-ot", "Float64", "-of",
                     "GTiff", "-l", "tri", d("tri.vrt"), d("gdal.tif")])
                a, b = read_gdal(d("tri.grd")), read_gdal(d("gdal.tif"))
                both = ~np.isnan(a) & ~np.isnan(b)
                checks.append(f"triangulation vs gdal_grid -a linear: max |difference| "
                              f"{np.max(np.abs(a[both] - b[both])):.3g} over {both.sum()} nodes "
                              f"(blank only in ours {int((np.isnan(a) & ~np.isnan(b)).sum())}, "
                              f"only in theirs {int((~np.isnan(a) & np.isnan(b)).sum())})")

        if "krig" in only and have("saga_cmd") and have("ogr2ogr"):
            # 100,000 points onto 201 x 201 nodes; SAGA with the engine's own variogram
            # (linear, no nugget) and the 64 nearest points.
            write_points(d("krig.txt"), 100_000, 2, sep="\t", header="x\ty\tz")
            # SAGA grids shapes. Its own text import ("Import Shapes from XYZ") shifts the
            # columns of most rows of this file (z read as x, x as y), so the shapefile is
            # made with GDAL; converting is set-up, not timed.
            with open(d("krig.txt")) as src, open(d("krig.csv"), "w") as dst:
                dst.write(src.read().replace("\t", ","))
            with open(d("krig.vrt"), "w") as f:
                f.write('<OGRVRTDataSource><OGRVRTLayer name="krig"><SrcDataSource>CSV:'
                        f'{d("krig.csv")}</SrcDataSource><GeometryType>wkbPoint</GeometryType>'
                        '<GeometryField encoding="PointFromColumns" x="x" y="y"/>'
                        '<Field name="z" type="Real"/></OGRVRTLayer></OGRVRTDataSource>\n')
            run_once(["ogr2ogr", "-f", "ESRI Shapefile", d("krig.shp"), d("krig.vrt")])
            grid = ["NumCols=201", "NumRows=201", "xMin=0", "xMax=1000", "yMin=0",
                    "yMax=1000"]
            ours = [member, "GridData", "DataFile=" + d("krig.txt"), "Algorithm=2", *grid,
                    "OutGrid=" + d("krig.grd")]
            saga = ["saga_cmd", "statistics_kriging", "0", "-POINTS", d("krig.shp"), "-FIELD",
                    "z", "-TARGET_DEFINITION", "0", "-TARGET_USER_SIZE", "5",
                    "-TARGET_USER_XMIN", "0", "-TARGET_USER_XMAX", "1000", "-TARGET_USER_YMIN",
                    "0", "-TARGET_USER_YMAX", "1000", "-TARGET_USER_COLS", "201",
                    "-TARGET_USER_ROWS", "201", "-TARGET_USER_FITS", "0", "-PREDICTION",
                    d("saga.sdat"), "-VAR_MAXDIST", "100", "-VAR_NCLASSES", "20", "-VAR_NSKIP",
                    "10", "-VAR_MODEL", "b * x", "-SEARCH_RANGE", "0", "-SEARCH_RADIUS",
                    "100000", "-SEARCH_POINTS_ALL", "0", "-SEARCH_POINTS_MIN", "16",
                    "-SEARCH_POINTS_MAX", "64"]
            row("ordinary kriging 100k -> 201^2", ours, "SAGA (shapefile)", saga)
            a, b = read_gdal(d("krig.grd")), read_gdal(d("saga.sdat"))
            xs = np.linspace(0, SIDE, 201)
            truth = surface(xs[None, :], xs[::-1, None])  # north-up, as GDAL reads
            rms = lambda g: float(np.sqrt(np.nanmean((g - truth) ** 2)))
            checks.append(f"kriging RMS error against the surface: ours {rms(a):.3g}, SAGA "
                          f"{rms(b):.3g}; max |ours - SAGA| {np.nanmax(np.abs(a - b)):.3g}")

        if "copy" in only:
            n = 2001
            write_dsrb(d("in7.grd"), n)
            run_once([member, "GridConvert", "InGrid=" + d("in7.grd"),
                      "OutGrid=" + d("in6.grd"), "OutFmt=3"])
            if have("gdal_translate"):
                # Our grid files replace an existing file by renaming a finished temporary
                # file over it, so that no half-written grid is ever left; on ext4 renaming
                # over a file starts writing the new one out at once. gdal_translate writes
                # in place. So each copy is timed twice: onto a new file, and replacing.
                for fmt, code, src, ours_out, gdal_fmt, gdal_out in (
                        ("DSRB", "1", "in7.grd", "o7.grd", "GS7BG", "g7.grd"),
                        ("DSBB", "3", "in6.grd", "o6.grd", "GSBG", "g6.grd")):
                    ours = [member, "GridConvert", "InGrid=" + d(src), "OutGrid=" + d(ours_out),
                            "OutFmt=" + code]
                    theirs = ["gdal_translate", "-q", "-of", gdal_fmt, d(src), d(gdal_out)]
                    row(f"copy {fmt} 2001^2, new file", ours, "gdal_translate", theirs,
                        fresh=(d(ours_out), d(gdal_out)))
                    row(f"copy {fmt} 2001^2, replacing", ours, "gdal_translate", theirs)
                for ours_f, theirs_f in (("o7.grd", "g7.grd"), ("o6.grd", "g6.grd")):
                    a, b = read_gdal(d(ours_f)), read_gdal(d(theirs_f))
                    same = np.array_equal(np.isnan(a), np.isnan(b)) and \
                        np.array_equal(a[~np.isnan(a)], b[~np.isnan(b)])
                    checks.append(f"copy {ours_f}: {'same' if same else 'DIFFERENT'} "
                                  "values as gdal_translate's")

        if "terrain" in only and have("gdaldem"):
            # Slope and aspect of a 2001 x 2001 float32 grid with a blank block, both sides
            # writing float32 (ours the float32 binary grid, gdaldem a GeoTIFF).
            n = 2001
            if not os.path.exists(d("in7.grd")):
                write_dsrb(d("in7.grd"), n)
            run_once([member, "GridConvert", "InGrid=" + d("in7.grd"),
                      "OutGrid=" + d("t6.grd"), "OutFmt=3"])
            for what, op in (("slope", 4), ("aspect", 5)):
                row(f"terrain {what} 2001^2", [member, "GridCalculus", f"Operation={op}",
                                               "InGrid=" + d("t6.grd"), "OutFmt=3",
                                               "OutGrid=" + d(f"{what}.grd")],
                    f"gdaldem {what}", ["gdaldem", what, "-q", d("t6.grd"), d(f"{what}.tif")])
                a, b = read_gdal(d(f"{what}.grd")), read_gdal(d(f"{what}.tif"))
                b[b == -9999] = np.nan
                both = ~np.isnan(a) & ~np.isnan(b)
                diff = a[both] - b[both]
                if what == "aspect":
                    diff = (diff + 180) % 360 - 180
                checks.append(f"terrain {what} vs gdaldem (central differences against Horn's "
                              f"3 x 3): max |difference| {np.max(np.abs(diff)):.3g} degrees over "
                              f"{both.sum()} nodes")

        print("\n| job | peer | ours wall s | peer wall s | wall ratio | ours CPU s | "
              "peer CPU s | CPU ratio |")
        print("|---|---|---:|---:|---:|---:|---:|---:|")
        for what, peer, ow, tw, oc, tc in rows:
            print(f"| {what} | {peer} | {ow:.3f} | {tw:.3f} | {tw / ow:.2f}x | {oc:.3f} | "
                  f"{tc:.3f} | {tc / oc:.2f}x |")
        print("\nratio = peer / ours (above 1: ours is faster); medians of "
              f"{args.runs} runs each; load at the end {os.getloadavg()[0]:.1f}")
        for c in checks:
            print("check:", c)
    finally:
        if args.keep:
            print("kept", tmp)
        else:
            shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
