#pragma once
// Statistics of one tooth of a multi-tooth file: highest point, surface area, volume and
// their ratio, on cells of side 1.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "texture/matrix.h"

namespace orv {

struct ToothStatsOptions {
    bool maxHt = true, sa = true, vol = true, saVolRat = true;
    double minCuspHeight = 0.1;  // a cell whose four corners all lie below it adds nothing
};

// The ratio needs both of its figures: "SA/Vol" counts only with "SA" and "Vol" ticked.
inline bool HasRatio(const ToothStatsOptions& o) {
    return o.saVolRat && o.sa && o.vol;
}

struct ToothStats {
    double MaxHt = 0;
    double TotalSA = 0;
    double TotalVol = 0;
    std::optional<double> TotalSAVolRat;  // none when the volume is 0
    bool hadEmptyCells = false;           // cells left out of the sums
};

// The figures of one tooth grid (x and y not read; `zMax` is the tooth's highest point
// as read). Every cell adds its height z00 to the volume and, when it has a right and an
// upper neighbour, the mean of the areas of its two triangulations to the surface area;
// with `sa`, a cell whose four corners all lie below minCuspHeight adds neither (without
// it the volume is the sum of all heights). Empty cells take no part: a cell with an
// empty corner adds no area, an empty cell no volume. The ratio is formed only when
// HasRatio(o), and the table's ratio column is written only then.
ToothStats MeasureTooth(const XYZMatrix& g, double zMax, const ToothStatsOptions& o);

// The statistics table: header "ToothNo" and the checked columns ("MaxHt", "TotalSA",
// "TotalVol", "TotalSAVolRat"), one line per tooth with its number as quoted text; every
// item followed by a comma. An undefined ratio is an empty field. Written complete or
// not at all; throws UserError naming the file.
void WriteToothStatsTable(const std::string& path, const ToothStatsOptions& o,
                          const std::vector<ToothStats>& teeth);

// The order of the teeth by ascending key: element k - 1 is the number (from 1) of the
// tooth with the k-th smallest key, by the program's paired quicksort (equal keys in no
// guaranteed order).
std::vector<std::int64_t> SortOrder(const std::vector<double>& keys);

}  // namespace orv
