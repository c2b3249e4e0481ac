/*
 * Turns a count of removed points and their total into the sentence the windows show, with the
 * percent rounded to a whole number except near none or all.
 */
#include "pointcloud/core/undercutshare.h"

#include "shared/numtext.h"

namespace orv {

std::string UndercutShareText(std::int64_t removed, std::int64_t total) {
    const double share =
        total > 0 ? 100.0 * static_cast<double>(removed) / static_cast<double>(total) : 0;
    const double whole = RoundHalfEven(share);
    const bool between = removed > 0 && removed < total;
    std::string percent = FormatPattern(whole, "0");
    // 3 of 5,000 gives 0.06 %, whole 0, so one decimal shows instead; 1 of 100,000 reads "0.0",
    // shown as "under 0.1".
    if (between && whole < 1) {
        percent = FormatPattern(share, "0.0");
        if (percent == "0.0") percent = "under 0.1";
    } else if (between && whole > 99) {
        percent = FormatPattern(share, "0.0");
        if (percent == "100.0") percent = "over 99.9";
    }
    return FormatPattern(static_cast<double>(removed), "#,##0") + " of " +
           FormatPattern(static_cast<double>(total), "#,##0") + " points taken out as undercuts (" +
           percent + " %)";
}

}  // namespace orv
