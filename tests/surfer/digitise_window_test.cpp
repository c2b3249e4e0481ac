// The digitising prompt with the engine's window acting for the user: the window shows
// the prompt's grid, the user clicks on the map and saves with the name the prompt asked
// for, and the prompt reads those points.
#include <QApplication>
#include <QFileDialog>
#include <QPushButton>
#include <chrono>
#include <cmath>
#include <regex>

#include "engine/automation/registry.h"
#include "engine/ui/digitlist.h"
#include "engine/ui/enginewindow.h"
#include "engine/ui/mapview.h"
#include "platform/modal.h"
#include "support/mouse.h"
#include "support/scripted_msgbox.h"
#include "surfer/digitise.h"
#include "surfer_fixture.h"

namespace orv::test {
namespace {

using engine::EngineWindow;
using engine::MapView;

class DigitiseWindowTest : public SurferTest {
  protected:
    // The widget position of a map point, rounded to a whole pixel as a mouse gives it.
    static QPointF PixelOf(const MapView& v, double x, double y) {
        const auto& m = *v.Document().Page().Maps().front();
        const auto& g = m.DrawnGrid();
        const double px = m.Left() + (x - g.xMin) / (g.xMax - g.xMin) * m.XLength();
        const double py = m.Top() - m.YLength() + (y - g.yMin) / (g.yMax - g.yMin) * m.YLength();
        const QPointF p = v.View().ToPixel(px, py);
        return {std::round(p.x()), std::round(p.y())};
    }
    // The map point under a widget position, from the view and the map's box.
    static XYPoint MapPointOf(const MapView& v, QPointF pixel) {
        const auto& view = v.View();
        const double px = view.left + pixel.x() / view.pixelsPerUnit;
        const double py = view.top - pixel.y() / view.pixelsPerUnit;
        const auto& m = *v.Document().Page().Maps().front();
        const auto& g = m.DrawnGrid();
        return {g.xMin + (px - m.Left()) / m.XLength() * (g.xMax - g.xMin),
                g.yMin + (py - (m.Top() - m.YLength())) / m.YLength() * (g.yMax - g.yMin)};
    }
};

// The steps of the tool windows one after another, each twice, as a user runs them: an
// outline to blank, the corners of an area to extract, a crest, an enamel outline. Each
// prompt's list starts empty, so each file holds the points of its own step only.
TEST_F(DigitiseWindowTest, EachStepTwiceInARowReadsOnlyThePointsClickedForIt) {
    const std::string grid = WritePlaneGrid("tooth.grd");
    auto app = AttachSurfer();
    auto* win = qobject_cast<EngineWindow*>(engine::InstanceWindow(app.get()));
    ASSERT_NE(win, nullptr);
    win->resize(1366, 740);
    auto previous = SetModalHandler(
        [](QDialog& d) { return int(qobject_cast<QFileDialog*>(&d) ? QDialog::Accepted : QDialog::Rejected); });
    struct Step {
        const char* instruction;
        std::string digitFile, copy;
        std::vector<XYPoint> first, second;
    };
    const Step steps[] = {
        {"Use 'Digitise' to digitise area of tooth to be blanked.", DigitFileName(), "blnpts.dat",
         {{2, 2}, {8, 2}, {8, 6}, {2, 6}}, {{1, 1}, {9, 1}, {5, 7}}},
        {"Use 'Digitise' to digitise bottom left and top right of area in tooth to keep.",
         DigitFileName(), "extpts.dat", {{1, 1}, {6, 5}}, {{3, 2}, {9, 7}}},
        {"Use 'Digitise' to define crest.", DigitFileName("1"), "m1_crp.dat",
         {{1, 4}, {3, 5}, {5, 5.5}, {7, 5}}, {{2, 3}, {6, 6}}},
        {"Use 'Digitise' to define enamel outline 1.", DigitFileName("3"), "eo1.dat",
         {{2, 1}, {5, 7}, {8, 1}}, {{4, 4}, {6, 4}, {6, 6}, {4, 6}, {3, 5}}},
    };
    for (const Step& s : steps) {
        for (const auto* pts : {&s.first, &s.second}) {
            SCOPED_TRACE(std::string(s.instruction) + " with " + std::to_string(pts->size()));
            double pixel = 0;
            ScriptedMsgBox box;
            box.Expect("Save as " + s.digitFile, MsgResult::OK, "Digitise map", [&] {
                QApplication::processEvents();
                MapView* v = win->ActiveMapView();
                ASSERT_NE(v, nullptr);
                for (const auto& p : *pts) test::Click(v, PixelOf(*v, p.x, p.y));
                pixel = v->PixelSize(*v->Document().Page().Maps().front());
                win->Digits()->SaveButton()->click();
            });
            const auto got = GetDigitisedPoints(s.instruction, s.digitFile, dir.str(),
                                                dir.file(s.copy), 0, grid);
            ASSERT_TRUE(got.has_value());
            ASSERT_EQ(got->size(), pts->size());
            for (std::size_t k = 0; k < pts->size(); ++k) {
                EXPECT_NEAR((*got)[k].x, (*pts)[k].x, pixel) << k;
                EXPECT_NEAR((*got)[k].y, (*pts)[k].y, pixel) << k;
            }
            EXPECT_EQ(ReadDigitPoints(dir.file(s.copy)).size(), pts->size());
        }
    }
    SetModalHandler(previous);
}

TEST_F(DigitiseWindowTest, ClicksSavedWithThePromptsDefaultAreThePointsItReads) {
    const std::string grid = WritePlaneGrid("tooth.grd");
    // A digit file from an earlier step lies in the folder; the save replaces it.
    dir.write("digit.dat", "99,99\r\n98,98\r\n97,97\r\n");
    std::filesystem::last_write_time(
        dir.file("digit.dat"),
        std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    auto app = AttachSurfer();
    auto* win = qobject_cast<EngineWindow*>(engine::InstanceWindow(app.get()));
    ASSERT_NE(win, nullptr);
    win->resize(1000, 760);
    QApplication::processEvents();

    QString offered;
    auto previous = SetModalHandler([&](QDialog& d) {
        auto* fd = qobject_cast<QFileDialog*>(&d);
        if (fd) offered = fd->selectedFiles().value(0);
        return int(fd ? QDialog::Accepted : QDialog::Rejected);
    });
    std::vector<XYPoint> clicked;
    double pixelSize = 0;
    ScriptedMsgBox box;
    box.Expect("Save as digit.dat in same directory as grid", MsgResult::OK, "Digitise map", [&] {
        // The user: the window shows the grid, three clicks on the map, then Save.
        QApplication::processEvents();
        MapView* v = win->ActiveMapView();
        ASSERT_NE(v, nullptr);
        ASSERT_EQ(v->Document().Page().Maps().at(0)->GridPath(), grid);
        EXPECT_EQ(v->Document().Page().Maps().at(0)->Type(), engine::plot::MapType::Relief);
        EXPECT_TRUE(win->PromptStatus().contains("define occlusal vector"));
        EXPECT_TRUE(win->Digitising());
        pixelSize = v->PixelSize(*v->Document().Page().Maps().front());
        for (auto [x, y] : {std::pair{1.3, 6.2}, {5.0, 4.0}, {8.7, 0.9}}) {
            const QPointF p = PixelOf(*v, x, y);
            test::Click(v, p);
            clicked.push_back(MapPointOf(*v, p));
        }
        win->Digits()->SaveButton()->click();
    });
    const auto pts =
        GetDigitisedPoints("Use 'Digitise' to define occlusal vector.", DigitFileName(), dir.str(),
                           dir.file("tooth_ovp.dat"), 3, grid);
    SetModalHandler(previous);

    EXPECT_EQ(offered.toStdString(), dir.file("digit.dat"));
    ASSERT_TRUE(pts.has_value());
    ASSERT_EQ(pts->size(), 3u);
    ASSERT_GT(pixelSize, 0);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR((*pts)[i].x, clicked[i].x, pixelSize / 2) << "point " << i;
        EXPECT_NEAR((*pts)[i].y, clicked[i].y, pixelSize / 2) << "point " << i;
    }
    // Written as x,y lines with CR LF, and copied under the measurement's name.
    const std::string text = dir.read("digit.dat");
    EXPECT_TRUE(std::regex_match(text, std::regex("(-?[0-9.]+,-?[0-9.]+\r\n){3}"))) << text;
    EXPECT_EQ(dir.read("tooth_ovp.dat"), text);
    EXPECT_TRUE(win->PromptStatus().isEmpty());
}

}  // namespace
}  // namespace orv::test
