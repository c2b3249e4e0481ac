// Esc in every step of the tooth-feature windows that reaches the engine, as soon as the
// step's progress moves (in the window's bar or, for an engine member that reports on its
// own, in the engine's status bar): the step stops, and its window's status line says so
// and names the files written before the stop. One table over the windows, in both
// dialects.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "features/frmAppAng.h"
#include "features/frmCapture.h"
#include "features/frmCurvature.h"
#include "features/frmCuspOR.h"
#include "features/frmRake.h"
#include "platform/progressbar.h"
#include "shell/filepicker.h"
#include "support/esc_on_progress.h"
#include "support/scripted_msgbox.h"
#include "surfer/surfer_fixture.h"

namespace orv::test {
namespace {

class StopInWindows : public SurferTest, public ::testing::WithParamInterface<int> {
  protected:
    void SetUp() override {
        SurferTest::SetUp();
        UseVersion(GetParam());
    }
    // An 11 x 9 text grid of z = f(x, y) over [0, 10] x [0, 8], nodes one unit apart.
    void WriteGrid(const std::string& name, const std::function<double(double, double)>& f) {
        std::ofstream o(dir.file(name), std::ios::binary);
        o.precision(17);
        o << "DSAA\r\n11 9\r\n0 10\r\n0 8\r\n0 10\r\n";
        for (int r = 0; r < 9; ++r) {
            for (int c = 0; c < 11; ++c)
                o << f(c, r) << " ";
            o << "\r\n";
        }
    }
    // The digitising prompt answered OK after the scripted user saved `content`.
    void Digitise(ScriptedMsgBox& box, const std::string& instruction, const std::string& file,
                  const std::string& content) {
        box.Expect(instruction, MsgResult::OK, "Digitise map",
                   [this, file, content] { dir.write(file, content); });
    }
    QString Dir() const { return QString::fromStdString(dir.str()); }
    // Window W open on t1.grd in the test's folder, with `crest` chosen when given.
    template <class W>
    std::shared_ptr<W> Open(const char* crest = nullptr) {
        auto w = std::make_shared<W>();
        w->picker->MoveTo(Dir());
        w->Text2->setText("t1.grd");
        if constexpr (requires { w->Combo1; })
            if (crest) w->Combo1->setCurrentText(crest);
        return w;
    }
    // The occlusal vector along +y found in window `w`.
    template <class W>
    void FindVector(W& w, ScriptedMsgBox& box) {
        Digitise(box, "define occlusal vector.", "digit.dat", "5,6\r\n5,2\r\n");
        w.cmdOccVect->click();
    }

    // What a case hands to the click: the window (kept alive), its button and status line.
    struct Step {
        std::shared_ptr<QWidget> window;
        QPushButton* button = nullptr;
        StepStatus* status = nullptr;
    };
};

TEST_P(StopInWindows, EscStopsTheRunAndTheLineNamesWhatWasWritten) {
    const auto trough = [](double x, double) { return 0.1 * x * x; };
    struct Case {
        const char* what;
        // Builds the window up to the step, scripts the step's own prompt.
        std::function<Step(ScriptedMsgBox&)> prepare;
        const char* line;
    };
    const Case cases[] = {
        {"approach angle, occlusal vector",
         [&](ScriptedMsgBox& box) {
             auto w = Open<frmAppAng>("Protocristid");
             Digitise(box, "define occlusal vector.", "digit.dat", "5,6\r\n5,2\r\n");
             return Step{w, w->cmdOccVect, w->stepStatus};
         },
         "Stopped: Find occlusal vector. Written before the stop: t1prcd_ovp.dat, "
         "t1prcd_ovpz.dat."},
        {"approach angle, crest",
         [&](ScriptedMsgBox& box) {
             auto w = Open<frmAppAng>("Protocristid");
             FindVector(*w, box);
             Digitise(box, "define crest.", "digit1.dat", "1,3\r\n9,3\r\n");
             return Step{w, w->cmdDigCrestLength, w->stepStatus};
         },
         "Stopped: Digitise crest and translate. Written before the stop: t1prcd_crp.dat, "
         "t1prcd_crp.bln, t1prcd_crsl.dat."},
        {"capture area, occlusal vector",
         [&](ScriptedMsgBox& box) {
             auto w = Open<frmCapture>("Protocristid");
             Digitise(box, "define occlusal vector.", "digit.dat", "5,6\r\n5,2\r\n");
             return Step{w, w->cmdOccVect, w->stepStatus};
         },
         "Stopped: Find occlusal vector. Written before the stop: t1prcd_ovp.dat, "
         "t1prcd_ovpz.dat."},
        {"capture area, capture points",
         [&](ScriptedMsgBox& box) {
             auto w = Open<frmCapture>("Protocristid");
             FindVector(*w, box);
             Digitise(box, "define anterior and posterior of cusp area", "digit1.dat",
                      "2,7\r\n8,7\r\n5,7\r\n");
             return Step{w, w->cmdDigCBound, w->stepStatus};
         },
         "Stopped: Delimit top of capture area. Written before the stop: t1prcd_CPlp.dat, "
         "t1prcd_CPlpz.dat."},
        {"occlusion relief, groove profile",
         [&](ScriptedMsgBox& box) {
             auto w = Open<frmCuspOR>();
             Digitise(box, "define profile of groove.", "digit.dat", "1,4\r\n9,4\r\n");
             return Step{w, w->cmdDigProf, w->stepStatus};
         },
         "Stopped: Digitise groove profile. Written before the stop: t1_Profp.bln, t1_Prof.dat."},
        {"curvature, crest slice",
         [&](ScriptedMsgBox& box) {
             WriteGrid("t1_fwa9,4x3_curv10.grd", [](double x, double) { return x / 100; });
             auto w = std::make_shared<frmCurvature>();
             w->Form_Load();
             w->picker1->MoveTo(Dir());
             w->Text7->setText("t1.grd");
             w->Command3->click();
             w->chkAltValuesS->setChecked(false);
             Digitise(box, "define slice profile.", "digit.dat", "0,4\r\n10,4\r\n");
             return Step{w, w->Command5, w->stepStatus};
         },
         "Stopped: Slice and analyse grids. Written before the stop: t10.5.dat, t10.5.bln, "
         "t10.5ts.dat."},
        {"rake, occlusal vector",
         [&](ScriptedMsgBox& box) {
             auto w = Open<frmRake>();
             Digitise(box, "define occlusal vector.", "digit.dat", "5,6\r\n5,2\r\n");
             return Step{w, w->cmdOccVect, w->stepStatus};
         },
         "Stopped: Find occlusal vector. Written before the stop: t1_ovp.dat, t1_ovpz.dat."},
        {"rake, rake angle",
         [&](ScriptedMsgBox& box) {
             WriteGrid("t1_cabtrs.grd", [](double x, double y) { return 0.5 * x + 0.1 * y; });
             auto w = Open<frmRake>();
             w->chkInputLengthFile->setChecked(false);
             w->Text2->setText("t1_cabtrs.grd");
             w->cmdInputTransGrid->click();
             w->Combo1->setCurrentText("Paracristid");
             Digitise(box, "1) point on crest", "digit2.dat", "5,4\r\n5,5\r\n6,4\r\n");
             return Step{w, w->cmdSlice, w->stepStatus};
         },
         "Stopped: Find rake angle. Written before the stop: t1_rkptpacd_-f1.dat, "
         "t1_rkptpacd_-f1.bln, t1_rkslpacd_-f1.dat, t1_rkslpacd_-f1_rakeresults.csv."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& e : std::filesystem::directory_iterator(dir.path()))
            std::filesystem::remove(e.path());
        WriteGrid("t1.grd", trough);
        ScriptedMsgBox box;
        const Step s = c.prepare(box);
        {
            EscWhenProgressMoves esc({s.status->Bar(), EngineMemberBar(AttachSurfer(false).get())});
            s.button->click();
        }
        EXPECT_EQ(box.Pending(), 0u);
        EXPECT_EQ(s.status->Text().toStdString(), c.line);
    }
}

INSTANTIATE_TEST_SUITE_P(Dialects, StopInWindows, ::testing::Values(6, 8),
                         [](const auto& info) { return "V" + std::to_string(info.param); });

}  // namespace
}  // namespace orv::test
