#include "csvview/frmCSVView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <limits>
#include <system_error>

#include "platform/core/busy.h"
#include "platform/core/errors.h"
#include "platform/core/memory.h"
#include "platform/core/msgbox.h"
#include "platform/filelists.h"
#include "platform/modal.h"
#include "platform/picturebox.h"
#include "platform/progressbar.h"
#include "platform/vrmlview.h"
#include "shared/files.h"
#include "shared/numtext.h"
#include "shell/controls.h"
#include "shell/filepicker.h"
#include "shell/savefile.h"

namespace orv {

namespace {

double ValOf(const QLineEdit* t) {
    return Val(Str(t->text()));
}

// Sets a flag for the life of a scope, whatever way the scope is left.
class FlagGuard {
  public:
    explicit FlagGuard(bool& flag) : flag_(flag) { flag_ = true; }
    ~FlagGuard() { flag_ = false; }
    FlagGuard(const FlagGuard&) = delete;
    FlagGuard& operator=(const FlagGuard&) = delete;

  private:
    bool& flag_;
};

QImage ToImage(int w, int h, const std::vector<std::uint32_t>& pixels) {
    QImage img(std::max(w, 1), std::max(h, 1), QImage::Format_RGB32);
    img.fill(Qt::white);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, pixels[static_cast<std::size_t>(y) * w + x]);
    return img;
}

// The name of this window's preview file: one per window, in the temporary folder.
std::string NewPreviewPath() {
    static std::atomic<int> counter{0};
    std::error_code ec;
    std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
    if (ec) dir = std::filesystem::path(".");
    const std::string name = "orvelin-csvview-" +
                             std::to_string(QCoreApplication::applicationPid()) + "-" +
                             std::to_string(++counter) + ".wrl";
    return (dir / name).string();
}

}  // namespace

frmCSVView::frmCSVView(QWidget* parent) : QWidget(parent) {
    setObjectName("frmCSVView");
    setWindowTitle("CSV Viewer");
    VrmlPreviewFile = NewPreviewPath();
    BuildUi();
    ConnectHandlers();
    // Form_Load is run by whoever loads the window (the tool-window loader), once.
}

frmCSVView::~frmCSVView() {
    std::error_code ec;
    std::filesystem::remove(VrmlPreviewFile, ec);
}

// ------------------------------------------------------------------------------------
// Layout: the file picker on the left, the views in the middle, processing and the
// analyses on the right, each worked from top to bottom.

void frmCSVView::BuildUi() {
    // Each maker stores the control in its member and returns it for the layout.
    auto button = [this](QPushButton*& b, const char* name, const QString& text) {
        return b = MakeButton(this, name, text);
    };
    auto check = [this](QCheckBox*& c, const char* name, const QString& text, bool on) {
        return c = MakeCheck(this, name, text, on);
    };
    auto option = [this](QRadioButton*& o, const char* name, const QString& text) {
        return o = MakeOption(this, name, text, false);
    };
    auto edit = [this](QLineEdit*& e, const char* name, const QString& text, int width = 48) {
        e = MakeText(this, name, text);
        if (width > 0) e->setMaximumWidth(width);
        return e;
    };
    auto picture = [this](PictureBox*& p, const char* name, int size) {
        p = new PictureBox(this);
        p->setObjectName(name);
        p->SetStretch(false);
        p->Cls(size, size);
        p->setFixedSize(size + 4, size + 4);
        return p;
    };
    auto group = [this](QGroupBox*& g, const char* name, const QString& title) {
        return g = MakeFrame(this, name, title);
    };

    // Everything sits in a scrolled area, so that the window can be made smaller than
    // its controls (a laptop screen of 1366 x 768) and scrolled.
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName("scrCSVView");
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* content = new QWidget;
    content->setObjectName("fraCSVView");
    auto* top = new QHBoxLayout(content);

    // ---- file picker and reading ----
    auto* pick = new QVBoxLayout;
    Drive1 = new DriveListBox(this);
    Drive1->setObjectName("Drive1");
    Dir1 = new DirListBox(this);
    Dir1->setObjectName("Dir1");
    File1 = new FileListBox(this);
    File1->setObjectName("File1");
    Path = MakeLabel(this, "Path");
    Path->setWordWrap(true);
    edit(Text1, "Text1", QString(), 0);
    {
        PickerBehaviour b;
        b.labelOnFileClick = false;  // a click names the file (and may read it), see File1_Click
        b.nameOnFileClick = false;
        picker = new FilePicker(this,
                                FilePicker::Controls{Drive1, Dir1, File1, Path, Text1, nullptr}, b);
    }
    pick->addWidget(Drive1);
    pick->addWidget(Dir1, 2);
    pick->addWidget(Path);
    pick->addWidget(File1, 3);
    pick->addWidget(Text1);
    auto* readRow = new QHBoxLayout;
    readRow->addWidget(button(Command3, "Command3", "Dir"));
    readRow->addWidget(button(cmdReadCSV, "cmdReadCSV", "Read CSV"));
    pick->addLayout(readRow);
    pick->addWidget(check(chkViewOnClick, "chkViewOnClick", "View on click", true));
    pick->addWidget(check(chkOrigModelFile, "chkOrigModelFile", "Original model file", false));
    group(fraGridSize, "fraGridSize", "Grid size");
    {
        auto* g = new QGridLayout(fraGridSize);
        g->addWidget(option(optMinGridSize, "optMinGridSize", "Minimum"), 0, 0, 1, 3);
        g->addWidget(option(optMinGridSize1, "optMinGridSize1", "Minimum + 1"), 1, 0, 1, 3);
        g->addWidget(option(optDefaultGridSize, "optDefaultGridSize",
                            QString::fromUtf8("Default (24 × 24)")),
                     2, 0, 1, 3);
        g->addWidget(option(optOtherGridSize, "optOtherGridSize", "Other"), 3, 0);
        g->addWidget(edit(txtGridSizeX, "txtGridSizeX", QString()), 3, 1);
        g->addWidget(edit(txtGridSizeY, "txtGridSizeY", QString()), 3, 2);
        MakeOptionGroup(this,
                        {optMinGridSize, optMinGridSize1, optDefaultGridSize, optOtherGridSize});
        optMinGridSize->setChecked(true);
    }
    pick->addWidget(fraGridSize);
    pick->addStretch(1);
    pbarProgress = new QProgressBar(this);
    pbarProgress->setObjectName("pbarProgress");
    pbarProgress->setTextVisible(false);
    pbarProgress->setToolTip("Esc stops the step");
    pbarProgress->hide();  // shown while a long step runs
    pick->addWidget(pbarProgress);
    stepStatus = new StepStatus(this);
    pick->addWidget(stepStatus);
    pick->addWidget(button(cmdExit, "cmdExit", "Exit"));
    top->addLayout(pick, 0);

    // ---- views ----
    auto readout = [this](QGridLayout* g, int row, const char* cap, QLabel*& x, QLabel*& y,
                          QLabel*& z, QLabel*& xr, QLabel*& yr, QLabel*& zr, const char* nx,
                          const char* ny, const char* nz, const char* nxr, const char* nyr,
                          const char* nzr) {
        g->addWidget(MakeLabel(this, nullptr, cap), row, 0);
        x = MakeLabel(this, nx);
        y = MakeLabel(this, ny);
        z = MakeLabel(this, nz);
        xr = MakeLabel(this, nxr);
        yr = MakeLabel(this, nyr);
        zr = MakeLabel(this, nzr);
        for (QLabel* red : {xr, yr, zr})
            red->setStyleSheet("color: #C00000;");
        g->addWidget(x, row, 1);
        g->addWidget(y, row, 2);
        g->addWidget(z, row, 3);
        g->addWidget(xr, row + 1, 1);
        g->addWidget(yr, row + 1, 2);
        g->addWidget(zr, row + 1, 3);
        for (int c = 1; c <= 3; ++c)
            g->setColumnMinimumWidth(c, 56);
    };

    auto* views = new QVBoxLayout;
    auto* rowD = new QHBoxLayout;
    auto* colD = new QVBoxLayout;
    colD->addWidget(picture(picBoxD, "picBoxD", CSVBoxSize));
    auto* roD = new QGridLayout;
    readout(roD, 0, "Grid", lblX_D, lblY_D, lblZ_D, lblXR_D, lblYR_D, lblZR_D, "lblX_D", "lblY_D",
            "lblZ_D", "lblXR_D", "lblYR_D", "lblZR_D");
    colD->addLayout(roD);
    rowD->addLayout(colD);
    auto* colV = new QVBoxLayout;
    Cortona1 = new VrmlViewer(this);
    Cortona1->setObjectName("Cortona1");
    Cortona1->setFixedSize(CSVBoxSize + 4, CSVBoxSize + 4);
    colV->addWidget(Cortona1);
    auto* vrmlRow = new QHBoxLayout;
    vrmlRow->addWidget(button(cmdViewCSV, "cmdViewCSV", "View CSV"));
    vrmlRow->addWidget(button(cmdCopyWRL, "cmdCopyWRL", "Copy"));
    cmdCopyWRL->setToolTip("Refresh the 3-D preview");
    colV->addLayout(vrmlRow);
    colV->addStretch(1);
    rowD->addLayout(colV);
    views->addLayout(rowD);

    auto* rowWP = new QHBoxLayout;
    auto* colW = new QVBoxLayout;
    auto* copyRow = new QHBoxLayout;
    copyRow->addWidget(button(cmdICopy, "cmdICopy", "Copy"));
    cmdICopy->setToolTip("Copy the loaded grid into the work matrix");
    copyRow->addStretch(1);
    colW->addLayout(copyRow);
    colW->addWidget(picture(picBoxW, "picBoxW", WorkBoxSize));
    auto* roW = new QGridLayout;
    readout(roW, 0, "Work", lblX_W, lblY_W, lblZ_W, lblXR_W, lblYR_W, lblZR_W, "lblX_W", "lblY_W",
            "lblZ_W", "lblXR_W", "lblYR_W", "lblZR_W");
    colW->addLayout(roW);
    rowWP->addLayout(colW);
    auto* colP = new QVBoxLayout;
    colP->addSpacing(cmdICopy->sizeHint().height());
    colP->addWidget(picture(picBoxP, "picBoxP", ProcBoxSize));
    auto* roP = new QGridLayout;
    readout(roP, 0, "Result", lblX_P, lblY_P, lblZ_P, lblXR_P, lblYR_P, lblZR_P, "lblX_P", "lblY_P",
            "lblZ_P", "lblXR_P", "lblYR_P", "lblZR_P");
    colP->addLayout(roP);
    rowWP->addLayout(colP);
    views->addLayout(rowWP);

    auto* rowI = new QHBoxLayout;
    for (int k = 1; k <= 4; ++k) {
        const std::string name = "picBoxI" + std::to_string(k);
        rowI->addWidget(picture(picBoxI[k], name.c_str(), BoxSize));
    }
    rowI->addStretch(1);
    views->addLayout(rowI);

    auto* rowCopy = new QHBoxLayout;
    QGroupBox* fraCopy = nullptr;
    group(fraCopy, "fraCopy", "Copy");
    {
        auto* g = new QHBoxLayout(fraCopy);
        cmbPicBoxCopyFrom = new QComboBox(this);
        cmbPicBoxCopyFrom->setObjectName("cmbPicBoxCopyFrom");
        cmbPicBoxCopyTo = new QComboBox(this);
        cmbPicBoxCopyTo->setObjectName("cmbPicBoxCopyTo");
        for (QComboBox* c : {cmbPicBoxCopyFrom, cmbPicBoxCopyTo})
            c->addItems({"W", "P", "1", "2", "3", "4"});
        g->addWidget(MakeLabel(this, nullptr, "From"));
        g->addWidget(cmbPicBoxCopyFrom);
        g->addWidget(MakeLabel(this, nullptr, "To"));
        g->addWidget(cmbPicBoxCopyTo);
        g->addWidget(button(cmdCopyPicBox, "cmdCopyPicBox", "Copy"));
    }
    rowCopy->addWidget(fraCopy);
    QGroupBox* fraImageOutput = nullptr;
    group(fraImageOutput, "fraImageOutput", "Output image");
    {
        auto* g = new QGridLayout(fraImageOutput);
        g->addWidget(button(cmdImageOutput, "cmdImageOutput", "Output image"), 0, 0, 1, 2);
        g->addWidget(button(cmdImageProcOutput, "cmdImageProcOutput", "Output processed image"), 1,
                     0);
        auto* add = new QHBoxLayout;
        add->addWidget(MakeLabel(this, nullptr, "Add text"));
        add->addWidget(edit(txtImageProcExportAddText, "txtImageProcExportAddText", "C"));
        g->addLayout(add, 1, 1);
    }
    rowCopy->addWidget(fraImageOutput);
    views->addLayout(rowCopy);
    views->addStretch(1);
    top->addLayout(views, 0);

    // Scratch picture: one pixel per cell, kept off the window.
    picBoxU = new PictureBox(this);
    picBoxU->setObjectName("picBoxU");
    picBoxU->hide();

    // ---- processing and analyses ----
    auto* right = new QVBoxLayout;
    group(fraCSVProcessing, "fraCSVProcessing", "CSV processing");
    {
        auto* g = new QGridLayout(fraCSVProcessing);
        g->addWidget(check(chkThresholdB, "chkThresholdB", "Threshold <=", false), 0, 0);
        g->addWidget(edit(txtThresholdB, "txtThresholdB", "0"), 0, 1);
        g->addWidget(MakeLabel(this, nullptr, "Mirror CSV"), 1, 0);
        g->addWidget(button(cmdMirrorHoriz, "cmdMirrorHoriz", "Horiz"), 1, 1);
        g->addWidget(button(cmdMirrorVert, "cmdMirrorVert", "Vert"), 1, 2);
        g->addWidget(MakeLabel(this, nullptr, "Rotate CSV"), 2, 0);
        g->addWidget(button(cmdRotateCW, "cmdRotateCW", QString::fromUtf8("90° CW")), 2, 1);
        g->addWidget(button(cmdRotateACW, "cmdRotateACW", QString::fromUtf8("90° ACW")), 2, 2);
        g->addWidget(button(cmdRotate180, "cmdRotate180", QString::fromUtf8("180°")), 2, 3);
        g->addWidget(button(cmdOutputCSV, "cmdOutputCSV", "Output CSV"), 3, 0, 1, 2);
    }
    right->addWidget(fraCSVProcessing);

    SSTab1 = MakeTabs(this, "SSTab1");
    tabTexture = MakeTab(SSTab1, "tabTexture", "Texture");
    tabMultiTooth = MakeTab(SSTab1, "tabMultiTooth", "Multi-tooth");
    tabFilters = MakeTab(SSTab1, "tabFilters", "Filters");
    right->addWidget(SSTab1, 1);
    top->addLayout(right, 1);
    scroll->setWidget(content);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
    // Open at the controls' full size where the screen has room for it.
    QSize size = content->sizeHint() + QSize(2, 2);
    if (const QScreen* s = screen()) size = size.boundedTo(s->availableGeometry().size());
    resize(size);

    auto* tex = new QGridLayout(tabTexture);

    // frame "Orientation/slope"
    group(fraAspectSlope, "fraAspectSlope", "Orientation/slope");
    {
        auto* g = new QGridLayout(fraAspectSlope);
        int r = 0;
        g->addWidget(button(cmdProcAspectSlope, "cmdProcAspectSlope", "Curr. file"), r, 0, 1, 2);
        g->addWidget(button(cmdProcAspectSlopeAllFiles, "cmdProcAspectSlopeAllFiles", "All files"),
                     r, 2, 1, 2);
        ++r;
        g->addWidget(option(optProcAspect, "optProcAspect", "Orientation"), r, 0);
        g->addWidget(MakeLabel(this, nullptr, "No. categ."), r, 1);
        g->addWidget(edit(txtAspectNoCat, "txtAspectNoCat", "8"), r, 2);
        ++r;
        g->addWidget(check(chkUseMinSlope, "chkUseMinSlope", "Min slope", false), r, 0);
        g->addWidget(edit(txtMinSlope, "txtMinSlope", "10"), r, 2);
        ++r;
        g->addWidget(check(chkVoidHoriz, "chkVoidHoriz", "Void horiz areas", false), r, 0, 1, 2);
        ++r;
        g->addWidget(option(optProcSlope, "optProcSlope", "Slope"), r, 0);
        g->addWidget(MakeLabel(this, nullptr, "No. categ."), r, 1);
        g->addWidget(edit(txtSlopeNoCat, "txtSlopeNoCat", "9"), r, 2);
        ++r;
        g->addWidget(option(optProcAngular, "optProcAngular", "Angularity"), r, 0);
        g->addWidget(MakeLabel(this, nullptr, "No. categ."), r, 1);
        g->addWidget(edit(txtAngularNoCat, "txtAngularNoCat", "9"), r, 2);
        ++r;
        g->addWidget(option(optProcShadRel, "optProcShadRel", "ShadRel"), r, 0);
        ++r;
        auto light = [&](const char* cap, QLineEdit*& t, const char* tn, const char* text,
                         QScrollBar*& b, const char* bn, int max) {
            g->addWidget(MakeLabel(this, nullptr, cap), r, 1);
            g->addWidget(edit(t, tn, text), r, 2);
            b = new QScrollBar(Qt::Vertical, this);
            b->setObjectName(bn);
            b->setRange(0, max);
            b->setSingleStep(1);
            b->setFixedHeight(t->sizeHint().height());
            g->addWidget(b, r, 3);
            ++r;
        };
        light("Horiz", txtSRHoriz, "txtSRHoriz", "315", vscSRHoriz, "vscSRHoriz", 359);
        light("Vert", txtSRVert, "txtSRVert", "45", vscSRVert, "vscSRVert", 90);
        light("b", txtSRb, "txtSRb", "5", vscSRb, "vscSRb", 50);
        light("w", txtSRw, "txtSRw", "0", vscSRw, "vscSRw", 1);
        g->addWidget(
            check(chkAspectSlopeSaveImage, "chkAspectSlopeSaveImage", "Save o/s image", true), r++,
            0, 1, 4);
        g->addWidget(
            check(chkAspectSlopeSaveStats, "chkAspectSlopeSaveStats", "Save o/s stats", true), r++,
            0, 1, 4);
        g->addWidget(check(chkAspectSlopeSaveData, "chkAspectSlopeSaveData", "Save o/s data", true),
                     r++, 0, 1, 4);
        MakeOptionGroup(this, {optProcAspect, optProcSlope, optProcAngular, optProcShadRel});
        optProcAspect->setChecked(true);
    }
    tex->addWidget(fraAspectSlope, 0, 0, 3, 1);

    // frame "Contour"
    group(fraContour, "fraContour", "Contour");
    {
        auto* g = new QGridLayout(fraContour);
        g->addWidget(button(cmdProcContour, "cmdProcContour", "Curr. file"), 0, 0);
        g->addWidget(button(cmdProcContourAllFiles, "cmdProcContourAllFiles", "All files"), 0, 1);
        g->addWidget(option(optContourScaleZ, "optContourScaleZ", QString::fromUtf8("xy int ×")), 1,
                     0);
        g->addWidget(edit(txtContourScaleZ, "txtContourScaleZ", "2"), 1, 1);
        g->addWidget(option(optContourScaleR, "optContourScaleR", "z range /"), 2, 0);
        g->addWidget(edit(txtContourScaleR, "txtContourScaleR", "10"), 2, 1);
        g->addWidget(check(chkContourSaveImage, "chkContourSaveImage", "Save contour image", true),
                     3, 0, 1, 2);
        MakeOptionGroup(this, {optContourScaleZ, optContourScaleR});
        optContourScaleZ->setChecked(true);
    }
    tex->addWidget(fraContour, 0, 1);

    // frame "Shannon"
    group(fraShannon, "fraShannon", "Shannon");
    {
        auto* g = new QHBoxLayout(fraShannon);
        g->addWidget(button(cmdShannonInfo, "cmdShannonInfo", "Height"));
        g->addWidget(MakeLabel(this, nullptr, "Shannon Ht"));
        lblShannonInfo = MakeLabel(this, "lblShannonInfo");
        lblShannonInfo->setMinimumWidth(60);
        g->addWidget(lblShannonInfo);
    }
    tex->addWidget(fraShannon, 1, 1);

    // frame "Statistics"
    group(fraSAVolStats, "fraSAVolStats", "Statistics");
    {
        auto* g = new QGridLayout(fraSAVolStats);
        g->addWidget(button(cmdCalcSAVolStats, "cmdCalcSAVolStats", "Curr. file"), 0, 0);
        g->addWidget(button(cmdCalcSAVolStatsAllFiles, "cmdCalcSAVolStatsAllFiles", "All files"), 0,
                     1);
        g->addWidget(check(chkSAVolSaveStats, "chkSAVolSaveStats", "Save statistics", true), 1, 0,
                     1, 2);
        int r = 2;
        auto value = [&](const char* cap, QLineEdit*& t, const char* name) {
            g->addWidget(MakeLabel(this, nullptr, cap), r, 0);
            g->addWidget(edit(t, name, QString(), 96), r, 1);
            t->setReadOnly(true);
            ++r;
        };
        value("3D surface area", txtSA, "txtSA");
        value("2D planar area", txtPA, "txtPA");
        value("Relief index", txtRI, "txtRI");
        value("Volume", txtVol, "txtVol");
        value("SA/Vol", txtSAVolRat, "txtSAVolRat");
    }
    tex->addWidget(fraSAVolStats, 2, 1);

    // frame "OPC (Clumping)", filled by the orientation patch count
    group(fraClump, "fraClump", "OPC (Clumping)");
    new QGridLayout(fraClump);
    tex->addWidget(fraClump, 3, 0, 1, 2);
    tex->setRowStretch(4, 1);

    // frame "Calculate stats" (multi-tooth tab)
    group(fraCalcStats, "fraCalcStats", "Calculate stats");
    {
        auto* g = new QGridLayout(fraCalcStats);
        g->addWidget(MakeLabel(this, nullptr, "Calc"), 0, 0);
        g->addWidget(check(chkCSSA, "chkCSSA", "SA", true), 1, 0);
        g->addWidget(check(chkCSVol, "chkCSVol", "Vol", true), 2, 0);
        g->addWidget(check(chkCSSAVolRat, "chkCSSAVolRat", "SA/Vol", true), 3, 0);
    }
    auto* multi = new QVBoxLayout(tabMultiTooth);
    multi->addWidget(fraCalcStats);
    multi->addStretch(1);

    BuildToolsUi();  // patch count, filters, multi-tooth files (frmCSVView_tools.cpp)
}

void frmCSVView::ConnectHandlers() {
    ConnectToolHandlers();
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    // The picker keeps the drive, folder and file lists in step itself.
    connect(File1, &FileListBox::Click, this, [this] { File1_Click(); });
    connect(cmdReadCSV, &QPushButton::clicked, this, [this] { cmdReadCSV_Click(); });
    connect(cmdICopy, &QPushButton::clicked, this, [this] { cmdICopy_Click(); });
    connect(cmdExit, &QPushButton::clicked, this, [this] { cmdExit_Click(); });
    connect(cmdViewCSV, &QPushButton::clicked, this, [this] { cmdViewCSV_Click(); });
    connect(cmdCopyWRL, &QPushButton::clicked, this, [this] { cmdCopyWRL_Click(); });
    connect(picBoxD, &PictureBox::MouseMove, this,
            [this](int x, int y) { picBoxD_MouseMove(0, 0, x, y); });
    connect(picBoxW, &PictureBox::MouseMove, this,
            [this](int x, int y) { picBoxW_MouseMove(0, 0, x, y); });
    connect(picBoxP, &PictureBox::MouseMove, this,
            [this](int x, int y) { picBoxP_MouseMove(0, 0, x, y); });
    connect(cmdCopyPicBox, &QPushButton::clicked, this, [this] { cmdCopyPicBox_Click(); });
    connect(cmdImageOutput, &QPushButton::clicked, this, [this] { cmdImageOutput_Click(); });
    connect(cmdImageProcOutput, &QPushButton::clicked, this,
            [this] { cmdImageProcOutput_Click(); });
    connect(cmdMirrorHoriz, &QPushButton::clicked, this, [this] { cmdMirrorHoriz_Click(); });
    connect(cmdMirrorVert, &QPushButton::clicked, this, [this] { cmdMirrorVert_Click(); });
    connect(cmdRotateCW, &QPushButton::clicked, this, [this] { cmdRotateCW_Click(); });
    connect(cmdRotateACW, &QPushButton::clicked, this, [this] { cmdRotateACW_Click(); });
    connect(cmdRotate180, &QPushButton::clicked, this, [this] { cmdRotate180_Click(); });
    connect(cmdOutputCSV, &QPushButton::clicked, this, [this] { cmdOutputCSV_Click(); });
    connect(cmdProcAspectSlope, &QPushButton::clicked, this,
            [this] { cmdProcAspectSlope_Click(); });
    connect(cmdProcContour, &QPushButton::clicked, this, [this] { cmdProcContour_Click(); });
    connect(cmdShannonInfo, &QPushButton::clicked, this, [this] { cmdShannonInfo_Click(); });
    connect(cmdCalcSAVolStats, &QPushButton::clicked, this, [this] { cmdCalcSAVolStats_Click(); });
    // Every change of "SA/Vol" runs its rule, as a click would.
    connect(chkCSSAVolRat, &QCheckBox::toggled, this, [this] { chkCSSAVolRat_Click(); });
    connect(txtSRHoriz, &QLineEdit::textChanged, this, [this] { txtSRHoriz_Change(); });
    connect(txtSRVert, &QLineEdit::textChanged, this, [this] { txtSRVert_Change(); });
    connect(txtSRb, &QLineEdit::textChanged, this, [this] { txtSRb_Change(); });
    connect(txtSRw, &QLineEdit::textChanged, this, [this] { txtSRw_Change(); });
    connect(vscSRHoriz, &QScrollBar::valueChanged, this, [this] { vscSRHoriz_Change(); });
    connect(vscSRVert, &QScrollBar::valueChanged, this, [this] { vscSRVert_Change(); });
    connect(vscSRb, &QScrollBar::valueChanged, this, [this] { vscSRb_Change(); });
    connect(vscSRw, &QScrollBar::valueChanged, this, [this] { vscSRw_Change(); });
}

// ------------------------------------------------------------------------------------
// Load, file picker, reading

void frmCSVView::Form_Load() {
    CSVViewState = WorkViewState = ProcViewState = ViewState{};
    CSVBoxSize = 313;
    WorkBoxSize = 249;
    ProcBoxSize = 249;
    BoxSize = 161;
    txtSRHoriz_Change();
    txtSRVert_Change();
    txtSRb_Change();
    {
        const QSignalBlocker block(vscSRw);
        vscSRw->setValue(static_cast<int>(CLngHalfEven(ValOf(txtSRw))));
    }
    cmbPicBoxCopyFrom->setCurrentText("W");
    cmbPicBoxCopyTo->setCurrentText("1");
    File1->SetPattern("*.csv;*.dat;*.txt");
    Path->clear();  // shows a folder once the drive or folder list changes
    AllFilesMode = false;
    AllFilesNext = 0;
    AllFilesAnalysis.clear();
    UpdateClumpNameID();
}

void frmCSVView::Command3_Click() {
    RunHandler("Dir", [&] { picker->DirC_Click(); });
}

void frmCSVView::File1_Click() {
    RunHandler("File list", [&] { Text1->setText(File1->FileName()); });
    if (chkViewOnClick->isChecked()) cmdReadCSV_Click();
}

void frmCSVView::cmdReadCSV_Click() {
    RunHandler("Read CSV", [&] {
        BusyCursor busy;
        const std::string name = Str(Text1->text());
        if (name == "*.dat" || name == "*.csv" || name.empty()) {
            busy.Restore();
            MsgBox("Choose csv filename", MsgButtons::OK, "Filename");
            return;
        }
        const std::string dir = DirWithSep(Str(File1->Path()));
        const std::string path = dir + name;

        GridSizeRule rule = CSV.Rule;  // "Other": the rule of the last read
        if (optDefaultGridSize->isChecked()) rule = GridSizeRule::Default24;
        if (optMinGridSize->isChecked() || optMinGridSize1->isChecked())
            rule = GridSizeRule::Minimum;

        // Read and grid completely before anything of the window changes. Esc stops the
        // read with nothing changed.
        StepFeedback progress(stepStatus, "Read CSV", pbarProgress);
        CSVReadResult r = ReadCSVGrid(path, chkOrigModelFile->isChecked(), rule, progress,
                                      AvailableMemoryBytes());

        CSVFile = NamesOfCSVFile(dir, name);
        CSV = std::move(r);
        ++CSVReads;
        ClearResults();
        setWindowTitle(QStr("CSV Viewer - " + name));

        if (!CSV.Spacing.Found()) MsgBox("Error", MsgButtons::OK);
        if (CSV.SkippedPoints > 0) {
            const std::string n = std::to_string(CSV.SkippedPoints);
            MsgBox(n + (CSV.SkippedPoints == 1 ? " point of " : " points of ") + path +
                       (CSV.SkippedPoints == 1 ? " lies" : " lie") +
                       " outside the 24 x 24 grid of the default size and " +
                       (CSV.SkippedPoints == 1 ? "was" : "were") +
                       " left out. Choose the grid size \"Minimum\" to keep every point.",
                   MsgButtons::OK, "Grid size");
        }
        // Esc while the views are drawn leaves a view unfinished, but the file is read:
        // the work matrix still becomes its copy, so that every matrix is of this file.
        bool stopped = false;
        try {
            cmdViewCSV_Click();
        } catch (const OperationCancelled&) {
            stopped = true;
        }
        cmdICopy_Click();
        if (stopped) throw OperationCancelled();
    });
}

void frmCSVView::ClearResults() {
    for (QLineEdit* t : {txtSA, txtPA, txtRI, txtVol, txtSAVolRat})
        t->clear();
    lblShannonInfo->clear();
    // The patch count and the multi-tooth steps' report were of the file read before.
    for (QLabel* l : {lblNoClumps, lblPDClumped, lblMultiStatus})
        l->clear();
    for (QLabel* l : {lblX_D, lblY_D, lblZ_D, lblXR_D, lblYR_D, lblZR_D, lblX_W, lblY_W, lblZ_W,
                      lblXR_W, lblYR_W, lblZR_W, lblX_P, lblY_P, lblZ_P, lblXR_P, lblYR_P, lblZR_P})
        l->clear();
    SAVolStats.reset();
    Fields = AspectSlopeFields{};
    ShadeGradGrid = ZField{};
    ProcType.clear();
    ProcIsAspectSlope = false;
}

void frmCSVView::cmdICopy_Click() {
    RunHandler("Copy", [&] {
        if (CSVXLines() == 0) return;
        BusyCursor busy;
        WorkGrid = CSV.Grid;
        WorkZMin = CSV.Bounds.ZMin;
        WorkZMax = CSV.Bounds.ZMax;
        DrawWorkView();

        ProcGrid = XYZMatrix(WorkXLines(), WorkYLines());
        for (auto& layer : ClumpLayers)
            layer = XYZMatrix();
        for (ImageBox& box : Boxes)
            box = ImageBox{};
        picBoxP->Cls(ProcBoxSize, ProcBoxSize);
        picBoxP->setFixedSize(ProcBoxSize + 4, ProcBoxSize + 4);
        ProcViewState.Shown = false;
        ProcViewValue.clear();
        ProcViewFrac.clear();
        for (int k = 1; k <= 4; ++k) {
            picBoxI[k]->Cls(BoxSize, BoxSize);
            picBoxI[k]->setFixedSize(BoxSize + 4, BoxSize + 4);
        }
    });
}

XYZMatrix& frmCSVView::EnsureClumpLayer(int k) {
    XYZMatrix& layer = ClumpLayers.at(static_cast<std::size_t>(k));
    if (layer.nx != WorkXLines() || layer.ny != WorkYLines())
        layer.Resize(WorkXLines(), WorkYLines());
    return layer;
}

void frmCSVView::cmdExit_Click() {
    close();
}

// ------------------------------------------------------------------------------------
// Views

void frmCSVView::FillScratch(int w, int h, const std::vector<std::uint32_t>& pixels) {
    picBoxU->Cls(std::max(w, 1), std::max(h, 1));
    if (!pixels.empty()) picBoxU->SetImage(ToImage(w, h, pixels));
}

void frmCSVView::StretchScratchInto(PictureBox* box, int w, int h) {
    box->Cls(std::max(w, 1), std::max(h, 1));
    box->PaintPicture(picBoxU->Image());
    box->setFixedSize(w + 4, h + 4);
}

void frmCSVView::cmdViewCSV_Click() {
    RunHandler("View CSV", [&] {
        if (CSV.Grid.Empty()) return;  // nothing read yet: nothing to draw
        BusyCursor busy;
        StepFeedback progress(stepStatus, "View CSV", pbarProgress);
        const int X = CSVXLines(), Y = CSVYLines();
        if (SquareCells(CSV.Spacing.XInt, CSV.Spacing.YInt)) {
            GreyThreshold thr;
            thr.on = chkThresholdB->isChecked();
            thr.value = ValOf(txtThresholdB);
            CSVView = DrawGreyView(CSV.Grid, CSV.Bounds.ZMin, CSV.Bounds.ZMax, thr);
            FillScratch(X, Y, CSVView.pixels);
        } else {
            // Cells that are not square are not drawn: the view shows a cleared picture.
            CSVView = GreyView{};
            CSVView.width = X;
            CSVView.height = Y;
            const std::size_t n = static_cast<std::size_t>(X) * Y;
            CSVView.z.assign(n, 0);
            CSVView.frac.assign(n, 0);
            CSVView.grey.assign(n, 0);
            FillScratch(X, Y, {});
        }
        const ViewSize s = ResultViewSize(X, Y, CSVBoxSize);
        CSVViewState.Width = s.width;
        CSVViewState.Height = s.height;
        CSVViewState.CellPixels = static_cast<double>(CSVViewState.Width) / X;
        StretchScratchInto(picBoxD, CSVViewState.Width, CSVViewState.Height);
        CSVViewState.Shown = true;
        progress.Step(1, 2);
        if (!AllFilesMode) cmdCopyWRL_Click();
    });
}

void frmCSVView::DrawWorkView() {
    if (WorkGrid.Empty()) return;
    BusyCursor busy;
    WorkView = DrawGreyView(WorkGrid, WorkZMin, WorkZMax);
    FillScratch(WorkXLines(), WorkYLines(), WorkView.pixels);
    const ViewSize s = ResultViewSize(WorkXLines(), WorkYLines(), WorkBoxSize);
    WorkViewState.Width = s.width;
    WorkViewState.Height = s.height;
    WorkViewState.CellPixels = static_cast<double>(WorkViewState.Width) / WorkXLines();
    StretchScratchInto(picBoxW, WorkViewState.Width, WorkViewState.Height);
    WorkViewState.Shown = true;
}

void frmCSVView::ClearPicBox() {
    RunHandler("Clear view", [&] {
        BusyCursor busy;
        picBoxU->Cls(28, 28);
        for (int c = 1; c <= std::min(CSVXLines(), 28); ++c)
            for (int r = 1; r <= std::min(CSVYLines(), 28); ++r)
                picBoxU->PSet(c - 1, r - 1, qRgb(0, 0, 0));
        CSVViewState.Width = CSVViewState.Height = CSVBoxSize;
        StretchScratchInto(picBoxD, CSVBoxSize, CSVBoxSize);
        CSVViewState.Shown = false;
    });
}

void frmCSVView::ViewICSV(int CurrI, int FromID) {
    RunHandler("Image box", [&] {
        if (CurrI < 1 || CurrI > 4) return;
        BusyCursor busy;
        ImageBox& box = Boxes[CurrI];
        const int X = box.XLines(), Y = box.YLines();
        if (X <= 0 || Y <= 0) return;
        QImage source;
        if (FromID == -10) {
            const GreyView v = DrawGreyView(box.Grid, box.ZMin, box.ZMax);
            box.Frac = v.frac;
            box.Grey = v.grey;
            FillScratch(X, Y, v.pixels);
            source = picBoxU->Image();
        } else if (FromID == -1) {
            source = picBoxW->Image();
        } else if (FromID == 0) {
            source = picBoxP->Image();
        } else if (FromID >= 1 && FromID <= 4) {
            source = picBoxI[FromID]->Image();
        }
        const ViewSize s = ResultViewSize(X, Y, BoxSize);
        box.ViewWidth = s.width;
        box.ViewHeight = s.height;
        picBoxI[CurrI]->Cls(std::max(s.width, 1), std::max(s.height, 1));
        if (!source.isNull()) picBoxI[CurrI]->PaintPicture(source);
        picBoxI[CurrI]->setFixedSize(s.width + 4, s.height + 4);
    });
}

void frmCSVView::cmdCopyWRL_Click() {
    RunHandler("3-D preview", [&] {
        BusyCursor busy;
        StepFeedback progress(stepStatus, "3-D preview", pbarProgress);
        VrmlPreviewInput in;
        in.grid = &CSV.Grid;
        in.xInt = CSV.Spacing.XInt;
        in.yInt = CSV.Spacing.YInt;
        in.readXLines = CSV.Geometry.ReadXLines;
        in.readYLines = CSV.Geometry.ReadYLines;
        in.zMin = CSV.Bounds.ZMin;
        in.zMax = CSV.Bounds.ZMax;
        WriteTextFile(VrmlPreviewFile, VrmlPreviewText(in, progress));
        progress.ThrowIfCancelled();
        if (!Cortona1->LoadFile(QStr(VrmlPreviewFile)))
            throw UserError("The 3-D preview cannot show " + VrmlPreviewFile + ".", "3-D preview");
        Cortona1_Event17();
    });
}

void frmCSVView::Cortona1_Event17() {
    Cortona1->Fit();
}

namespace {
void SetReadout(const Readout& r, QLabel* x, QLabel* y, QLabel* z, QLabel* xr, QLabel* yr,
                QLabel* zr) {
    x->setText(QStr(r.X));
    y->setText(QStr(r.Y));
    z->setText(QStr(r.Z));
    xr->setText(QStr(r.XR));
    yr->setText(QStr(r.YR));
    zr->setText(QStr(r.ZR));
}

std::optional<double> ValueAt(const std::vector<double>& v, int width, const CellUnderMouse& c) {
    const std::size_t k = static_cast<std::size_t>(c.pictureRow - 1) * width + (c.column - 1);
    if (k >= v.size()) return std::nullopt;
    return v[k];
}
}  // namespace

void frmCSVView::picBoxD_MouseMove(int, int, int X, int Y) {
    if (!CSVViewState.Shown || CSV.Grid.Empty()) return;
    const CellUnderMouse c =
        CellAt(X, Y, CSVXLines(), CSVYLines(), CSVViewState.Width, CSVViewState.Height);
    SetReadout(ReadoutFor(CSV.Grid, c, ValueAt(CSVView.grey, CSVXLines(), c)), lblX_D, lblY_D,
               lblZ_D, lblXR_D, lblYR_D, lblZR_D);
}

void frmCSVView::picBoxW_MouseMove(int, int, int X, int Y) {
    if (!WorkViewState.Shown || WorkGrid.Empty()) return;
    const CellUnderMouse c =
        CellAt(X, Y, WorkXLines(), WorkYLines(), WorkViewState.Width, WorkViewState.Height);
    SetReadout(ReadoutFor(WorkGrid, c, ValueAt(WorkView.grey, WorkXLines(), c)), lblX_W, lblY_W,
               lblZ_W, lblXR_W, lblYR_W, lblZR_W);
}

void frmCSVView::picBoxP_MouseMove(int, int, int X, int Y) {
    if (!ProcViewState.Shown || ProcGrid.Empty()) return;
    const CellUnderMouse c =
        CellAt(X, Y, ProcXLines(), ProcYLines(), ProcViewState.Width, ProcViewState.Height);
    SetReadout(ReadoutFor(ProcGrid, c, ValueAt(ProcViewValue, ProcXLines(), c)), lblX_P, lblY_P,
               lblZ_P, lblXR_P, lblYR_P, lblZR_P);
}

// ------------------------------------------------------------------------------------
// Image boxes

void frmCSVView::cmdCopyPicBox_Click() {
    int from = 0, to = 0;
    RunHandler("Copy", [&] {
        auto code = [](const QString& t) { return t == "W" ? -1 : t == "P" ? 0 : t.toInt(); };
        from = code(cmbPicBoxCopyFrom->currentText());
        to = code(cmbPicBoxCopyTo->currentText());
    });
    if (from != to) CopyPicBoxProc(from, to);
}

void frmCSVView::CopyPicBoxProc(int PBFI, int PBTI) {
    RunHandler("Copy", [&] {
        if (PBFI == PBTI || PBTI == 0) return;  // the result view is filled only by analyses
        // The source: its matrix and height range.
        const XYZMatrix* src = nullptr;
        double zmin = 0, zmax = 0;
        std::string what;
        if (PBFI == -1) {
            src = &WorkGrid;
            zmin = WorkZMin;
            zmax = WorkZMax;
            what = "The work view";
        } else if (PBFI == 0) {
            src = &ProcGrid;
            zmin = ProcZMin;
            zmax = ProcZMax;
            what = "The result view";
        } else if (PBFI >= 1 && PBFI <= 4) {
            src = &Boxes[PBFI].Grid;
            zmin = Boxes[PBFI].ZMin;
            zmax = Boxes[PBFI].ZMax;
            what = "Image box " + std::to_string(PBFI);
        } else {
            return;
        }
        if (src->Empty() || (PBFI == 0 && !ProcViewState.Shown)) {
            throw UserError(
                what + " holds nothing to copy yet: read a file or run an analysis first.", "Copy");
        }
        const XYZMatrix copy = *src;  // the source may be the target's own storage
        if (PBTI == -1) {
            WorkGrid = copy;
            WorkZMin = zmin;
            WorkZMax = zmax;
            DrawWorkView();
        } else if (PBTI >= 1 && PBTI <= 4) {
            Boxes[PBTI].Grid = copy;
            Boxes[PBTI].ZMin = zmin;
            Boxes[PBTI].ZMax = zmax;
            ViewICSV(PBTI, PBFI);
        }
    });
}

void frmCSVView::DisplayResultsIPicBox(int PDMFI, int PBTI) {
    RunHandler("Image box", [&] {
        if (PBTI < 1 || PBTI > 4 || PDMFI < 1 || PDMFI > 10) return;
        const XYZMatrix& layer = EnsureClumpLayer(PDMFI);
        const int X = std::min(ProcXLines(), layer.nx), Y = std::min(ProcYLines(), layer.ny);
        XYZMatrix box(X, Y);
        double zmin = 100000000, zmax = -100000000;
        for (int r = 1; r <= Y; ++r)
            for (int c = 1; c <= X; ++c) {
                box(c, r) = layer(c, r);
                const double z = box(c, r).z;
                if (z != kEmptyZ) {
                    zmin = std::min(zmin, z);
                    zmax = std::max(zmax, z);
                }
            }
        Boxes[PBTI].Grid = std::move(box);
        Boxes[PBTI].ZMin = zmin;
        Boxes[PBTI].ZMax = zmax;
        ViewICSV(PBTI, -10);
    });
}

void frmCSVView::SaveScratch(const std::string& path) {
    if (picBoxU->Image().isNull()) throw UserError("There is no image to save as " + path + ".");
    picBoxU->SavePicture(QStr(path));
}

void frmCSVView::cmdImageOutput_Click() {
    RunHandler("Output image", [&] {
        RequireWorkMatrix("Output image");
        BusyCursor busy;
        DrawWorkView();
        SaveScratch(StemPath(".bmp"));
    });
}

void frmCSVView::cmdImageProcOutput_Click() {
    RunHandler("Output processed image", [&] {
        RequireWorkMatrix("Output processed image");
        BusyCursor busy;
        SaveScratch(StemPath(Str(txtImageProcExportAddText->text()) + ".bmp"));
    });
}

// ------------------------------------------------------------------------------------
// Mirroring and quarter turns of the loaded grid

void frmCSVView::cmdMirrorHoriz_Click() {
    RunHandler("Mirror CSV", [&] {
        if (CSV.Grid.Empty()) return;
        BusyCursor busy;
        MirrorHoriz(CSV.Grid);
        if (CSVViewState.Shown) cmdViewCSV_Click();
    });
}

void frmCSVView::cmdMirrorVert_Click() {
    RunHandler("Mirror CSV", [&] {
        if (CSV.Grid.Empty()) return;
        BusyCursor busy;
        MirrorVert(CSV.Grid);
        if (CSVViewState.Shown) cmdViewCSV_Click();
    });
}

void frmCSVView::cmdRotateACW_Click() {
    RunHandler("Rotate CSV", [&] {
        if (CSV.Grid.Empty()) return;
        BusyCursor busy;
        RotateACW(CSV.Grid);
        if (CSVViewState.Shown) cmdViewCSV_Click();
    });
}

void frmCSVView::cmdRotateCW_Click() {
    RunHandler("Rotate CSV", [&] {
        if (CSV.Grid.Empty()) return;
        BusyCursor busy;
        RotateCW(CSV.Grid);
        if (CSVViewState.Shown) cmdViewCSV_Click();
    });
}

void frmCSVView::cmdRotate180_Click() {
    cmdRotateCW_Click();
    cmdRotateCW_Click();
}

void frmCSVView::cmdOutputCSV_Click() {
    RunHandler("Output CSV", [&] {
        if (CSV.Grid.Empty())
            throw UserError("Read a point list first: there is no grid to write yet.",
                            "Output CSV");
        const std::optional<std::string> path = AskSaveFileName(this, Dir1->Path());
        if (!path) return;  // cancelled: nothing is written
        BusyCursor busy;
        CSVOutFile = *path;
        WritePointListCSV(CSVOutFile, CSV.Grid);
    });
}

// ------------------------------------------------------------------------------------
// Analyses

void frmCSVView::RequireWorkMatrix(const std::string& step) const {
    if (WorkGrid.Empty() || CSVFile.Stem.empty())
        throw UserError("Read a point list first: there is no work matrix yet.", step);
}

AspectSlopeMode frmCSVView::SelectedAspectSlopeMode() const {
    if (optProcSlope->isChecked()) return AspectSlopeMode::Slope;
    if (optProcAspect->isChecked()) return AspectSlopeMode::Orientation;
    if (optProcAngular->isChecked()) return AspectSlopeMode::Angularity;
    return AspectSlopeMode::ShadedRelief;
}

namespace {
const char* ProcTypeOf(AspectSlopeMode m) {
    switch (m) {
        case AspectSlopeMode::Slope:
            return "Slope";
        case AspectSlopeMode::Orientation:
            return "Aspect";
        case AspectSlopeMode::Angularity:
            return "Angular";
        case AspectSlopeMode::ShadedRelief:
            return "ShadedRelief";
    }
    return "";
}
}  // namespace

void frmCSVView::cmdProcAspectSlope_Click() {
    ProcAspectSlope();
}

bool frmCSVView::ProcAspectSlope() {
    bool ok = false;
    RunHandler("Orientation/slope", [&] {
        BusyCursor busy;
        FlagGuard running(AspectSlopeRunning);
        ProcMode = SelectedAspectSlopeMode();
        ok = AspectSlopeCalc();  // shows its own message when it stops
    });
    return ok;
}

bool frmCSVView::AspectSlopeCalc() {
    return RunHandler("Orientation/slope", [&] {
        RequireWorkMatrix("Orientation/slope");
        // Esc stops between the steps: before the result field changes, or between the
        // tables written.
        StepFeedback progress(stepStatus, "Orientation/slope", pbarProgress);
        const AspectSlopeMode selected = SelectedAspectSlopeMode();
        AspectSlopeOptions opt;
        opt.xInt = CSV.Spacing.XInt;
        opt.useMinSlope = chkUseMinSlope->isChecked();
        opt.minSlope = ValOf(txtMinSlope);
        opt.withAngularity =
            ProcMode == AspectSlopeMode::Angularity || selected == AspectSlopeMode::Angularity;
        AspectSlopeFields f = ComputeAspectSlopeFields(WorkGrid, opt);
        progress.Step(1, 5);

        // The tables' figures first, so that a setting they refuse changes nothing.
        const bool tables = selected != AspectSlopeMode::ShadedRelief;
        std::optional<AspectSlopeStats> stats;
        if (tables && chkAspectSlopeSaveStats->isChecked())
            stats = SummariseAspectSlope(f, selected, ValOf(txtSlopeNoCat), ValOf(txtAspectNoCat));
        progress.Step(2, 5);

        ProcGrid = ResultFieldFor(WorkGrid, f, ProcMode);
        if (KeepsShadeGradient(ProcMode)) ShadeGradGrid = f.gradient;
        Fields = std::move(f);
        ProcType = ProcTypeOf(ProcMode);
        ProcIsAspectSlope = true;
        DisplayResultsPPicBox();
        progress.Step(3, 5);

        if (stats) {
            WriteAspectSlopeStats(CSVFile.Dir, CSVFile.Base, *stats);
            if (AllFilesMode) {
                SummaryTable& table =
                    selected == AspectSlopeMode::Angularity ? AngularSummary : SlopeSummary;
                WriteAspectSlopeSummary(CSVFile.Dir, CSVFile.Base, *stats, AllFilesNext, table);
            }
        }
        progress.Step(4, 5);
        if (tables && chkAspectSlopeSaveData->isChecked())
            WriteAspectSlopeData(CSVFile.Dir, CSVFile.Base, WorkGrid, Fields, selected, progress);
    });
}

void frmCSVView::DisplayResultsPPicBox() {
    RenderOptions o;
    if (ProcIsAspectSlope) {
        o.kind = ResultKindFor(ProcMode);
    } else {
        o.kind = ProcType == "Contour" ? ResultKind::Contour : ResultKind::Plain;
    }
    const std::optional<double> cats = ParseWholeNumber(Str(txtAspectNoCat->text()));
    o.aspectCategories = cats ? *cats : std::numeric_limits<double>::quiet_NaN();
    o.useMinSlope = chkUseMinSlope->isChecked();
    o.minSlope = ValOf(txtMinSlope);
    o.light.azimuth = ValOf(txtSRHoriz);
    o.light.altitude = ValOf(txtSRVert);
    o.light.b = ValOf(txtSRb);
    o.light.w = ValOf(txtSRw);
    const bool shade = o.kind == ResultKind::ShadedRelief && ShadeGradGrid.nx == ProcXLines() &&
                       ShadeGradGrid.ny == ProcYLines() && Fields.aspect.nx == ProcXLines() &&
                       Fields.aspect.ny == ProcYLines();
    const RenderedImage img = RenderResult(ProcGrid, o, shade ? &ShadeGradGrid : nullptr,
                                           shade ? &Fields.aspect : nullptr);
    ProcZMin = img.zMin;
    ProcZMax = img.zMax;
    ProcViewValue = img.value;
    ProcViewFrac = img.frac;
    FillScratch(img.width, img.height, img.pixels);

    bool save = false;
    if (AspectSlopeRunning) {
        if (chkAspectSlopeSaveImage->isChecked()) {
            ProcImageSuffix = AspectSlopeImageSuffix(
                SelectedAspectSlopeMode(), Str(txtAspectNoCat->text()), Str(txtSlopeNoCat->text()),
                chkUseMinSlope->isChecked(), Str(txtMinSlope->text()));
            save = true;
        }
    } else if (ContourRunning) {
        if (chkContourSaveImage->isChecked()) {
            ProcImageSuffix = ContourImageSuffix(
                optContourScaleZ->isChecked() ? ContourScale::XYInterval : ContourScale::ZRange,
                Str(txtContourScaleZ->text()), Str(txtContourScaleR->text()));
            save = true;
        }
    }

    const ViewSize s = ResultViewSize(ProcXLines(), ProcYLines(), ProcBoxSize);
    ProcViewState.Width = s.width;
    ProcViewState.Height = s.height;
    StretchScratchInto(picBoxP, ProcViewState.Width, ProcViewState.Height);
    ProcViewState.Shown = true;
    if (save) SaveScratch(StemPath(ProcImageSuffix + ".bmp"));
}

void frmCSVView::cmdProcContour_Click() {
    ProcContour();
}

bool frmCSVView::ProcContour() {
    return RunHandler("Contour", [&] {
        RequireWorkMatrix("Contour");
        BusyCursor busy;
        FlagGuard running(ContourRunning);
        ContourOptions o;
        o.scale = optContourScaleZ->isChecked() ? ContourScale::XYInterval : ContourScale::ZRange;
        o.factor = ValOf(txtContourScaleZ);
        o.levels = ValOf(txtContourScaleR);
        o.xInt = CSV.Spacing.XInt;
        o.zMin = CSV.Bounds.ZMin;
        o.zMax = CSV.Bounds.ZMax;
        XYZMatrix bands = ContourBands(WorkGrid, o);
        ProcGrid = std::move(bands);
        ProcType = "Contour";
        ProcIsAspectSlope = false;
        DisplayResultsPPicBox();
    });
}

void frmCSVView::cmdShannonInfo_Click() {
    RunHandler("Height", [&] {
        RequireWorkMatrix("Height");
        BusyCursor busy;
        // The statistic works in a scratch field of its own: the result field and its view
        // stay as they are.
        const HeightRunResult h = HeightRunStatistic(WorkGrid, CSV.Spacing.XInt, WorkZMin);
        lblShannonInfo->setText(QStr(FormatHeightRun(h.H)));
    });
}

void frmCSVView::cmdCalcSAVolStats_Click() {
    CalcSAVolStats();
}

bool frmCSVView::CalcSAVolStats() {
    return RunHandler("Statistics", [&] {
        RequireWorkMatrix("Statistics");
        BusyCursor busy;
        const XYZMatrix SAGrid = WorkGrid;
        const SurfaceStats s =
            MeasureSurface(SAGrid, CSV.Spacing.XInt, CSV.Spacing.YInt, CSV.Bounds.ZMin);
        SAVolStats = s;
        txtSA->setText(QStr(FormatRounded(s.surfaceArea, 3)));
        txtVol->setText(QStr(FormatRounded(s.volume, 3)));
        txtPA->setText(QStr(FormatRounded(s.planarArea, 3)));
        txtRI->setText(QStr(FormatRounded(s.ReliefIndex(), 3)));
        txtSAVolRat->setText(QStr(FormatRounded(s.SAVolRatio(), 5)));
        if (chkSAVolSaveStats->isChecked()) {
            WriteSAVolStats(CSVFile.Dir, CSVFile.Base, s);
            if (AllFilesMode)
                WriteSAVolSummary(CSVFile.Dir, CSVFile.Base, s, AllFilesNext, SAVolSummary);
        }
    });
}

// The ratio needs both of its figures: "SA/Vol" cannot be ticked while "SA" or "Vol" is
// not. (Clearing "SA" or "Vol" afterwards leaves it as it is.)
void frmCSVView::chkCSSAVolRat_Click() {
    if (!chkCSSA->isChecked() || !chkCSVol->isChecked()) chkCSSAVolRat->setChecked(false);
}

// ------------------------------------------------------------------------------------
// Shaded-relief light: each text box and its bar keep in step.

namespace {
void BarFromText(QScrollBar* bar, const QLineEdit* text) {
    const QSignalBlocker block(bar);  // the typed text stays as typed
    bar->setValue(static_cast<int>(CLngHalfEven(ValOf(text))));
}
void TextFromBar(QLineEdit* text, const QScrollBar* bar) {
    const QSignalBlocker block(text);
    text->setText(QString::number(bar->value()));
}
}  // namespace

void frmCSVView::txtSRHoriz_Change() {
    BarFromText(vscSRHoriz, txtSRHoriz);
}
void frmCSVView::txtSRVert_Change() {
    BarFromText(vscSRVert, txtSRVert);
}
void frmCSVView::txtSRb_Change() {
    BarFromText(vscSRb, txtSRb);
}
void frmCSVView::txtSRw_Change() {}
void frmCSVView::vscSRHoriz_Change() {
    TextFromBar(txtSRHoriz, vscSRHoriz);
}
void frmCSVView::vscSRVert_Change() {
    TextFromBar(txtSRVert, vscSRVert);
}
void frmCSVView::vscSRb_Change() {
    TextFromBar(txtSRb, vscSRb);
}
void frmCSVView::vscSRw_Change() {
    TextFromBar(txtSRw, vscSRw);
}

}  // namespace orv
