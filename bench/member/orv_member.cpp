// orv-member: runs one engine member from files to files, as one process, so that
// the engine can be timed the way other programs are timed (start, read, compute,
// write, exit) in bench/compare.sh. Built with the benchmarks, never installed.
//
//   orv-member GridData DataFile=pts.txt Algorithm=9 NumCols=1001 NumRows=1001
//              xMin=0 xMax=1000 yMin=0 yMax=1000 OutGrid=out.grd [OutFmt=3]
//   orv-member GridConvert InGrid=in.grd OutGrid=out.grd OutFmt=3
//   orv-member GridFilter InGrid=in.grd Filter=5 NumRow=9 NumCol=9 UserFilter=ones
//              OutGrid=out.grd
//   orv-member GridVolume Upper=in.grd [Lower=0 | Lower=lower.grd]
//
// Arguments are Name=Value with the member's own argument names (letter case
// ignored). OutFmt takes the members' codes: 1 float64 binary grid (DSRB, the
// default), 2 text grid, 3 float32 binary grid (DSBB), 4 XYZ text. An argument a
// member does not take is refused, so a misspelt name cannot silently leave a
// default in place. Exit status 0 on success, 1 on an engine error, 2 on bad usage.
//
// Adding a member: write a runner `void RunX(Args& a)` that takes its arguments
// with a.Text / a.Int / a.Number / a.Optional and calls the engine, then add a
// row {"X", "usage", RunX} to kMembers.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <exception>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/data/datafile.h"
#include "engine/grid/gridfile.h"
#include "engine/gridding/griddata.h"
#include "engine/ops/calculus.h"
#include "engine/ops/convert.h"
#include "engine/ops/extract.h"
#include "engine/ops/filter.h"
#include "engine/ops/gridmath.h"
#include "engine/ops/smooth.h"
#include "engine/ops/transform.h"
#include "engine/ops/volume.h"
#include "shared/numtext.h"

using namespace orv::engine;

namespace {

struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// The Name=Value arguments of one call; each runner takes what it needs and
// Finish() refuses whatever is left over.
class Args {
  public:
    Args(int argc, char** argv) {
        for (int i = 0; i < argc; ++i) {
            const std::string arg = argv[i];
            const auto eq = arg.find('=');
            if (eq == std::string::npos || eq == 0)
                throw UsageError("argument \"" + arg + "\" is not Name=Value");
            values_[Lower(arg.substr(0, eq))] = arg.substr(eq + 1);
        }
    }

    std::optional<std::string> Optional(const std::string& name) {
        const auto it = values_.find(Lower(name));
        if (it == values_.end()) return std::nullopt;
        std::string v = it->second;
        values_.erase(it);
        return v;
    }
    std::string Text(const std::string& name) {
        auto v = Optional(name);
        if (!v) throw UsageError(name + "= is required");
        return *v;
    }
    std::optional<double> Number(const std::string& name) {
        const auto v = Optional(name);
        if (!v) return std::nullopt;
        const auto d = orv::ParseWholeNumber(*v);
        if (!d) throw UsageError(name + "=" + *v + " is not a number");
        return *d;
    }
    int Int(const std::string& name, int fallback) {
        const auto d = Number(name);
        if (!d) return fallback;
        if (*d != static_cast<int>(*d)) throw UsageError(name + " must be a whole number");
        return static_cast<int>(*d);
    }
    // The output as OutFmt says (absent: the float64 binary grid).
    GridOutput Output() {
        switch (Int("OutFmt", 1)) {
            case 1:
                return {false, GridFormat::DSRB};
            case 2:
                return {false, GridFormat::DSAA};
            case 3:
                return {false, GridFormat::DSBB};
            case 4:
                return {true, GridFormat::DSRB};
        }
        throw UsageError("OutFmt is 1, 2, 3 or 4");
    }
    void Finish() const {
        if (!values_.empty())
            throw UsageError("this member does not take " + values_.begin()->first + "=");
    }

  private:
    std::map<std::string, std::string> values_;
};

int Column(Args& a, const char* name, int fallback) {
    const int c = a.Int(name, fallback);
    if (c < 1) throw UsageError(std::string(name) + " is a column number from 1");
    return c - 1;
}

void RunGridData(Args& a) {
    const std::string data = a.Text("DataFile");
    const std::string outPath = a.Text("OutGrid");
    const GridOutput out = a.Output();
    const int xc = Column(a, "xCol", 1), yc = Column(a, "yCol", 2), zc = Column(a, "zCol", 3);
    GridDataOptions o;
    o.Algorithm = a.Int("Algorithm", kAlgKriging);
    o.NumCols = a.Number("NumCols");
    o.NumRows = a.Number("NumRows");
    o.xMin = a.Number("xMin");
    o.xMax = a.Number("xMax");
    o.yMin = a.Number("yMin");
    o.yMax = a.Number("yMax");
    o.xSpacing = a.Number("xSpacing");
    o.ySpacing = a.Number("ySpacing");
    o.Power = a.Number("IDPower").value_or(o.Power);
    o.ExclusionFilter = a.Optional("ExclusionFilter").value_or("");
    o.SearchRadius = a.Number("SearchRad1");
    a.Finish();
    const Grid g = GridPoints(ReadXYZColumns(data, xc, yc, zc), o);
    WriteGridOutput(outPath, g, out);
}

void RunGridConvert(Args& a) {
    ConvertArgs c;
    c.InGrid = a.Text("InGrid");
    c.OutGrid = a.Text("OutGrid");
    c.out = a.Output();
    a.Finish();
    GridConvert(c);
}

// Filter 5's kernel: "ones" (NumRow x NumCol ones) or NumRow * NumCol numbers separated
// by commas, row after row.
std::vector<double> KernelArg(const std::string& text, int rows, int cols) {
    if (text == "ones") return std::vector<double>(static_cast<std::size_t>(rows) * cols, 1.0);
    std::vector<double> w;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find(',', start), text.size());
        const auto d = orv::ParseWholeNumber(text.substr(start, end - start));
        if (!d) throw UsageError("UserFilter holds something that is not a number");
        w.push_back(*d);
        start = end + 1;
    }
    return w;
}

void RunGridFilter(Args& a) {
    FilterArgs f;
    f.InGrid = a.Text("InGrid");
    f.OutGrid = a.Text("OutGrid");
    f.out = a.Output();
    f.spec.Filter = a.Int("Filter", 1);
    f.NumPasses = a.Int("NumPasses", 1);
    f.spec.NumRow = a.Int("NumRow", 3);
    f.spec.NumCol = a.Int("NumCol", 3);
    f.spec.Param1 = a.Number("Param1");
    f.spec.Param2 = a.Number("Param2");
    std::vector<double> user;
    if (const auto k = a.Optional("UserFilter")) {
        user = KernelArg(*k, f.spec.NumRow, f.spec.NumCol);
        f.spec.user = &user;
        f.spec.userRows = f.spec.NumRow;
        f.spec.userCols = f.spec.NumCol;
    }
    a.Finish();
    GridFilter(f);
}

void RunGridMatrixSmooth(Args& a) {
    MatrixSmoothArgs m;
    m.InGrid = a.Text("InGrid");
    m.OutGrid = a.Text("OutGrid");
    m.out = a.Output();
    m.CentreWeight = a.Number("Weight").value_or(1.0);
    m.RowHalf = a.Int("RowHalf", 1);
    m.ColHalf = a.Int("ColHalf", 1);
    a.Finish();
    GridMatrixSmooth(m);
}

// Prints the eleven results, one a line, as a caller's array would receive them.
void RunGridVolume(Args& a) {
    VolumeArgs v;
    v.Upper = a.Text("Upper");
    if (const auto lower = a.Optional("Lower")) {
        if (const auto level = orv::ParseWholeNumber(*lower))
            v.LowerLevel = *level;
        else
            v.LowerGrid = *lower;
    }
    a.Finish();
    const auto r = VolumeResultsArray(GridVolume(v));
    for (std::size_t i = 0; i < r.size(); ++i)
        std::printf("%zu %.17g\n", i + 1, r[i]);
}

void RunGridTransform(Args& a) {
    TransformArgs t;
    t.InGrid = a.Text("InGrid");
    t.OutGrid = a.Text("OutGrid");
    t.out = a.Output();
    t.Operation = a.Int("Operation", kTransformMirrorX);
    t.XOffset = a.Number("XOffset").value_or(0);
    t.YOffset = a.Number("YOffset").value_or(0);
    t.Rotation = a.Number("Rotation").value_or(0);
    a.Finish();
    GridTransform(t);
}

void RunGridMath(Args& a) {
    MathArgs m;
    m.Function = a.Text("Function");
    m.InGridA = a.Text("InGridA");
    m.InGridB = a.Optional("InGridB").value_or("");
    m.OutGridC = a.Text("OutGridC");
    m.out = a.Output();
    a.Finish();
    GridMath(m);
}

void RunGridCalculus(Args& a) {
    CalculusArgs c;
    c.InGrid = a.Text("InGrid");
    c.OutGrid = a.Text("OutGrid");
    c.out = a.Output();
    c.Operation = a.Int("Operation", kCalcTerrainSlope);
    c.Param1 = a.Number("Param1").value_or(0);
    a.Finish();
    GridCalculus(c);
}

void RunGridExtract(Args& a) {
    ExtractArgs e;
    e.InGrid = a.Text("InGrid");
    e.OutGrid = a.Text("OutGrid");
    e.out = a.Output();
    e.box = {a.Int("r1", -1), a.Int("r2", -1), a.Int("rFreq", -1),
             a.Int("c1", -1), a.Int("c2", -1), a.Int("cFreq", -1)};
    a.Finish();
    GridExtract(e);
}

struct Member {
    const char* name;
    const char* usage;
    void (*run)(Args&);
};

const Member kMembers[] = {
    {"GridData",
     "DataFile= OutGrid= [Algorithm=2] [xCol=1 yCol=2 zCol=3] [NumCols= NumRows=] "
     "[xMin= xMax= yMin= yMax=] [xSpacing= ySpacing=] [IDPower=] [ExclusionFilter=] "
     "[SearchRad1=] [OutFmt=1]",
     RunGridData},
    {"GridConvert", "InGrid= OutGrid= [OutFmt=1]", RunGridConvert},
    {"GridFilter",
     "InGrid= OutGrid= [Filter=1] [NumPasses=1] [NumRow=3 NumCol=3] [Param1= Param2=] "
     "[UserFilter=ones|w,w,...] [OutFmt=1]",
     RunGridFilter},
    {"GridMatrixSmooth", "InGrid= OutGrid= [Weight=1] [RowHalf=1 ColHalf=1] [OutFmt=1]",
     RunGridMatrixSmooth},
    {"GridVolume", "Upper= [Lower=0|lower.grd]", RunGridVolume},
    {"GridTransform",
     "InGrid= OutGrid= [Operation=4] [XOffset=0 YOffset=0] [Rotation=0] [OutFmt=1]",
     RunGridTransform},
    {"GridMath", "Function= InGridA= [InGridB=] OutGridC= [OutFmt=1]", RunGridMath},
    {"GridCalculus", "InGrid= OutGrid= [Operation=4] [Param1=0] [OutFmt=1]", RunGridCalculus},
    {"GridExtract", "InGrid= OutGrid= [r1 r2 rFreq c1 c2 cFreq=-1] [OutFmt=1]", RunGridExtract},
};

int Usage() {
    std::fprintf(stderr, "usage: orv-member <member> Name=Value ...\n");
    for (const Member& m : kMembers)
        std::fprintf(stderr, "  %s %s\n", m.name, m.usage);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    const std::string name = Lower(argv[1]);
    for (const Member& m : kMembers) {
        if (Lower(m.name) != name) continue;
        try {
            Args a(argc - 2, argv + 2);
            m.run(a);
            return 0;
        } catch (const UsageError& e) {
            std::fprintf(stderr, "orv-member %s: %s\n  usage: %s %s\n", m.name, e.what(), m.name,
                         m.usage);
            return 2;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "orv-member %s: %s\n", m.name, e.what());
            return 1;
        }
    }
    std::fprintf(stderr, "orv-member: no member \"%s\"\n", argv[1]);
    return Usage();
}
