#pragma once
// The argument records of the automation members. Field names are the named
// arguments of the version-8 dialect, in the order callers write them, so that a
// call reads like the named call it stands for:
//   app.GridData({.DataFile = f, .Algorithm = 9, .ShowReport = false, .OutGrid = g});
// Field meanings are the version-8 ones (columns counted from 1, version-8 algorithm
// and output-format codes); the version-6 binder converts its positional values.
// The full tables of both dialects are in members.md beside this file.
#include <optional>
#include <string>

#include "engine/automation/variant.h"

namespace orv::engine {

// Output formats (version-8 codes). Grids without an explicit format are written in
// the instance's own binary layout: float32 for a version-6 instance, float64 tagged
// for a version-8 one.
inline constexpr int kOutFmtBinary = 1;         // the instance's own binary grid
inline constexpr int kOutFmtText = 2;           // text grid
inline constexpr int kOutFmtFloat32Binary = 3;  // float32 binary grid
inline constexpr int kOutFmtXYZ = 4;            // x, y, z text, a node a line

struct GridDataArgs {
    std::string DataFile{};
    int XCol = 1, yCol = 2, zCol = 3;
    std::string ExclusionFilter{};
    int DupMethod = 0;  // duplicates are always merged to their mean
    std::optional<double> NumCols{}, NumRows{};
    std::optional<double> XMin{}, XMax{}, YMin{}, YMax{};
    // Node spacings: the version-6 dialect gives these instead of (or with) counts;
    // a given count wins over a spacing.
    std::optional<double> xSpacing{}, ySpacing{};
    int Algorithm = 2;  // 1 inverse distance, 2 kriging, 6 nearest neighbour,
                        // 7 polynomial regression, 9 triangulation (linear)
    bool ShowReport = false;
    bool SearchEnable = false;
    std::optional<double> SearchRad1{};  // with SearchEnable: nodes farther are blank
    double IDPower = 2.0;
    std::string OutGrid{};
    std::optional<int> OutFmt{};
    int RegrMaxXOrder = 1, RegrMaxYOrder = 1, RegrMaxTotalOrder = 1;
    // Version-6 regression: put the fitted plane's formula line on the clipboard.
    bool CopyFormula = false;
};

struct GridBlankArgs {
    std::string InGrid{};
    std::string BlankFile{};
    std::string OutGrid{};
    std::optional<int> OutFmt{};
};

struct GridSliceArgs {
    std::string InGrid{};
    std::string BlankFile{};
    std::string OutBlankFile{};  // optional: the line as sliced, in blanking layout
    std::string OutDataFile{};
};

struct GridResidualsArgs {
    std::string InGrid{};
    std::string DataFile{};
    int xCol = 1, yCol = 2, zCol = 3;
    std::optional<int> ResidCol{};  // absent: the first column after the data's own
};

struct GridConvertArgs {
    std::string InGrid{};
    std::string OutGrid{};
    std::optional<int> OutFmt{};
};

// ---- filters, smoothing and volumes

struct GridFilterArgs {
    std::string InGrid{};
    int Filter = 1;  // 1-12, 14-16 (ops/filter.h)
    int NumPasses = 1;
    int NumRow = 3, NumCol = 3;  // size of filters 1-5, odd
    std::optional<double> Param1{}, Param2{};
    // Filter 5: NumRow x NumCol weights, row 1 the window's row of greatest y. Other
    // filters do not read it (callers pass whatever kernel they last built, or none).
    ArrayRef UserFilter{};
    std::string OutGrid{};
};

// Version 6 only: one pass of a (2 RowHalf + 1) x (2 ColHalf + 1) moving average whose
// centre node weighs Weight.
struct GridMatrixSmoothArgs {
    std::string InGrid{};
    int Method = 0;  // 0, the weighted moving average, is the only method
    double Weight = 1.0;
    int RowHalf = 1, ColHalf = 1;
    std::string OutGrid{};
};

struct GridVolumeArgs {
    std::string Upper{};
    // A level (a number) or a grid of the upper grid's geometry (its path).
    Variant Lower = 0.0;
    // Filled with the eleven results (ops/volume.h) when given; an array without a size
    // is given 11 elements.
    ArrayRef pResults{};
    // Opens the report as the active document (always so in the version-6 dialect).
    bool ShowReport = false;
};

// ---- transforms, grid math, calculus, extraction ----

struct GridTransformArgs {
    std::string InGrid{};
    int Operation = 1;  // 1 offset, 3 rotate, 4 mirror X, 5 mirror Y (version 6: one less)
    double XOffset = 0, YOffset = 0;
    double Rotation = 0;  // degrees, counterclockwise positive, in place: -90 turns clockwise
    std::string OutGrid{};
    std::optional<int> OutFmt{};
};

struct GridMathArgs {
    std::string Function{};  // "C = A - B"
    std::string InGridA{};
    std::string InGridB{};  // empty: none
    std::string OutGridC{};
    std::optional<int> OutFmt{};
};

struct GridCalculusArgs {
    std::string InGrid{};
    int Operation = 4;  // 3 directional curvature, 4 terrain slope, 5 terrain aspect
    // Curvature: the direction in degrees counterclockwise from +x; aspect: the minimum
    // slope in radians below which a node is blank (default 0).
    std::optional<double> Param1{};
    std::string OutGrid{};
    std::optional<int> OutFmt{};
};

struct GridExtractArgs {
    std::string InGrid{};
    // Nodes counted from 1, rows from y min; every rFreq-th row and cFreq-th column.
    // -1 (the default) stands for the first row or column, the last, or a step of 1.
    int r1 = -1, r2 = -1, rFreq = -1;
    int c1 = -1, c2 = -1, cFreq = -1;
    std::string OutGrid{};
    std::optional<int> OutFmt{};
};

// ---- maps, texts and the selection (version 6; the version-8 dialect reaches them
// through Documents, ActiveDocument and the objects of automation/plotobjects.h)

struct ReliefMapArgs {
    std::string GridFileName{};
    std::string ObjectName{};  // the name Select finds the map by ("" unnamed)
};

struct MapContourArgs {
    std::string GridFileName{};
    int Style = 1;  // 1: lines at round intervals, labelled (the only style)
    std::string ObjectName{};
};

struct DrawTextArgs {
    double X = 0, Y = 0;  // page units (inches), the text's anchor
    std::string Text{};
    std::string ObjectName{};
};

}  // namespace orv::engine
