// Documents, worksheets and the regression report, in both dialects.
#include <QClipboard>
#include <QCoreApplication>
#include <QPointer>
#include <QWidget>
#include <QGuiApplication>
#include <fstream>
#include <iterator>

#include "engine/data/report.h"
#include "engine_fixture.h"
#include "shared/numtext.h"

namespace orv::test {
namespace {

using engine::Missing;
using engine::Variant;

// Returns the caller's leading positional GridData arguments padded with default-constructed
// Variants to 50 entries, then appends 1 four times so positions 51 to 54 each hold 1. A list
// longer than 50 would be cut to 50. The 15 arguments passed by the clipboard test become a list
// of 54.
std::vector<Variant> RegressionV6(std::vector<Variant> v) {
    v.resize(50);  // positions 16 to 50 omitted
    for (int i = 51; i <= 54; ++i)
        v.push_back(1);  // first-order plane
    return v;
}

// A version-8 fit with a report opens a report document, and the document stack unwinds in the
// order the documents were opened: worksheet, then report, then plot.
TEST_F(EngineTest, RegressionReportCellsHoldThePlaneTwice) {
    // Three unlike coefficients, so reading c, b and a in the wrong order or the wrong sign would
    // fail the checks below.
    const Plane plane{0.125, -2.5, 40.0};
    const std::string data = WritePlaneData("pts.dat", plane);
    auto app = V8();
    app->DocumentsAdd(engine::kDocPlot);
    // With all three maximum orders at 1, the regression fits a first-order plane, so on exact
    // plane data the coefficients come back as the plane's own.
    app->v8("GridData", {{"DataFile", data},
                         {"NumCols", 11},
                         {"NumRows", 9},
                         {"XMin", 0.0},
                         {"XMax", 10.0},
                         {"YMin", 0.0},
                         {"YMax", 8.0},
                         {"Algorithm", 7},
                         {"ShowReport", true},
                         {"OutGrid", dir.file("p.grd")},
                         {"RegrMaxXOrder", 1},
                         {"RegrMaxYOrder", 1},
                         {"RegrMaxTotalOrder", 1}});
    // The report opened by the fit becomes the active document, in front of the plot added above.
    auto report = app->ActiveDocument();
    ASSERT_EQ(report->Kind(), engine::DocKind::Report);
    EXPECT_EQ(report->Name(), "Report1");

    // Saved as text and opened again as a worksheet, as the fit windows read it.
    report->SaveAs(dir.file("Report1.txt"));
    // Opening the saved text makes a new worksheet document, which becomes the active one.
    auto ws = app->DocumentsOpen(dir.file("Report1.txt"));
    EXPECT_EQ(app->ActiveDocument(), ws);
    // Each block of coefficients lists c, b and a on three consecutive rows of column B. For
    // example, first = kReportPlaneLine reads cells B{first}, B{first+1} and B{first+2}.
    for (int first : {engine::kReportCoefTableLine, engine::kReportPlaneLine}) {
        SCOPED_TRACE(first);
        EXPECT_NEAR(Val(ws->Cells("B" + std::to_string(first))), plane.c, 1e-9);
        EXPECT_NEAR(Val(ws->Cells("B" + std::to_string(first + 1))), plane.b, 1e-9);
        EXPECT_NEAR(Val(ws->Cells("B" + std::to_string(first + 2))), plane.a, 1e-9);
    }
    // Closing by the version-8 call path closes only the worksheet, and the report behind it
    // becomes active again.
    app->v8("ActiveWindow.Close", {});
    EXPECT_EQ(app->ActiveDocument(), report);
    // Closing the report leaves the plot added at the start as the active document.
    app->ActiveDocument()->Close();
    EXPECT_EQ(app->ActiveDocument()->Kind(), engine::DocKind::Plot);
}

// The report's counts describe the points the fit used: rows read, rows the exclusion
// filter dropped, rows folded into a duplicate, and what is left.
TEST_F(EngineTest, RegressionReportCountsFilteredAndMergedRows) {
    // The default plane gives z = 0.5x - 0.25y + 3. Its data file holds 4 corner rows and 59
    // scattered rows, 63 in all.
    const Plane plane;
    const std::string data = WritePlaneData("pts.dat", plane);
    {
        // Opened in binary append mode, so the two extra rows follow the written rows with the
        // same "\r\n" line endings.
        std::ofstream f(data, std::ios::binary | std::ios::app);
        // plane(0, 0) equals c, so this row repeats the first corner row exactly: same x, y and z.
        f << "0,0," << plane(0, 0) << "\r\n";  // a second row at a corner
        // A z of 99999 matches "Z > 1000", so the filter drops this row.
        f << "5,5,99999\r\n";                  // dropped by the filter
    }
    auto app = V8();
    app->GridData({.DataFile = data,
                   .ExclusionFilter = "Z > 1000",
                   .NumCols = 5,
                   .NumRows = 5,
                   .Algorithm = 7,
                   .ShowReport = true,
                   .OutGrid = dir.file("p.grd")});
    auto report = app->ActiveDocument();
    ASSERT_EQ(report->Kind(), engine::DocKind::Report);
    report->SaveAs(dir.file("r.txt"));
    std::ifstream in(dir.file("r.txt"), std::ios::binary);
    // The file is read as raw bytes so the "\r\n" endings stay in place for the line matches
    // below.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Worked counts: 63 + 2 appended rows = 65 original. Dropping 1 excluded row and 1 duplicate
    // leaves 63 active. The Count line gives 63 for each of its three columns.
    for (const char* line : {"Active Data:\t63\r\n", "Original Data:\t65\r\n",
                             "Excluded Data:\t1\r\n", "Deleted Duplicates:\t1\r\n",
                             "Exclusion Filtering:\tZ > 1000\r\n", "Count:\t63\t63\t63\r\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
}

// A version-6 fit with regression writes its formula to the system clipboard and opens no
// document.
TEST_F(EngineTest, Version6RegressionPutsTheFormulaOnTheClipboard) {
    const Plane plane{0.5, -0.25, -0.025};
    const std::string data = WritePlaneData("pts.dat", plane);
    // The clipboard is primed with other text, so a fit that wrote nothing would fail the prefix
    // check.
    QGuiApplication::clipboard()->setText("old");
    auto app = V6();
    app->v6("GridData", RegressionV6({data, 0, 1, 2, 0.0, 10.0, 0.0, 8.0, 1.0, 1.0, 9, 11, 3,
                                      dir.file("p.grd"), 1}));
    const std::string line = QGuiApplication::clipboard()->text().toStdString();
    // "z(x,y) = " c " + " b "y + " a "x", each number in the general form.
    ASSERT_EQ(line.rfind("z(x,y) = ", 0), 0u) << line;
    const auto plus = line.find(" + ");
    const auto yPlus = line.find("y + ");
    ASSERT_NE(yPlus, std::string::npos) << line;
    ASSERT_EQ(line.back(), 'x') << line;
    // The prefix has 9 characters. For a line such as "z(x,y) = 3 + -0.25y + 0.5x", plus is 10 and
    // yPlus is 18, giving c = "3" and b = "-0.25". The length size - yPlus - 5 skips "y + " and
    // the trailing 'x', giving a = "0.5".
    const std::string c = line.substr(9, plus - 9);
    const std::string b = line.substr(plus + 3, yPlus - plus - 3);
    const std::string a = line.substr(yPlus + 4, line.size() - yPlus - 5);
    // Each number must equal the general-form text of its own parsed value, so the formula carries
    // no extra digits or padding.
    for (const auto* t : {&a, &b, &c})
        EXPECT_EQ(*t, FormatGeneral(Val(*t))) << "general number form: " << *t;
    EXPECT_NEAR(Val(c), plane.c, 1e-12);
    EXPECT_NEAR(Val(b), plane.b, 1e-12);
    EXPECT_NEAR(Val(a), plane.a, 1e-12);
    EXPECT_EQ(app->DocumentsCount(), 0) << "a version-6 fit opens no report";
}

// No report opens when ShowReport is false, nor for Algorithm 9 even with ShowReport true, yet
// both fits still run.
TEST_F(EngineTest, NoReportWithoutShowReportOrForOtherMethods) {
    const std::string data = WritePlaneData("pts.dat");
    auto app = V8();
    app->GridData({.DataFile = data,
                   .NumCols = 5,
                   .NumRows = 5,
                   .Algorithm = 7,
                   .ShowReport = false,
                   .OutGrid = dir.file("a.grd")});
    app->GridData({.DataFile = data,
                   .NumCols = 5,
                   .NumRows = 5,
                   .Algorithm = 9,
                   .ShowReport = true,
                   .OutGrid = dir.file("b.grd")});
    EXPECT_EQ(app->DocumentsCount(), 0);
}

// The version-6 geometry step: a new document, a report saved and reopened as a
// worksheet, cells read by (row, column), then one or two closes.
TEST_F(EngineTest, Version6WorksheetCommandsKeepTheDocumentStack) {
    // GetWksCell counts rows and columns from 1, and the title line is row 1. Row 3, column 3 is
    // "4.5E-1", returned as text without its trailing space.
    dir.write("volume.dat", "Title\r\nA\t1\t2\r\nB\t3\t4.5E-1 \r\n");
    auto app = V6();
    app->v6("FileNew", {});
    ASSERT_EQ(app->DocumentsCount(), 1);
    // The trailing 1 opens the file as a worksheet, and the call returns the document itself.
    Variant ws = app->v6("FileOpen", {dir.file("volume.dat"), 1});
    ASSERT_TRUE(ws.IsDocument());
    EXPECT_EQ(app->v6("GetWksCell", {ws, 3, 3}), Variant("4.5E-1"));
    EXPECT_EQ(app->v6("GetWksCell", {ws, 2, 1}), Variant("A"));
    // A cell past the file's data reads as empty text, not as an error.
    EXPECT_EQ(app->v6("GetWksCell", {ws, 40, 9}), Variant(""));
    app->v6("FileClose", {});
    EXPECT_EQ(app->ActiveDocument()->Kind(), engine::DocKind::Plot);
    // The second close removes the document made by FileNew. A third close, with nothing open,
    // throws.
    app->v6("FileClose", {});
    EXPECT_EQ(app->DocumentsCount(), 0);
    EXPECT_THROW(app->v6("FileClose", {}), engine::AutomationError);
}

// The positional and the named forms of Documents.Add each add a plot document, named Plot1 and
// Plot2 in order.
TEST_F(EngineTest, DocumentsAddItemAndNames) {
    auto app = V8();
    Variant plot = app->v8pos("Documents.Add", {1});
    Variant named = app->v8("Documents.Add", {{"DocType", 1}});
    ASSERT_TRUE(plot.IsDocument());
    EXPECT_EQ(app->v8("ActiveDocument.Name", {}), Variant("Plot2"));
    // The plotting step's lookup: the item named by the active document's name.
    Variant item = app->v8("Documents.Item", {{"Index", app->v8("ActiveDocument.Name", {})}});
    EXPECT_EQ(item, named);
    // Lookup by name ignores case ("plot1" finds Plot1), and lookup by number counts from 1.
    EXPECT_EQ(app->DocumentsItem(Variant("plot1")), plot.ToDocument("test"));
    EXPECT_EQ(app->DocumentsItem(Variant(2)), named.ToDocument("test"));
    // An unknown name and an index past the count of 2 both throw.
    EXPECT_THROW(app->DocumentsItem(Variant("Plot9")), engine::AutomationError);
    EXPECT_THROW(app->DocumentsItem(Variant(3)), engine::AutomationError);
    EXPECT_EQ(app->v8("Documents.Count", {}), Variant(2));
}

// SetUp quits all instances, so no version-8 instance is running when the test starts.
TEST_F(EngineTest, InstancesByProgIdAndVisibility) {
    EXPECT_EQ(engine::RunningInstance(engine::kProgIdV8), nullptr);
    // Attaching with no instance running starts one. The name is given in lower case, yet ProgID
    // reports it in its usual case.
    auto attached = engine::AttachInstance("surfer.application");
    ASSERT_NE(attached, nullptr);
    EXPECT_EQ(attached->Version(), 8);
    EXPECT_EQ(attached->ProgID(), "Surfer.Application");
    EXPECT_EQ(attached->DocumentsCount(), 1) << "a started engine opens with a plot document";
    EXPECT_EQ(engine::AttachInstance(engine::kProgIdV8), attached);

    // CreateInstance always makes a new, hidden instance, while AttachInstance keeps returning the
    // first one.
    auto created = engine::CreateInstance(engine::kProgIdV8);
    EXPECT_NE(created, attached);
    EXPECT_EQ(engine::AttachInstance(engine::kProgIdV8), attached) << "attach finds the first";
    EXPECT_EQ(engine::RunningInstance(engine::kProgIdV6), nullptr);
    EXPECT_FALSE(created->Visible());
    created->v8("Visible", {{"Value", true}});
    EXPECT_TRUE(created->Visible());

    auto six = engine::CreateInstance(engine::kProgIdV6);
    EXPECT_TRUE(six->Visible()) << "a version-6 engine shows itself";
    // The registry lookup also matches this differently cased name to the version-6 instance.
    EXPECT_EQ(engine::RunningInstance("Surfer.APP"), six);

    attached->Quit();
    // Once the first instance quits, attach returns the next version-8 instance still running.
    EXPECT_EQ(engine::AttachInstance(engine::kProgIdV8), created);
    EXPECT_THROW(engine::CreateInstance("Surfer.Unknown"), engine::AutomationError);
}

// Windows come only from a factory that is set. Without one, an instance still accepts visibility
// changes and documents.
TEST_F(EngineTest, WithoutAWindowFactoryAnInstanceRunsWithoutAWindow) {
    auto app = V8();
    EXPECT_EQ(engine::InstanceWindow(app.get()), nullptr);
    app->SetVisible(true);
    app->DocumentsAdd(engine::kDocPlot);
    EXPECT_EQ(app->DocumentsCount(), 1);

    int made = 0;
    engine::SetWindowFactory([&](engine::Application&) -> QWidget* {
        ++made;
        return new QWidget;
    });
    auto windowed = V6();
    // The factory is cleared right after use because it holds a reference to the local made, which
    // must not outlive this test. Clearing it also means later instances get no window.
    engine::SetWindowFactory({});
    EXPECT_EQ(made, 1);
    ASSERT_NE(engine::InstanceWindow(windowed.get()), nullptr);
    // A QPointer becomes null when its widget is destroyed, so it can watch the window's deletion
    // without dangling.
    QPointer<QWidget> window = engine::InstanceWindow(windowed.get());
    windowed->Quit();
    EXPECT_EQ(engine::InstanceWindow(windowed.get()), nullptr) << "the registry lets go of it";
    // The window is only deleted once the deferred-delete events posted by Quit are processed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull()) << "and deletes it";
}

}  // namespace
}  // namespace orv::test
