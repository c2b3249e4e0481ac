// The engine window's page view: opening a grid as a map, zoom and pan, the map
// coordinates of clicks in digitise mode, the grid a waiting prompt is about, and
// screenshots of each map type for a reviewer.
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextCursor>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/automation/digitise_notice.h"
#include "engine/grid/gridfile.h"
#include "engine/ui/digitlist.h"
#include "engine/ui/enginewindow.h"
#include "engine/ui/mapview.h"
#include "engine/ui/statuslabel.h"
#include "enginewindows_fixture.h"
#include "platform/modal.h"
#include "support/mouse.h"

namespace orv::test {
namespace {

using engine::EngineWindow;
using engine::MapView;
using engine::plot::MapType;

// A tooth-like crown over [10, 30] x [-5, 11]: two cusps on a dome, the corners blank.
engine::Grid CrownGrid() {
    engine::Grid g(81, 65, 10, 30, -5, 11, 0.0);
    for (int r = 0; r < g.nRows; ++r)
        for (int c = 0; c < g.nCols; ++c) {
            const double x = g.X(c), y = g.Y(r);
            auto bump = [&](double cx, double cy, double h, double w) {
                return h * std::exp(-((x - cx) * (x - cx) + (y - cy) * (y - cy)) / (w * w));
            };
            double z = bump(20, 3, 4, 8) + bump(15, 6, 2, 2.5) + bump(25, 0, 1.5, 2);
            if ((c < 8 && r < 8) || (c > 72 && r > 56)) z = engine::kBlank;
            g.at(c, r) = z;
        }
    return g;
}

class MapViewTest : public EngineWindows {
  protected:
    void SetUp() override {
        EngineWindows::SetUp();
        app = V8();
        app->SetVisible(true);
        win = qobject_cast<EngineWindow*>(engine::InstanceWindow(app.get()));
        ASSERT_NE(win, nullptr);
        win->resize(1000, 760);
        QApplication::processEvents();
        grid = dir.file("crown.grd");
        engine::WriteGridFile(grid, CrownGrid(), engine::GridFormat::DSRB);
    }

    MapView* OpenCrown(MapType type = MapType::Relief) {
        EXPECT_NE(win->OpenGridAsMap(QString::fromStdString(grid), type), nullptr);
        QApplication::processEvents();
        return win->ActiveMapView();
    }

    // The map coordinates of a widget position, from the page the view shows and the
    // map's box over the grid's extent (worked out here, not by the model).
    static std::array<double, 2> Expected(const MapView& v, QPointF pixel) {
        const auto& view = v.View();
        const double px = view.left + pixel.x() / view.pixelsPerUnit;
        const double py = view.top - pixel.y() / view.pixelsPerUnit;
        const auto& m = *v.Document().Page().Maps().front();
        const auto& g = m.DrawnGrid();
        return {g.xMin + (px - m.Left()) / m.XLength() * (g.xMax - g.xMin),
                g.yMin + (py - (m.Top() - m.YLength())) / m.YLength() * (g.yMax - g.yMin)};
    }
    // The widget position of a map point (rounded to a whole pixel, as a mouse gives it).
    static QPointF PixelOf(const MapView& v, double x, double y) {
        const auto& m = *v.Document().Page().Maps().front();
        const auto& g = m.DrawnGrid();
        const double px = m.Left() + (x - g.xMin) / (g.xMax - g.xMin) * m.XLength();
        const double py = m.Top() - m.YLength() + (y - g.yMin) / (g.yMax - g.yMin) * m.YLength();
        const QPointF p = v.View().ToPixel(px, py);
        return {std::round(p.x()), std::round(p.y())};
    }
    std::vector<std::array<double, 2>> ListedPoints() const {
        std::vector<std::array<double, 2>> pts;
        for (const QString& line : win->Digits()->Lines()) {
            const QStringList xy = line.split(',');
            if (xy.size() == 2) pts.push_back({xy[0].toDouble(), xy[1].toDouble()});
        }
        return pts;
    }

    std::shared_ptr<engine::Application> app;
    EngineWindow* win = nullptr;
    std::string grid;
};

TEST_F(MapViewTest, AGridOpensAsAMapInANewPlotDocument) {
    for (MapType type : {MapType::Relief, MapType::Contour}) {
        const int before = app->DocumentsCount();
        MapView* v = OpenCrown(type);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(app->DocumentsCount(), before + 1);
        EXPECT_EQ(win->windowTitle().toStdString(), "Surfer - " + app->ActiveDocument()->Name());
        const auto maps = v->Document().Page().Maps();
        ASSERT_EQ(maps.size(), 1u);
        EXPECT_EQ(maps[0]->Type(), type);
        EXPECT_EQ(maps[0]->GridPath(), grid);
    }
    // Something that is no grid: said in the status line, no document left behind.
    dir.write("notes.grd", "these are notes\r\n");
    const int before = app->DocumentsCount();
    EXPECT_EQ(win->OpenGridAsMap(QString::fromStdString(dir.file("notes.grd")), MapType::Relief),
              nullptr);
    EXPECT_EQ(app->DocumentsCount(), before);
    EXPECT_TRUE(win->StatusMessageLabel()->text().contains("notes.grd"))
        << win->StatusMessageLabel()->text().toStdString();
    // The message stays while the pointer moves off the maps.
    MapView* v = win->ActiveMapView();
    ASSERT_NE(v, nullptr);
    test::MoveTo(v, QPointF(2, 2));
    EXPECT_TRUE(win->StatusMessageLabel()->text().contains("notes.grd"));
}

TEST_F(MapViewTest, TheMenuOpensTheGridTheUserPicks) {
    auto previous = SetModalHandler([this](QDialog& d) {
        auto* fd = qobject_cast<QFileDialog*>(&d);
        if (!fd) return int(QDialog::Rejected);
        fd->selectFile(QString::fromStdString(grid));
        return int(QDialog::Accepted);
    });
    QAction* open = nullptr;
    for (QAction* a : win->findChildren<QAction*>())
        if (a->text() == "Open Grid as Contour Map...") open = a;
    ASSERT_NE(open, nullptr);
    open->trigger();
    SetModalHandler(previous);
    ASSERT_NE(win->ActiveMapView(), nullptr);
    EXPECT_EQ(win->ActiveMapView()->Document().Page().Maps().at(0)->Type(), MapType::Contour);
}

TEST_F(MapViewTest, ClicksOnTheMapListItsCoordinatesWithinHalfAPixel) {
    MapView* v = OpenCrown();
    ASSERT_NE(v, nullptr);
    // Zoomed in and moved first, so that the view is not the one the page was fitted to.
    test::Wheel(v, QPointF(v->width() / 2.0, v->height() / 2.0), 2);
    test::Drag(v, QPointF(300, 300), QPointF(340, 280), Qt::MiddleButton);
    win->DigitiseAction()->setChecked(true);

    const QPointF places[] = {PixelOf(*v, 14.2, -1.3), PixelOf(*v, 20.0, 3.0),
                              PixelOf(*v, 27.7, 9.1)};
    for (const QPointF& p : places)
        test::Click(v, p);
    const auto listed = ListedPoints();
    ASSERT_EQ(listed.size(), 3u);
    const double halfPixel = 0.5 * v->PixelSize(*v->Document().Page().Maps().front());
    for (int i = 0; i < 3; ++i) {
        const auto want = Expected(*v, places[i]);
        EXPECT_NEAR(listed[i][0], want[0], halfPixel) << "point " << i;
        EXPECT_NEAR(listed[i][1], want[1], halfPixel) << "point " << i;
    }
    // The status line shows the same coordinates while the pointer moves.
    test::MoveTo(v, places[1]);
    EXPECT_EQ(win->PointerLabel()->text(),
              "X: " + win->Digits()->Lines()[1].split(',')[0] +
                  "  Y: " + win->Digits()->Lines()[1].split(',')[1]);
}

TEST_F(MapViewTest, ClicksOutsideTheMapOrWithoutTheToolAddNothing) {
    MapView* v = OpenCrown();
    ASSERT_NE(v, nullptr);
    const auto& m = *v->Document().Page().Maps().front();
    const QPointF inside = PixelOf(*v, 20, 3);
    // Not digitising: a left click (a drag of no length) adds nothing.
    test::Click(v, inside);
    EXPECT_TRUE(win->Digits()->Lines().isEmpty());

    win->DigitiseAction()->setChecked(true);
    const QPointF corner = v->View().ToPixel(m.Left(), m.Top());
    const QPointF outside[] = {
        QPointF(2, 2),                                                       // the page's corner
        corner + QPointF(-3, 0),                                             // just left of the map
        corner + QPointF(0, -3),                                             // just above it
        v->View().ToPixel(m.Left() + m.XLength(), m.Top()) + QPointF(3, 0),  // right
    };
    for (const QPointF& p : outside) {
        test::MoveTo(v, inside);  // coordinates shown, then gone off the map
        test::Click(v, p);
        test::MoveTo(v, p);
        EXPECT_TRUE(win->PointerLabel()->text().isEmpty()) << p.x() << "," << p.y();
    }
    EXPECT_TRUE(win->Digits()->Lines().isEmpty()) << win->Digits()->Lines().join('|').toStdString();
    test::Click(v, inside);
    EXPECT_EQ(win->Digits()->Lines().size(), 1);
    // A right click is no digitising click.
    test::Click(v, inside, Qt::RightButton);
    EXPECT_EQ(win->Digits()->Lines().size(), 1);
}

TEST_F(MapViewTest, WheelZoomsAboutThePointerAndDraggingPans) {
    MapView* v = OpenCrown();
    ASSERT_NE(v, nullptr);
    const QPointF at(250, 180);
    const auto before = v->View().ToPage(at);
    const double ppu = v->View().pixelsPerUnit;
    test::Wheel(v, at, 1);
    EXPECT_NEAR(v->View().pixelsPerUnit, ppu * 1.25, 1e-9);
    const auto after = v->View().ToPage(at);
    EXPECT_NEAR(after[0], before[0], 1e-9);
    EXPECT_NEAR(after[1], before[1], 1e-9);
    test::Wheel(v, at, -1);
    EXPECT_NEAR(v->View().pixelsPerUnit, ppu, 1e-9);

    // The page point that stood under (100, 100) now stands under (130, 80).
    const auto p0 = v->View().ToPage(QPointF(100, 100));
    test::Drag(v, QPointF(100, 100), QPointF(130, 80), Qt::LeftButton);
    const auto p1 = v->View().ToPage(QPointF(130, 80));
    EXPECT_NEAR(p1[0], p0[0], 1e-9);
    EXPECT_NEAR(p1[1], p0[1], 1e-9);
}

TEST_F(MapViewTest, AWaitingPromptShowsItsGridAndTheCallersDocumentComesBack) {
    // No map of the grid open: the prompt opens one.
    auto callers = app->DocumentsAdd(engine::kDocPlot);
    const int id = engine::AnnounceDigitisePrompt(
        {dir.file("digit.dat"), grid, "Use 'Digitise' to define occlusal vector."});
    ASSERT_NE(win->ActiveMapView(), nullptr);
    EXPECT_EQ(win->ActiveMapView()->Document().Page().Maps().at(0)->GridPath(), grid);
    EXPECT_TRUE(win->PromptStatus().contains("Use 'Digitise' to define occlusal vector."));
    auto crownDoc = app->ActiveDocument();
    engine::EndDigitisePrompt(id);
    EXPECT_EQ(app->ActiveDocument(), callers);
    EXPECT_TRUE(win->PromptStatus().isEmpty());

    // A map of it open in another document: that one is shown, nothing new opened.
    const int count = app->DocumentsCount();
    const int id2 = engine::AnnounceDigitisePrompt({dir.file("digit1.dat"), grid, "Again."});
    EXPECT_EQ(app->DocumentsCount(), count);
    EXPECT_EQ(app->ActiveDocument(), crownDoc);
    // The user moves on to another document while the prompt waits: it stays active.
    app->Activate(callers);
    engine::EndDigitisePrompt(id2);
    EXPECT_EQ(app->ActiveDocument(), callers);
    const int id3 = engine::AnnounceDigitisePrompt({dir.file("digit1.dat"), grid, "Again."});
    auto other = app->DocumentsAdd(engine::kDocPlot);
    engine::EndDigitisePrompt(id3);
    EXPECT_EQ(app->ActiveDocument(), other);

    // A hidden window opens nothing (the status line still tells).
    app->SetVisible(false);
    const int hidden = app->DocumentsCount();
    const int id4 =
        engine::AnnounceDigitisePrompt({dir.file("digit.dat"), dir.file("other.grd"), "Hidden."});
    EXPECT_EQ(app->DocumentsCount(), hidden);
    EXPECT_TRUE(win->PromptStatus().contains("Hidden."));
    engine::EndDigitisePrompt(id4);
}

// Another specimen's grid over [100, 150] x [200, 240], shown on the same tile as the
// crown when both are plotted there.
engine::Grid OtherGrid() {
    engine::Grid g(26, 21, 100, 150, 200, 240, 0.0);
    for (int r = 0; r < g.nRows; ++r)
        for (int c = 0; c < g.nCols; ++c) g.at(c, r) = 0.1 * c + 0.05 * r;
    return g;
}

bool Crimson(QColor c) {
    return c.red() > 150 && c.red() - c.green() > 80 && c.red() - c.blue() > 60;
}
// Whether a mark's crimson stands at a widget position (or one pixel beside it).
bool CrimsonNear(const QImage& img, QPointF at) {
    const QPoint p = at.toPoint();
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (Crimson(img.pixelColor(p.x() + dx, p.y() + dy))) return true;
    return false;
}

TEST_F(MapViewTest, ListedPointsAreDrawnNumberedWithALineThroughEachGroup) {
    MapView* v = OpenCrown();
    ASSERT_NE(v, nullptr);
    win->DigitiseAction()->setChecked(true);
    const std::array<double, 2> group1[] = {{12, -3}, {16, -3}, {16, 1}};
    const std::array<double, 2> group2[] = {{24, 7}, {28, 9}};
    for (const auto& p : group1) test::Click(v, PixelOf(*v, p[0], p[1]));
    QTextCursor c = win->Digits()->Edit()->textCursor();
    c.movePosition(QTextCursor::End);
    c.insertText("\n-1");
    for (const auto& p : group2) test::Click(v, PixelOf(*v, p[0], p[1]));
    ASSERT_EQ(win->Digits()->Lines().size(), 6);

    auto marks = v->ShownMarks();
    ASSERT_EQ(marks.size(), 5u);
    const std::array<double, 2> all[] = {group1[0], group1[1], group1[2], group2[0], group2[1]};
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(marks[k].number, k + 1);
        const QPointF want = PixelOf(*v, all[k][0], all[k][1]);
        EXPECT_NEAR(marks[k].pixel.x(), want.x(), 1.0) << k;
        EXPECT_NEAR(marks[k].pixel.y(), want.y(), 1.0) << k;
    }
    QImage img = v->grab().toImage();
    for (const auto& m : marks) EXPECT_TRUE(CrimsonNear(img, m.pixel)) << m.number;
    auto between = [&](const std::array<double, 2>& a, const std::array<double, 2>& b) {
        return PixelOf(*v, (a[0] + b[0]) / 2, (a[1] + b[1]) / 2);
    };
    EXPECT_TRUE(CrimsonNear(img, between(group1[0], group1[1]))) << "the line of a group";
    EXPECT_TRUE(CrimsonNear(img, between(group2[0], group2[1])));
    EXPECT_FALSE(CrimsonNear(img, between(group1[2], group2[0]))) << "no line across \"-1\"";

    // The second point deleted: its mark goes, the others are numbered on.
    QTextCursor second(win->Digits()->Edit()->document()->findBlockByNumber(1));
    win->Digits()->Edit()->setTextCursor(second);
    win->Digits()->DeleteButton()->click();
    marks = v->ShownMarks();
    ASSERT_EQ(marks.size(), 4u);
    EXPECT_EQ(marks.back().number, 4);
    img = v->grab().toImage();
    EXPECT_FALSE(CrimsonNear(img, PixelOf(*v, group1[1][0], group1[1][1])));
    EXPECT_TRUE(CrimsonNear(img, PixelOf(*v, group1[2][0], group1[2][1])));
}

TEST_F(MapViewTest, ThePromptsGridIsShownAloneAndEveryClickTakesItsCoordinates) {
    const std::string other = dir.file("other.grd");
    engine::WriteGridFile(other, OtherGrid(), engine::GridFormat::DSRB);
    // Two specimens plotted on one tile, the other one on top.
    auto pile = std::static_pointer_cast<engine::PlotDocument>(app->DocumentsAdd(engine::kDocPlot));
    pile->AddMap(MapType::Relief, grid);
    pile->AddMap(MapType::Relief, other);
    QApplication::processEvents();

    const int id = engine::AnnounceDigitisePrompt(
        {dir.file("digit.dat"), grid, "Use 'Digitise' to digitise area of crown to be blanked."});
    QApplication::processEvents();
    MapView* v = win->ActiveMapView();
    ASSERT_NE(v, nullptr);
    EXPECT_NE(&v->Document(), pile.get());
    const auto maps = v->Document().Page().Maps();
    ASSERT_EQ(maps.size(), 1u);
    EXPECT_EQ(maps[0]->GridPath(), grid);
    EXPECT_EQ(win->PromptMap(), maps[0]);
    // It fills the view.
    const QPointF corner = v->View().ToPixel(maps[0]->Left(), maps[0]->Top());
    const QPointF far = v->View().ToPixel(maps[0]->Left() + maps[0]->XLength(),
                                          maps[0]->Top() - maps[0]->YLength());
    EXPECT_TRUE(far.x() - corner.x() > 0.7 * v->width() || far.y() - corner.y() > 0.7 * v->height())
        << far.x() - corner.x() << " x " << far.y() - corner.y();

    // Inside its frame and beyond it, where its axes continue: the crown's coordinates.
    const QPointF places[] = {PixelOf(*v, 20, 3), PixelOf(*v, 31.5, 11.8)};
    for (const QPointF& p : places) test::Click(v, p);
    const auto listed = ListedPoints();
    ASSERT_EQ(listed.size(), 2u);
    const double halfPixel = 0.5 * v->PixelSize(*maps[0]);
    for (int i = 0; i < 2; ++i) {
        const auto want = Expected(*v, places[i]);
        EXPECT_NEAR(listed[i][0], want[0], halfPixel) << i;
        EXPECT_NEAR(listed[i][1], want[1], halfPixel) << i;
    }
    EXPECT_GT(listed[1][0], 30.0);

    // On the pile the crown lies under the other specimen: the click is refused and the
    // prompt's page comes back.
    app->Activate(pile);
    QApplication::processEvents();
    MapView* pv = win->ActiveMapView();
    ASSERT_EQ(&pv->Document(), pile.get());
    test::Click(pv, QPointF(pv->width() / 2.0, pv->height() / 2.0));
    EXPECT_EQ(win->Digits()->Lines().size(), 2);
    EXPECT_EQ(&win->ActiveMapView()->Document(), &v->Document());
    EXPECT_TRUE(win->StatusMessageLabel()->text().contains("crown.grd"))
        << win->StatusMessageLabel()->text().toStdString();
    engine::EndDigitisePrompt(id);

    // The next prompt on the grid shows the same page while the file is unchanged, a new
    // one when the grid was written again.
    const int count = app->DocumentsCount();
    const int again = engine::AnnounceDigitisePrompt({dir.file("digit.dat"), grid, "Again."});
    EXPECT_EQ(app->DocumentsCount(), count);
    EXPECT_EQ(&win->ActiveMapView()->Document(), &v->Document());
    engine::EndDigitisePrompt(again);
    engine::WriteGridFile(grid, OtherGrid(), engine::GridFormat::DSRB);
    std::filesystem::last_write_time(
        grid, std::filesystem::last_write_time(grid) + std::chrono::seconds(5));
    const int rewritten = engine::AnnounceDigitisePrompt({dir.file("digit.dat"), grid, "New."});
    EXPECT_EQ(app->DocumentsCount(), count + 1);
    ASSERT_NE(win->PromptMap(), nullptr);
    EXPECT_EQ(win->PromptMap()->DrawnGrid().xMin, 100.0);
    engine::EndDigitisePrompt(rewritten);
}

// At 1366 x 768 the status bar shows a refusal, the waiting prompt's hint and the
// pointer's coordinates side by side, none of them crowding out the others.
TEST_F(MapViewTest, TheStatusBarShowsRefusalsThePromptsHintAndThePointer) {
    win->resize(1366, 768);
    MapView* v = OpenCrown();
    ASSERT_NE(v, nullptr);
    const std::string asking =
        "Use 'Digitise' to digitise 2 borders between 3 teeth of jaw from anterior to "
        "posterior. Draw borders from left to right and type '-1' between borders.";
    const int id = engine::AnnounceDigitisePrompt({dir.file("digit.dat"), "", asking});
    dir.write("notes.grd", "these are notes\r\n");
    EXPECT_EQ(win->OpenGridAsMap(QString::fromStdString(dir.file("notes.grd")), MapType::Relief),
              nullptr);
    test::MoveTo(v, PixelOf(*v, 20, 3));
    QApplication::processEvents();

    auto shownWith = [&](const QString& part) -> QLabel* {
        for (QLabel* l : win->statusBar()->findChildren<QLabel*>())
            if (l->isVisible() && l->text().contains(part)) return l;
        return nullptr;
    };
    QLabel* refusal = shownWith("notes.grd");
    ASSERT_NE(refusal, nullptr) << "the refusal is not in the status bar";
    EXPECT_GE(refusal->width(), 300);
    QLabel* pointer = shownWith("X: ");
    ASSERT_NE(pointer, nullptr);
    EXPECT_GE(pointer->width(), pointer->fontMetrics().horizontalAdvance(pointer->text()));
    QLabel* hint = shownWith("borders between 3 teeth");
    ASSERT_NE(hint, nullptr);
    EXPECT_GE(hint->width(), 300);
    EXPECT_LE(hint->width(), win->statusBar()->width() / 2);
    // The whole instruction stands above the list.
    EXPECT_TRUE(win->Digits()->Prompt().contains(QString::fromStdString(asking)));
    engine::EndDigitisePrompt(id);
    EXPECT_TRUE(win->Digits()->Prompt().isEmpty());
}

// A refusal says which file and why in the room the status bar gives it: at a laptop's
// width alone or beside a waiting prompt's hint, and in a narrow window, the reason is
// shown whole (the file's folder is left out first, then the message takes more lines).
TEST_F(MapViewTest, ARefusalInTheStatusBarShowsItsReasonWhole) {
    const std::filesystem::path folder =
        dir.path() / "specimens of the 2026 season" / "upper jaws" / "left side of the jaw";
    std::filesystem::create_directories(folder);
    const QString empty = QString::fromStdString((folder / "empty.grd").string());
    { std::ofstream create(empty.toStdString()); }
    auto squeezed = [](QString t) { return t.remove(QRegularExpression("\\s")); };
    const struct {
        const char* name;
        int width;
        bool prompt;
    } cases[] = {
        {"a laptop's width", 1366, false},
        {"a laptop's width beside a prompt's hint", 1366, true},
        {"a narrow window", 700, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        win->resize(c.width, 700);
        const int id = c.prompt ? engine::AnnounceDigitisePrompt(
                                      {dir.file("digit.dat"), "", "Digitise the crest."})
                                : 0;
        EXPECT_EQ(win->OpenGridAsMap(empty, MapType::Relief), nullptr);
        // The label grows first, then the status bar with it.
        QApplication::processEvents();
        QApplication::processEvents();
        engine::StatusLabel* label = win->StatusMessageLabel();
        const QString text = label->text();
        ASSERT_TRUE(text.contains(" cannot be opened as a map: ")) << text.toStdString();
        QString shortened = text;
        shortened.replace(QDir::toNativeSeparators(empty),
                          QString::fromUtf8("\u2026") + QDir::separator() + "empty.grd");
        const QStringList lines = label->ShownLines();
        const QString shown = lines.join("");
        EXPECT_TRUE(squeezed(shown) == squeezed(text) || squeezed(shown) == squeezed(shortened))
            << "shown: " << lines.join(" | ").toStdString() << "\nwhole: " << text.toStdString();
        EXPECT_LE(lines.size(), 3);
        for (const QString& line : lines)
            EXPECT_LE(label->fontMetrics().horizontalAdvance(line), label->contentsRect().width())
                << line.toStdString();
        EXPECT_GE(label->contentsRect().height(),
                  static_cast<int>(lines.size()) * label->fontMetrics().lineSpacing());
        EXPECT_LE(label->geometry().bottom(), win->statusBar()->rect().bottom());
        if (id) engine::EndDigitisePrompt(id);
    }
}

TEST_F(MapViewTest, TheSaveButtonStaysWhenTheMessageWrapsAndThePanelNarrows) {
    win->resize(1366, 768);
    QApplication::processEvents();
    QPushButton* save = win->Digits()->SaveButton();
    const QPoint at = save->mapTo(win, QPoint(0, 0));
    win->Digits()->SetMessage(
        "The digitised point file /home/researcher/specimens/2026/jaws/upper/left/digit.dat "
        "cannot be written: the folder is read-only. Save it in another folder, or ask for "
        "the folder to be made writable, then save again.");
    QApplication::processEvents();
    EXPECT_EQ(save->mapTo(win, QPoint(0, 0)), at);

    auto* split = qobject_cast<QSplitter*>(win->Digits()->parentWidget());
    ASSERT_NE(split, nullptr);
    EXPECT_LE(win->Digits()->minimumSizeHint().width(), 200);
    split->setSizes({1366 - 190, 190});
    QApplication::processEvents();
    EXPECT_LE(win->Digits()->width(), 200);
    EXPECT_TRUE(save->isVisible());
}

// Not a check of the drawing (the renderer's tests do that): pictures of the window for
// a reviewer, in the build folder.
TEST_F(MapViewTest, ScreenshotsOfEachMapType) {
    const QString out = QStringLiteral(ORV_SCREENSHOT_DIR);
    QDir().mkpath(out);
    const struct {
        MapType type;
        const char* name;
    } kinds[] = {{MapType::Relief, "relief"},
                 {MapType::Contour, "contour"},
                 {MapType::Image, "image"},
                 {MapType::Surface, "surface"}};
    // A waiting prompt, so that its line shows in the pictures too.
    const int prompt = engine::AnnounceDigitisePrompt(
        {dir.file("digit.dat"), "", "Use 'Digitise' to define occlusal vector."});
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.name);
        auto doc =
            std::static_pointer_cast<engine::PlotDocument>(app->DocumentsAdd(engine::kDocPlot));
        doc->AddMap(k.type, grid);
        win->Digits()->SetLines({"14.2,-1.3", "20.0,3.0", "-1", "27.7,9.1"});
        QApplication::processEvents();
        ASSERT_NE(win->ActiveMapView(), nullptr);
        const QImage shot = win->grab().toImage();
        const QString file = out + "/engine-window-" + k.name + ".png";
        ASSERT_TRUE(shot.save(file)) << file.toStdString();
        // Inside the map's box the page view is not blank.
        MapView* v = win->ActiveMapView();
        const QImage page = v->grab().toImage();
        const auto& m = *doc->Page().Maps().front();
        const QRectF box(v->View().ToPixel(m.Left(), m.Top()),
                         v->View().ToPixel(m.Left() + m.XLength(), m.Top() - m.YLength()));
        int samples = 0, drawn = 0;
        for (int y = int(box.top()) + 3; y < int(box.bottom()) - 3; y += 3)
            for (int x = int(box.left()) + 3; x < int(box.right()) - 3; x += 3) {
                ++samples;
                drawn += page.pixelColor(x, y) != QColor(Qt::white);
            }
        ASSERT_GT(samples, 100);
        EXPECT_GT(drawn, samples / 50)
            << drawn << " of " << samples << " in " << file.toStdString();
    }
    engine::EndDigitisePrompt(prompt);
}

// A digitising step as the user sees it on a laptop screen: the prompt's grid alone, the
// outline traced so far with its numbered marks, the hint, the pointer's coordinates.
TEST_F(MapViewTest, ScreenshotOfADigitisingStep) {
    const QString out = QStringLiteral(ORV_SCREENSHOT_DIR);
    QDir().mkpath(out);
    win->resize(1366, 768);
    const int id = engine::AnnounceDigitisePrompt(
        {dir.file("digit.dat"), grid,
         "Use 'Digitise' to digitise multiple areas of crown to be blanked. Type '-1' between "
         "separate areas."});
    QApplication::processEvents();
    MapView* v = win->ActiveMapView();
    ASSERT_NE(v, nullptr);
    const std::array<double, 2> outline[] = {{12, -1}, {17, -3}, {24, -2}, {28, 2},
                                             {27, 8},  {21, 10}, {14, 9}, {11, 4}};
    for (const auto& p : outline) test::Click(v, PixelOf(*v, p[0], p[1]));
    QTextCursor c = win->Digits()->Edit()->textCursor();
    c.movePosition(QTextCursor::End);
    c.insertText("\n-1");
    for (const auto& p : {std::array<double, 2>{14, 5}, {16, 7}, {17, 5}})
        test::Click(v, PixelOf(*v, p[0], p[1]));
    test::MoveTo(v, PixelOf(*v, 20, 3));
    QApplication::processEvents();
    EXPECT_EQ(v->ShownMarks().size(), 11u);
    const QString file = out + "/engine-window-digitising.png";
    EXPECT_TRUE(win->grab().toImage().save(file)) << file.toStdString();
    engine::EndDigitisePrompt(id);
}

}  // namespace
}  // namespace orv::test
