// orv-points: the point-list tools as their own process, for comparing whole processes
// with other programs (bench/compare.py). Not installed, not part of the program.
//
//   orv-points read points.csv
//       the CSV viewer's read of an x, y, z point list into its height matrix
//       (the smallest grid that holds the points)
//   orv-points teeth teeth.csv
//       the CSV viewer's read of a multi-tooth file: its count pass, then every tooth
//       gridded into the store
//   orv-points grid columns rows
//       a grid of that size made and every cell written once, its rows on all threads,
//       as the read writes it: the floor of a read that fills such a grid
//   orv-points nearest top.txt beneath.txt distances.txt log.txt [bin size]
//       enamel thickness: for each point of the first cloud the distance to the nearest
//       point of the second, written as the point-cloud window writes its two files
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "csvview/core/csvgrid.h"
#include "csvview/core/multitooth.h"
#include "pointcloud/core/nearest.h"
#include "pointcloud/core/pointfile.h"
#include "shared/parallel.h"

int main(int argc, char** argv) {
    const std::string what = argc > 1 ? argv[1] : "";
    try {
        if (what == "read" && argc == 3) {
            const orv::CSVReadResult r =
                orv::ReadCSVGrid(argv[2], false, orv::GridSizeRule::Minimum);
            std::printf("%d x %d\n", r.Grid.nx, r.Grid.ny);
            return 0;
        }
        if (what == "teeth" && argc == 3) {
            orv::Progress quiet;
            const orv::ToothFileCount count = orv::CountToothFile(argv[2], quiet);
            orv::MultiToothStore store;
            orv::MultiToothReadReport report;
            orv::ReadMultiToothFile(argv[2], count, orv::GridSizeRule::Minimum, store, report,
                                    quiet);
            std::printf("%lld teeth\n", static_cast<long long>(store.NoTeeth()));
            return 0;
        }
        if (what == "grid" && argc == 4) {
            orv::XYZMatrix m = orv::XYZMatrix::Unset(std::stoi(argv[2]), std::stoi(argv[3]));
            orv::parallel_for(static_cast<std::size_t>(m.ny), [&](std::size_t row) {
                for (int c = 1; c <= m.nx; ++c)
                    m(c, static_cast<int>(row) + 1) = orv::XYZPoint{1.0 * c, 1.0 * row, 2.0};
            });
            std::printf("%d x %d\n", m.nx, m.ny);
            return 0;
        }
        if (what == "nearest" && (argc == 6 || argc == 7)) {
            const auto a = orv::ReadPointText(argv[2]).points;
            auto b = orv::ReadPointText(argv[3]).points;
            orv::Progress quiet;
            const orv::NearestResult r =
                orv::NearestDistances(a, b, argc == 7 ? std::stod(argv[6]) : 0.25, quiet);
            std::vector<orv::XYZPoint>().swap(b);  // as the window does: not needed to write
            orv::WriteNearestLog(argv[5], r);
            orv::WriteNearestDistanceFile(argv[4], a, r);
            return 0;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "orv-points: %s\n", e.what());
        return 1;
    }
    std::fprintf(stderr,
                 "usage: orv-points read points.csv\n"
                 "       orv-points teeth teeth.csv\n"
                 "       orv-points grid columns rows\n"
                 "       orv-points nearest top.txt beneath.txt distances.txt log.txt [bin]\n");
    return 2;
}
