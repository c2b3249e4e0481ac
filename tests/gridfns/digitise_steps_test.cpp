// Digitising steps one after another as a user runs them: the user clicks on the engine
// window's map and saves with the name the prompt asks for; each step's file holds the
// points clicked for that step and no others.
#include <QApplication>
#include <QFileDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QCheckBox>
#include <cmath>

#include "engine/automation/registry.h"
#include "engine/ui/digitlist.h"
#include "engine/ui/enginewindow.h"
#include "engine/ui/mapview.h"
#include "gridfns_fixture.h"
#include "platform/modal.h"
#include "support/mouse.h"
#include "support/scripted_msgbox.h"
#include "surfer/digitise.h"

namespace orv::test {
namespace {

using engine::EngineWindow;
using engine::MapView;

class DigitiseSteps : public SurfFnsTest {
  protected:
    void SetUp() override {
        SurfFnsTest::SetUp();
        previous = SetModalHandler([](QDialog& d) {
            // The save dialog: the user takes the file the prompt asked for.
            return int(qobject_cast<QFileDialog*>(&d) ? QDialog::Accepted : QDialog::Rejected);
        });
    }
    void TearDown() override {
        SetModalHandler(previous);
        SurfFnsTest::TearDown();
    }

    // The user at the engine window: a click on each map point of the prompt's page,
    // then "Save".
    void ClickAndSave(const std::vector<XYPoint>& pts) {
        auto* win = qobject_cast<EngineWindow*>(
            engine::InstanceWindow(engine::RunningInstance("Surfer.Application").get()));
        ASSERT_NE(win, nullptr);
        win->resize(1366, 740);
        QApplication::processEvents();
        MapView* v = win->ActiveMapView();
        ASSERT_NE(v, nullptr);
        const auto& m = *v->Document().Page().Maps().at(0);
        ASSERT_EQ(m.GridPath(), dir.file("X.grd"));
        for (const auto& p : pts) {
            const auto page = m.MapToPage(p.x, p.y);
            ASSERT_TRUE(page);
            const QPointF px = v->View().ToPixel((*page)[0], (*page)[1]);
            test::Click(v, QPointF(std::round(px.x()), std::round(px.y())));
        }
        pixel = v->PixelSize(m);
        win->Digits()->SaveButton()->click();
    }
    // The points of a file, each within a pixel of the one clicked.
    void ExpectPoints(const std::string& file, const std::vector<XYPoint>& want) const {
        const auto got = ReadDigitPoints(dir.file(file));
        ASSERT_EQ(got.size(), want.size()) << dir.read(file);
        for (std::size_t k = 0; k < want.size(); ++k) {
            EXPECT_NEAR(got[k].x, want[k].x, pixel) << file << " point " << k;
            EXPECT_NEAR(got[k].y, want[k].y, pixel) << file << " point " << k;
        }
    }

    ModalHandler previous;
    double pixel = 0;
};

TEST_F(DigitiseSteps, TwoBlankingStepsInARowEachSaveOnlyTheirOwnOutline) {
    WritePlaneGrid("X.grd");
    w->chkPlotSurfer->setChecked(false);
    w->optBlankOutside->setChecked(true);
    const std::vector<XYPoint> square = {{2, 2}, {8, 2}, {8, 6}, {2, 6}};
    const std::vector<XYPoint> triangle = {{1, 1}, {9, 1}, {5, 7}};
    for (const auto* outline : {&square, &triangle}) {
        SCOPED_TRACE(outline->size());
        Choose("X.grd");
        ScriptedMsgBox box;
        box.Expect("Use 'Digitise' to digitise area of X to be blanked.", MsgResult::OK,
                   "Digitise map", [&] { ClickAndSave(*outline); });
        w->cmdBlank->click();
        EXPECT_EQ(box.Pending(), 0u);
        ExpectPoints("digit.dat", *outline);
        ExpectPoints("Xblnpts.dat", *outline);
    }
}

}  // namespace
}  // namespace orv::test
