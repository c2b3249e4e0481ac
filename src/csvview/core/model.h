#pragma once
// The CSV viewer's state without its window, and the operations on it. The window
// (frmCSVView) is a view over it: its tabs read their options from their controls, call
// these operations (and the runs of csvview/core and texture/) and draw what they leave.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "csvview/core/batch.h"
#include "platform/core/progress.h"
#include "texture/tables.h"

namespace orv {

class CSVViewModel {
  public:
    // ---- batch over a folder ----
    // Set by RunBatch, read by the analyses: on while a batch runs; 0 for its first file
    // (and outside a batch), -1 from the second on.
    bool AllFilesMode = false;
    int AllFilesNext = 0;
    std::string AllFilesAnalysis;  // "Clump", "AspectSlope", "Contour", "CalcStats"; kept after
    // The "00" summary tables the analyses gather a batch's lines in.
    SummaryTable SlopeSummary, AngularSummary, SAVolSummary, ClumpSummary, OPCRSummary;
    // What the last batch did: its files, those read and analysed, and the file it stopped
    // at (a stop with Esc too: the file it was in).
    FolderBatchResult LastBatch;

    // Runs `step` on each name of a batch in turn, with AllFilesMode on and AllFilesNext 0
    // for the first file, -1 for the others, and stops at the first step that returns
    // false (it has told the user why). The flags return to off and 0 however the batch
    // ends; LastBatch holds what it did, also when a step throws (a stop).
    FolderBatchResult RunBatch(const std::vector<std::string>& names,
                               const std::function<bool(const std::string& name)>& step,
                               Progress& progress);
};

}  // namespace orv
