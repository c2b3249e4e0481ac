#!/usr/bin/python3
"""Whole process against whole process: the engine's members run by orv-member against
other programs doing the same job on the same files.

    bench/compare.py [--build build-test] [--runs 5]
                     [--only tri,krig,read,plot,terrain,volume,filter,copy,nearest]
                     [--sizes 1e6,4e6,1e7]

Each side starts as its own process, reads its input file, computes, writes its output
file and exits; nothing is kept in memory between runs. Each side is run once to warm
up (page cache, dynamic loader), then the two sides take turns, so that a change in the
machine's load hits both alike (a side that runs for more than 20 s is run once only).
The table gives the median wall time, the median CPU time (user + system) and the
peak memory of each side, and the ratios peer / ours (above 1: ours is faster or smaller).
On a shared machine take the wall ratio with care and look at the CPU ratio too.

The Google Benchmark programs (bench_gridding, bench_gridio) measure something else: the
engine's functions in process, without process start or reading the input again.

Runs with the system's python3 (it needs numpy and GDAL's Python bindings for the
result checks). Programs that are not installed are skipped. A side that fails (a program
missing from PATH, an error, a crash) is shown as failed with what it said, and the run
goes on with the other jobs; the table, the failures and the checks come at the end
whatever happened, and the exit status is 1 when anything failed.
"""
import argparse
import contextlib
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


def make_points(n, seed, spread="uniform"):
    """x, y of n points over the SIDE x SIDE square, spread as field data often is:
    uniform scatter; scan lines (profiles along x, 16 times as far apart as the points
    along them, each point a little off its place, as a profilometer or confocal scan
    writes them); survey lines (40 lines 25 apart); a horseshoe (a ring 150 wide open to
    the right, as a tooth row's outline: long triangles across its mouth)."""
    rng = np.random.default_rng(seed)
    if spread == "uniform":
        return rng.random(n) * SIDE, rng.random(n) * SIDE
    if spread == "lines":
        lines = max(1, round((n / 16) ** 0.5))
        along = -(-n // lines)
        i = np.arange(n) % along
        j = np.arange(n) // along
        x = (i + 0.5 + 0.2 * (rng.random(n) - 0.5)) * (SIDE / along)
        y = (j + 0.5 + 0.01 * (rng.random(n) - 0.5)) * (SIDE / lines)
        return x, y
    if spread == "survey":
        # 40 lines 25 apart whatever the count: far wider gaps than the points' spacing
        j = np.arange(n) % 40
        return rng.random(n) * SIDE, 12.5 + 25 * j + 0.01 * (rng.random(n) - 0.5)
    if spread == "horseshoe":
        a = 0.5 + (2 * np.pi - 1) * rng.random(n)
        r = 300 + 150 * rng.random(n)
        return 500 + r * np.cos(a), 500 + r * np.sin(a)
    raise ValueError(spread)


def write_points(path, n, seed, sep=" ", header=None, spread="uniform"):
    x, y = make_points(n, seed, spread)
    z = surface(x, y)
    with open(path, "w") as f:
        if header:
            f.write(header + "\n")
        # repr: the shortest text that reads back to the same double; in slabs, so that
        # ten million points do not hold all their text at once
        for k in range(0, n, 1 << 20):
            f.write("".join(f"{a!r}{sep}{b!r}{sep}{c!r}\n" for a, b, c in
                            zip(x[k:k + (1 << 20)].tolist(), y[k:k + (1 << 20)].tolist(),
                                z[k:k + (1 << 20)].tolist())))


def write_scan(path, n):
    """An n x n scan at 0.025 spacing, CR LF lines "x,y,z" with 3, 3 and 6 decimals, as a
    scanner writes the point lists the CSV viewer reads."""
    c = np.arange(n) * 0.025
    with open(path, "w", newline="") as f:
        for r in range(n):
            y = r * 0.025
            z = 2.0 + 0.3 * np.sin(c * 0.7) * np.cos(y * 0.5) + 1e-6 * (np.arange(n) % 7)
            f.write("".join(f"{a:.3f},{y:.3f},{b:.6f}\r\n" for a, b in zip(c.tolist(),
                                                                          z.tolist())))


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


class SideFailed(Exception):
    """A run that did not succeed: the command and the end of what it said."""


def run_once(argv, fresh=()):
    """Wall and CPU seconds and peak memory (MiB) of one run of argv (its output
    discarded); the files in `fresh` are removed first, untimed, so that the run writes
    them anew. Raises SideFailed when the run fails."""
    for f in fresh:
        if os.path.exists(f):
            os.remove(f)
    # The peak memory comes from GNU time: a child's own figure would count the memory
    # of this Python process, which it starts as a copy of.
    peak = os.path.join(tempfile.gettempdir(), f"orv-compare-peak-{os.getpid()}")
    t0 = time.perf_counter()
    p = subprocess.Popen(["/usr/bin/time", "-f", "%M", "-o", peak, *argv],
                         stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    err = p.stderr.read()
    _, status, ru = os.wait4(p.pid, 0)
    wall = time.perf_counter() - t0
    p.returncode = os.waitstatus_to_exitcode(status)
    try:
        with open(peak) as f:
            kib = int(f.read().split()[-1])
        os.remove(peak)
    except (OSError, ValueError, IndexError):
        kib = None
    if p.returncode != 0 or kib is None:
        said = " / ".join(err.decode(errors="replace").strip().splitlines()[-3:])
        raise SideFailed(f"exit status {p.returncode} from {os.path.basename(argv[0])}"
                         + (f": {said}" if said else ""))
    return wall, ru.ru_utime + ru.ru_stime, kib / 1024


class NothingToCheck(Exception):
    """A job's outputs cannot be compared: one side failed (and was noted as failed)."""


def ratio(peer, ours):
    """peer / ours as the table shows it."""
    return f"{peer / ours:.2f}x" if ours > 0 else "-"


# A side whose warm-up run takes longer than this is not repeated: its start-up costs are
# lost in its run time, and the warm-up run stands as its one measurement.
LONG_RUN = 20.0


def compare(ours, theirs, runs, fresh=()):
    """Medians (wall, cpu, peak MiB) of each side, or the SideFailed of a side that
    failed (its other runs are not tried; the other side goes on); one warm-up each,
    then turns."""
    sides = [{"argv": ours, "runs": [], "failed": None},
             {"argv": theirs, "runs": [], "failed": None}]

    def once(side):
        if side["failed"]:
            return
        try:
            side["runs"].append(run_once(side["argv"], fresh))
        except SideFailed as e:
            side["failed"] = e

    for side in sides:
        once(side)
    repeat = [not (s["runs"] and s["runs"][0][0] > LONG_RUN) for s in sides]
    if repeat[0]:
        sides[0]["runs"].clear()
    if repeat[1]:
        sides[1]["runs"].clear()
    for _ in range(runs):
        for side, again in zip(sides, repeat):
            if again:
                once(side)
    med = lambda xs, i: statistics.median(x[i] for x in xs)
    return tuple(s["failed"] or tuple(med(s["runs"], i) for i in range(3)) for s in sides)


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
    ap.add_argument("--only", default="tri,krig,read,plot,terrain,volume,filter,copy,nearest")
    ap.add_argument("--sizes", default="1e6,4e6,1e7",
                    help="point counts of the triangulation rows")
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
    failures = []

    def row(what, ours, peer, theirs, fresh=()):
        """Measures one job on both sides and prints its line; True when both sides ran
        (their outputs can then be checked against each other)."""
        a, b = compare(ours, theirs, args.runs, fresh)
        rows.append((what, peer, a, b))
        side = lambda r: (f"FAILED ({r})" if isinstance(r, SideFailed) else
                          f"{r[0]:7.3f} s {r[1]:7.3f} s CPU {r[2]:6.0f} MiB")
        both = not isinstance(a, SideFailed) and not isinstance(b, SideFailed)
        ratios = f"   wall {ratio(b[0], a[0]):>6}  CPU {ratio(b[1], a[1]):>6}" if both else ""
        print(f"  {what:<36} ours {side(a)}   {peer} {side(b)}{ratios}  load "
              f"{os.getloadavg()[0]:.1f}", flush=True)
        for name, r in (("ours", a), (peer, b)):
            if isinstance(r, SideFailed):
                failures.append(f"{what}, {name}: {r}")
        return both

    @contextlib.contextmanager
    def guarded(job):
        """One job's steps: when one fails (a set-up run, a check), the failure is noted
        and the run goes on with the next job."""
        try:
            yield
        except NothingToCheck:
            pass  # a side failed: noted with its row
        except Exception as e:  # any failure of one job is reported, never fatal
            said = str(e) if isinstance(e, SideFailed) else f"{type(e).__name__}: {e}"
            failures.append(f"{job}: {said}")
            print(f"  {job}: FAILED: {said}", flush=True)

    def need(both_ran):
        """The checks that follow compare both sides' outputs: none when a side failed."""
        if not both_ran:
            raise NothingToCheck()

    def gdal_grid_row(name, what, ours):
        with open(d(name + ".txt")) as src, open(d("tri.csv"), "w") as dst:
            dst.write("x,y,z\n")
            for line in src:
                dst.write(line.replace(" ", ","))
        with open(d("tri.vrt"), "w") as f:
            f.write('<OGRVRTDataSource><OGRVRTLayer name="tri"><SrcDataSource>'
                    f'{d("tri.csv")}</SrcDataSource><GeometryType>wkbPoint'
                    '</GeometryType><GeometryField encoding="PointFromColumns" '
                    'x="x" y="y" z="z"/></OGRVRTLayer></OGRVRTDataSource>\n')
        # Pixel centres on the same nodes: 1001 cells from -0.5 to 1000.5; nodes outside
        # the hull blank (NaN) as ours are, rather than taking the nearest point's value
        # (radius=0).
        need(row(what, ours, "gdal_grid -a linear",
            ["gdal_grid", "-q", "-a", "linear:radius=0:nodata=nan", "-txe", "-0.5", "1000.5",
             "-tye", "-0.5", "1000.5", "-outsize", "1001", "1001", "-ot", "Float64", "-of",
             "GTiff", "-l", "tri", d("tri.vrt"), d("gdal.tif")]))
        a, b = read_gdal(d(name + ".grd")), read_gdal(d("gdal.tif"))
        both = ~np.isnan(a) & ~np.isnan(b)
        checks.append(f"triangulation vs gdal_grid -a linear: max |difference| "
                      f"{np.max(np.abs(a[both] - b[both])):.3g} over {both.sum()} nodes "
                      f"(blank only in ours {int((np.isnan(a) & ~np.isnan(b)).sum())}, "
                      f"only in theirs {int((~np.isnan(a) & np.isnan(b)).sum())})")
        os.remove(d("tri.csv"))

    try:
        print(f"orv-member: {member}\nfolder: {tmp}\nruns: {args.runs} each side after one "
              f"warm-up, turn about; load now {os.getloadavg()[0]:.1f} on "
              f"{os.cpu_count()} processors\n", flush=True)

        if "tri" in only:
            with guarded("triangulation"):
                # Points onto 1001 x 1001 nodes (spacing 1): uniform scatter, scan lines and a
                # horseshoe, from the sizes asked for.
                grid = ["NumCols=1001", "NumRows=1001", "xMin=0", "xMax=1000", "yMin=0",
                        "yMax=1000"]
                sizes = [int(float(v)) for v in args.sizes.split(",")]
                for spread in ("uniform", "lines", "survey", "horseshoe"):
                    for n in sizes:
                        if spread in ("survey", "horseshoe") and n not in (sizes[0], sizes[-1]):
                            continue
                        name = f"tri-{spread}-{n}"
                        write_points(d(name + ".txt"), n, 1, spread=spread)
                        ours = [member, "GridData", "DataFile=" + d(name + ".txt"), "Algorithm=9",
                                *grid, "OutGrid=" + d(name + ".grd")]
                        what = f"triangulation {n:.0e} {spread} -> 1001^2".replace("e+0", "e")
                        if have("gmt"):
                            row(what, ours, "gmt surface",
                                ["gmt", "surface", d(name + ".txt"), "-R0/1000/0/1000", "-I1",
                                 "-G" + d("gmt.nc")])
                        if spread == "uniform" and n == sizes[0] and have("gdal_grid"):
                            gdal_grid_row(name, what, ours)
                        os.remove(d(name + ".txt"))

        if "krig" in only:
            with guarded("kriging (gstat)"):
                # 100,000 points onto 201 x 201 nodes with the engine's own variogram (linear,
                # no nugget) and the 64 nearest points.
                write_points(d("krig.txt"), 100_000, 2, sep="\t", header="x\ty\tz")
                grid = ["NumCols=201", "NumRows=201", "xMin=0", "xMax=1000", "yMin=0",
                        "yMax=1000"]
                ours = [member, "GridData", "DataFile=" + d("krig.txt"), "Algorithm=2", *grid,
                        "OutGrid=" + d("krig.grd")]
                xs = np.linspace(0, SIDE, 201)
                truth = surface(xs[None, :], xs[::-1, None])  # north-up, as GDAL reads
                rms = lambda g: float(np.sqrt(np.nanmean((g - truth) ** 2)))
                if have("Rscript") and subprocess.run(
                        ["Rscript", "-e", "library(gstat)"], capture_output=True).returncode == 0:
                    # gstat's krige, one R process: read the table, krige, write the nodes as
                    # float64, row by row from y min.
                    with open(d("krig.R"), "w") as f:
                        f.write(f"""suppressPackageStartupMessages(library(gstat))
p <- read.table("{d('krig.txt')}", header = TRUE)
g <- expand.grid(x = seq(0, 1000, by = 5), y = seq(0, 1000, by = 5))
k <- krige(z ~ 1, ~x + y, p, g, model = vgm(1, "Lin", 0), nmax = 64, debug.level = 0)
writeBin(k$var1.pred, "{d('gstat.bin')}", size = 8)
""")
                    need(row("ordinary kriging 1e5 -> 201^2", ours, "gstat krige",
                             ["Rscript", d("krig.R")]))
                    a = read_gdal(d("krig.grd"))
                    b = np.fromfile(d("gstat.bin"), "<f8").reshape(201, 201)[::-1]
                    checks.append(f"kriging RMS error against the surface: ours {rms(a):.3g}, "
                                  f"gstat {rms(b):.3g}; max |ours - gstat| "
                                  f"{np.nanmax(np.abs(a - b)):.3g}")
        if "krig" in only and have("saga_cmd") and have("ogr2ogr"):
            with guarded("kriging (SAGA)"):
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
                saga = ["saga_cmd", "statistics_kriging", "0", "-POINTS", d("krig.shp"), "-FIELD",
                        "z", "-TARGET_DEFINITION", "0", "-TARGET_USER_SIZE", "5",
                        "-TARGET_USER_XMIN", "0", "-TARGET_USER_XMAX", "1000", "-TARGET_USER_YMIN",
                        "0", "-TARGET_USER_YMAX", "1000", "-TARGET_USER_COLS", "201",
                        "-TARGET_USER_ROWS", "201", "-TARGET_USER_FITS", "0", "-PREDICTION",
                        d("saga.sdat"), "-VAR_MAXDIST", "100", "-VAR_NCLASSES", "20", "-VAR_NSKIP",
                        "10", "-VAR_MODEL", "b * x", "-SEARCH_RANGE", "0", "-SEARCH_RADIUS",
                        "100000", "-SEARCH_POINTS_ALL", "0", "-SEARCH_POINTS_MIN", "16",
                        "-SEARCH_POINTS_MAX", "64"]
                need(row("ordinary kriging 1e5 -> 201^2", ours, "SAGA (shapefile)", saga))
                a, b = read_gdal(d("krig.grd")), read_gdal(d("saga.sdat"))
                checks.append(f"kriging RMS error against the surface: ours {rms(a):.3g}, SAGA "
                              f"{rms(b):.3g}; max |ours - SAGA| {np.nanmax(np.abs(a - b)):.3g}")

        points = os.path.join(args.build, "bench", "orv-points")
        if "read" in only and os.access(points, os.X_OK):
            with guarded("point-list read"):
                # The CSV viewer's read of a scan's point list into its height matrix, against
                # reading the same bytes (cat) and against reading its numbers into an array
                # (numpy.loadtxt, for the memory a read takes); 1000^2 and 4000^2 points. The
                # last row of each size is the read's floor: its grid (the points and an empty
                # border) made and written once on all threads, without reading anything.
                loadtxt = [sys.executable, "-c",
                           "import sys, numpy; numpy.loadtxt(sys.argv[1], delimiter=',')"]
                for n in (1000, 4000):
                    write_scan(d("scan.csv"), n)
                    what = f"point-list read {n * n:.1e} lines".replace("e+0", "e")
                    ours = [points, "read", d("scan.csv")]
                    row(what, ours, "cat", ["cat", d("scan.csv")])
                    row(what, ours, "numpy.loadtxt", [*loadtxt, d("scan.csv")])
                    row(what, ours, "its grid alone", [points, "grid", str(n + 2), str(n + 2)])
                    os.remove(d("scan.csv"))

        plot = os.path.join(args.build, "bench", "orv-plot")
        if {"plot", "volume", "filter"} & only:
            with guarded("the rolling grid"):
                # A 2001 x 2001 float32 grid (the plot benchmark's rolling surface).
                n = 2001
                c = np.arange(n) * (2000 / (n - 1))
                z = 40 * np.sin(c[None, :] * 0.01) * np.cos(c[:, None] * 0.013) + 0.02 * c[None, :]
                with open(d("roll.grd"), "wb") as f:
                    f.write(struct.pack("<4shh6d", b"DSBB", n, n, 0, 2000, 0, 2000, z.min(),
                                        z.max()))
                    f.write(z.astype("<f4").tobytes())
        if "plot" in only and os.access(plot, os.X_OK) and have("gdaldem"):
            with guarded("hillshade"):
                row("hillshade 2001^2 -> image", [plot, "relief", d("roll.grd"), d("relief.bmp")],
                    "gdaldem hillshade",
                    ["gdaldem", "hillshade", "-q", d("roll.grd"), d("hillshade.tif")])
        if "plot" in only and os.access(plot, os.X_OK) and have("gdal_contour"):
            with guarded("contours"):
                row("contours 2001^2 (interval 5)",
                    [plot, "contour", d("roll.grd"), d("contour.bmp"), "5"], "gdal_contour",
                    ["sh", "-c", f"rm -f {d('gc')}.* && gdal_contour -q -i 5 {d('roll.grd')} "
                                 f"{d('gc')}.shp"])
        if "volume" in only and have("gmt"):
            with guarded("volume"):
                row("volume 2001^2", [member, "GridVolume", "Upper=" + d("roll.grd"), "Lower=0"],
                    "gmt grdvolume", ["gmt", "grdvolume", d("roll.grd") + "=sf", "-C0"])
        if "filter" in only and have("gmt"):
            with guarded("filter"):
                row("9 x 9 filter 2001^2",
                    [member, "GridFilter", "InGrid=" + d("roll.grd"), "Filter=5", "NumRow=9",
                     "NumCol=9", "UserFilter=ones", "OutFmt=3", "OutGrid=" + d("filt.grd")],
                    "gmt grdfilter", ["gmt", "grdfilter", d("roll.grd") + "=sf", "-Fb9", "-D0",
                                      "-G" + d("gmtf.grd") + "=sf"])

        if "nearest" in only and os.access(points, os.X_OK):
            with guarded("nearest distance"):
                # Enamel thickness: 1e6 points of a domed surface against 1e6 points of the same
                # surface 50 spacings beneath, each on a jittered lattice of spacing 0.02; ours
                # writes both of its files, SciPy's k-d tree (all cores) the distances.
                side, s0 = 1000, 0.02
                rng = np.random.default_rng(5)
                for name, drop in (("top.txt", 0), ("beneath.txt", 50 * s0)):
                    i, k = np.meshgrid(np.arange(side), np.arange(side), indexing="ij")
                    x = (i * s0 + (rng.random(i.shape) - 0.5) * 0.6 * s0).ravel()
                    y = (k * s0 + (rng.random(i.shape) - 0.5) * 0.6 * s0).ravel()
                    c = side * s0 / 2
                    zz = 2.0 - 0.05 * ((x - c) ** 2 + (y - c) ** 2) - drop
                    with open(d(name), "w", newline="") as f:
                        f.write("".join(f"{a!r},{b!r},{e!r}\r\n" for a, b, e in
                                        zip(x.tolist(), y.tolist(), zz.tolist())))
                ours = [points, "nearest", d("top.txt"), d("beneath.txt"), d("top_dist.txt"),
                        d("top_log.txt")]
                try:
                    import scipy  # noqa: F401
                    with open(d("kd.py"), "w") as f:
                        f.write(f"""import numpy as np
from scipy.spatial import cKDTree
a = np.loadtxt("{d('top.txt')}", delimiter=",")
b = np.loadtxt("{d('beneath.txt')}", delimiter=",")
dist, _ = cKDTree(b).query(a, workers=-1)
np.savetxt("{d('kd_dist.txt')}", np.column_stack([a, dist]), delimiter=",")
""")
                    row("nearest distance 1e6 vs 1e6", ours, "SciPy cKDTree",
                        [sys.executable, d("kd.py")])
                except ImportError:
                    print("  nearest distance: SciPy not installed, no peer", flush=True)
                if have("CloudCompare"):
                    row("nearest distance 1e6 vs 1e6", ours, "CloudCompare C2C",
                        ["CloudCompare", "-SILENT", "-NO_TIMESTAMP", "-O", d("top.txt"), "-O",
                         d("beneath.txt"), "-C2C_DIST"])

        if "copy" in only:
            with guarded("copy"):
                n = 2001
                write_dsrb(d("in7.grd"), n)
                run_once([member, "GridConvert", "InGrid=" + d("in7.grd"),
                          "OutGrid=" + d("in6.grd"), "OutFmt=3"])
                if have("gdal_translate"):
                    # Our grid files replace an existing file by renaming a finished temporary
                    # file over it, so that no half-written grid is ever left; on ext4 renaming
                    # over a file starts writing the new one out at once. gdal_translate writes
                    # in place. So each copy is timed twice: onto a new file, and replacing.
                    both_ran = {}
                    for fmt, code, src, ours_out, gdal_fmt, gdal_out in (
                            ("DSRB", "1", "in7.grd", "o7.grd", "GS7BG", "g7.grd"),
                            ("DSBB", "3", "in6.grd", "o6.grd", "GSBG", "g6.grd")):
                        ours = [member, "GridConvert", "InGrid=" + d(src), "OutGrid=" + d(ours_out),
                                "OutFmt=" + code]
                        theirs = ["gdal_translate", "-q", "-of", gdal_fmt, d(src), d(gdal_out)]
                        new = row(f"copy {fmt} 2001^2, new file", ours, "gdal_translate",
                                  theirs, fresh=(d(ours_out), d(gdal_out)))
                        both_ran[ours_out] = row(f"copy {fmt} 2001^2, replacing", ours,
                                                 "gdal_translate", theirs) and new
                    for ours_f, theirs_f in (("o7.grd", "g7.grd"), ("o6.grd", "g6.grd")):
                        if not both_ran[ours_f]:
                            continue
                        a, b = read_gdal(d(ours_f)), read_gdal(d(theirs_f))
                        same = np.array_equal(np.isnan(a), np.isnan(b)) and \
                            np.array_equal(a[~np.isnan(a)], b[~np.isnan(b)])
                        checks.append(f"copy {ours_f}: {'same' if same else 'DIFFERENT'} "
                                      "values as gdal_translate's")

        if "terrain" in only and have("gdaldem"):
            with guarded("terrain"):
                # Slope and aspect of a 2001 x 2001 float32 grid with a blank block, both sides
                # writing float32 (ours the float32 binary grid, gdaldem a GeoTIFF).
                n = 2001
                if not os.path.exists(d("in7.grd")):
                    write_dsrb(d("in7.grd"), n)
                run_once([member, "GridConvert", "InGrid=" + d("in7.grd"),
                          "OutGrid=" + d("t6.grd"), "OutFmt=3"])
                for what, op in (("slope", 4), ("aspect", 5)):
                    if not row(f"terrain {what} 2001^2",
                               [member, "GridCalculus", f"Operation={op}", "InGrid=" + d("t6.grd"),
                                "OutFmt=3", "OutGrid=" + d(f"{what}.grd")],
                               f"gdaldem {what}",
                               ["gdaldem", what, "-q", d("t6.grd"), d(f"{what}.tif")]):
                        continue
                    a, b = read_gdal(d(f"{what}.grd")), read_gdal(d(f"{what}.tif"))
                    b[b == -9999] = np.nan
                    both = ~np.isnan(a) & ~np.isnan(b)
                    diff = a[both] - b[both]
                    if what == "aspect":
                        diff = (diff + 180) % 360 - 180
                    checks.append(f"terrain {what} vs gdaldem (central differences against Horn's "
                                  f"3 x 3): max |difference| {np.max(np.abs(diff)):.3g} degrees over "
                                  f"{both.sum()} nodes")

    finally:
        # Whatever happened (a failure, Ctrl-C), what was measured is shown.
        print("\n| job | peer | ours wall s | peer wall s | wall ratio | ours CPU s | "
              "peer CPU s | CPU ratio | ours MiB | peer MiB |")
        print("|---|---|---:|---:|---:|---:|---:|---:|---:|---:|")
        for what, peer, a, b in rows:
            cells = lambda r, i, f: "failed" if isinstance(r, SideFailed) else format(r[i], f)
            both = not isinstance(a, SideFailed) and not isinstance(b, SideFailed)
            ratios = lambda i: ratio(b[i], a[i]) if both else "-"
            print(f"| {what} | {peer} | {cells(a, 0, '.3f')} | {cells(b, 0, '.3f')} | "
                  f"{ratios(0)} | {cells(a, 1, '.3f')} | {cells(b, 1, '.3f')} | {ratios(1)} | "
                  f"{cells(a, 2, '.0f')} | {cells(b, 2, '.0f')} |")
        print("\nratio = peer / ours (above 1: ours is faster); medians of "
              f"{args.runs} runs each; load at the end {os.getloadavg()[0]:.1f}")
        for c in checks:
            print("check:", c)
        for f in failures:
            print("FAILED:", f)
        if args.keep:
            print("kept", tmp)
        else:
            shutil.rmtree(tmp, ignore_errors=True)
    if failures:
        sys.exit(1)


if __name__ == "__main__":
    main()
