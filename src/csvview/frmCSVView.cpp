// The CSV viewer window: its layout, the connections of its own controls and its load.
// The file picker, the read and the views are in frmCSVView_views.cpp, each tab in a file
// of its own (frmCSVView_texture.cpp, frmCSVView_multitooth.cpp, frmCSVView_filters.cpp).
#include "csvview/frmCSVView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "csvview/frmCSVView_parts.h"
#include "platform/core/busy.h"
#include "platform/core/errors.h"
#include "platform/core/msgbox.h"
#include "platform/filelists.h"
#include "platform/picturebox.h"
#include "platform/progressbar.h"
#include "platform/vrmlview.h"
#include "platform/windowfit.h"
#include "shared/files.h"
#include "shared/scratch.h"
#include "shared/numtext.h"
#include "shell/controls.h"
#include "shell/filepicker.h"

namespace orv {

using namespace csvui;

namespace {

// A scrolled area that is never narrower than its content: it scrolls up and down only,
// and its neighbours give way when the window is narrow.
class ColumnScroll : public QScrollArea {
  public:
    using QScrollArea::QScrollArea;
    QSize minimumSizeHint() const override {
        QSize least = QScrollArea::minimumSizeHint();
        if (widget())
            least.setWidth(widget()->minimumSizeHint().width() +
                           verticalScrollBar()->sizeHint().width() + 2 * frameWidth());
        return least;
    }
    QSize sizeHint() const override { return QScrollArea::sizeHint().expandedTo(minimumSizeHint()); }

  protected:
    // The content's width follows its controls (their style and fonts come late): the
    // window's layout asks again.
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o == widget() && e->type() == QEvent::LayoutRequest) updateGeometry();
        return QScrollArea::eventFilter(o, e);
    }
};

}  // namespace

frmCSVView::frmCSVView(QWidget* parent) : QWidget(parent) {
    setObjectName("frmCSVView");
    setWindowTitle("CSV Viewer");
    BuildUi();
    ConnectHandlers();
    // Form_Load is run by whoever loads the window (the tool-window loader), once.
}

// The preview file, if one was made, goes with previewScratch_.
frmCSVView::~frmCSVView() = default;

// ------------------------------------------------------------------------------------
// Layout: the file picker on the left, the views in the middle, processing and the
// analyses on the right, each worked from top to bottom.

void frmCSVView::BuildUi() {
    // On a screen smaller than the window's controls (a laptop's 1366 x 768) what the
    // user needs first stays in view: the file picker with the read on the left and the
    // step's progress and status line along the bottom. The views and the analyses each
    // scroll in their own area.
    auto* outer = new QVBoxLayout(this);
    auto* body = new QHBoxLayout;
    outer->addLayout(body, 1);
    QWidget* pickPanel = BuildFilePicker();
    body->addWidget(pickPanel, 0);
    QWidget* viewsContent = BuildViews();
    body->addWidget(Scrolled("scrCSVView", viewsContent, false), 1);

    // Scratch picture: one pixel per cell, kept off the window.
    picBoxU = new PictureBox(this);
    picBoxU->setObjectName("picBoxU");
    picBoxU->hide();

    QWidget* rightContent = BuildAnalysesPanel();
    QScrollArea* scrAnalyses = Scrolled("scrCSVAnalyses", rightContent, true);
    body->addWidget(scrAnalyses, 0);
    QLayout* bottom = BuildStepRow();
    outer->addLayout(bottom);

    // The controls of each tab, in its own file.
    BuildTextureTab();
    BuildFiltersTab();
    BuildMultiToothTab();

    // Open at the controls' full size where the screen has room for it (measured with
    // the style and fonts they are shown with).
    ensurePolished();
    // The file picker as wide as its names need, no wider: the views take the rest.
    pickPanel->setFixedWidth(
        std::max(pickPanel->minimumSizeHint().width(), fontMetrics().averageCharWidth() * 30));
    const int bar = scrAnalyses->verticalScrollBar()->sizeHint().width();
    const QSize margins(outer->contentsMargins().left() + outer->contentsMargins().right(),
                        outer->contentsMargins().top() + outer->contentsMargins().bottom());
    const int spacing = body->spacing() * 2;
    FitToScreen(*this,
                QSize(pickPanel->sizeHint().width() + viewsContent->sizeHint().width() +
                          rightContent->sizeHint().width() + 2 * bar + spacing,
                      std::max({pickPanel->sizeHint().height(), viewsContent->sizeHint().height(),
                                rightContent->sizeHint().height()}) +
                          bottom->sizeHint().height() + outer->spacing()) +
                    margins);
}

QScrollArea* frmCSVView::Scrolled(const char* name, QWidget* content, bool column) {
    auto* scroll = column ? new ColumnScroll(this) : new QScrollArea(this);
    scroll->setObjectName(name);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    return scroll;
}

PictureBox* frmCSVView::MakePicture(PictureBox*& p, const char* name, int size) {
    p = new PictureBox(this);
    p->setObjectName(name);
    p->SetStretch(false);
    p->Cls(size, size);
    p->setFixedSize(size + 4, size + 4);
    return p;
}

QGridLayout* frmCSVView::MakeReadout(const char* caption, std::array<QLabel**, 6> labels,
                                     const char* const (&names)[6]) {
    // x, y and z of the cell under the mouse above, its own x, y and z (red) below.
    auto* g = new QGridLayout;
    g->addWidget(MakeLabel(this, nullptr, caption), 0, 0);
    for (int k = 0; k < 6; ++k) {
        QLabel* l = *labels[static_cast<std::size_t>(k)] = MakeLabel(this, names[k]);
        if (k >= 3) l->setStyleSheet("color: #C00000;");
        g->addWidget(l, k / 3, 1 + k % 3);
    }
    for (int c = 1; c <= 3; ++c)
        g->setColumnMinimumWidth(c, 56);
    return g;
}

// ---- file picker and reading ----
QWidget* frmCSVView::BuildFilePicker() {
    const ControlMakers make{this, 48};
    auto* pickPanel = new QWidget(this);
    pickPanel->setObjectName("fraCSVFiles");
    auto* pick = new QVBoxLayout(pickPanel);
    pick->setContentsMargins(0, 0, 0, 0);
    Drive1 = new DriveListBox(this);
    Drive1->setObjectName("Drive1");
    Dir1 = new DirListBox(this);
    Dir1->setObjectName("Dir1");
    File1 = new FileListBox(this);
    File1->setObjectName("File1");
    Path = new PathLabel(this);
    Path->setObjectName("Path");
    make.edit(Text1, "Text1", QString(), 0);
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
    readRow->addWidget(make.button(Command3, "Command3", "Dir"));
    readRow->addWidget(make.button(cmdReadCSV, "cmdReadCSV", "Read CSV"));
    pick->addLayout(readRow);
    pick->addWidget(make.check(chkViewOnClick, "chkViewOnClick", "View on click", true));
    pick->addWidget(make.check(chkOrigModelFile, "chkOrigModelFile", "Original model file", false));
    make.group(fraGridSize, "fraGridSize", "Grid size");
    {
        auto* g = new QGridLayout(fraGridSize);
        g->addWidget(make.option(optMinGridSize, "optMinGridSize", "Minimum"), 0, 0, 1, 3);
        g->addWidget(make.option(optMinGridSize1, "optMinGridSize1", "Minimum + 1"), 1, 0, 1, 3);
        g->addWidget(make.option(optDefaultGridSize, "optDefaultGridSize",
                            QString::fromUtf8("Default (24 × 24)")),
                     2, 0, 1, 3);
        g->addWidget(make.option(optOtherGridSize, "optOtherGridSize", "Other"), 3, 0);
        g->addWidget(make.edit(txtGridSizeX, "txtGridSizeX", QString()), 3, 1);
        g->addWidget(make.edit(txtGridSizeY, "txtGridSizeY", QString()), 3, 2);
        MakeOptionGroup(this,
                        {optMinGridSize, optMinGridSize1, optDefaultGridSize, optOtherGridSize});
        optMinGridSize->setChecked(true);
    }
    pick->addWidget(fraGridSize);
    return pickPanel;
}

// ---- views: the loaded grid with its 3-D preview, the work matrix and the result, then
// the image boxes with the frames "Copy" and "Output image" ----
QWidget* frmCSVView::BuildViews() {
    auto* viewsContent = new QWidget;
    viewsContent->setObjectName("fraCSVViews");
    auto* views = new QVBoxLayout(viewsContent);
    views->addLayout(BuildGridViews());
    views->addLayout(BuildImageBoxes());
    views->addStretch(1);
    return viewsContent;
}

QLayout* frmCSVView::BuildGridViews() {
    const ControlMakers make{this, 48};
    auto* grids = new QVBoxLayout;
    auto* rowD = new QHBoxLayout;
    auto* colD = new QVBoxLayout;
    colD->addWidget(MakePicture(picBoxD, "picBoxD", CSVBoxSize));
    colD->addLayout(MakeReadout("Grid", {&lblX_D, &lblY_D, &lblZ_D, &lblXR_D, &lblYR_D, &lblZR_D},
                                {"lblX_D", "lblY_D", "lblZ_D", "lblXR_D", "lblYR_D", "lblZR_D"}));
    rowD->addLayout(colD);
    auto* colV = new QVBoxLayout;
    Cortona1 = new VrmlViewer(this);
    Cortona1->setObjectName("Cortona1");
    Cortona1->setFixedSize(CSVBoxSize + 4, CSVBoxSize + 4);
    colV->addWidget(Cortona1);
    auto* vrmlRow = new QHBoxLayout;
    vrmlRow->addWidget(make.button(cmdViewCSV, "cmdViewCSV", "View CSV"));
    vrmlRow->addWidget(make.button(cmdCopyWRL, "cmdCopyWRL", "Copy"));
    cmdCopyWRL->setToolTip("Refresh the 3-D preview");
    colV->addLayout(vrmlRow);
    colV->addStretch(1);
    rowD->addLayout(colV);
    grids->addLayout(rowD);

    auto* rowWP = new QHBoxLayout;
    auto* colW = new QVBoxLayout;
    auto* copyRow = new QHBoxLayout;
    copyRow->addWidget(make.button(cmdICopy, "cmdICopy", "Copy"));
    cmdICopy->setToolTip("Copy the loaded grid into the work matrix");
    copyRow->addStretch(1);
    colW->addLayout(copyRow);
    colW->addWidget(MakePicture(picBoxW, "picBoxW", WorkBoxSize));
    colW->addLayout(MakeReadout("Work", {&lblX_W, &lblY_W, &lblZ_W, &lblXR_W, &lblYR_W, &lblZR_W},
                                {"lblX_W", "lblY_W", "lblZ_W", "lblXR_W", "lblYR_W", "lblZR_W"}));
    rowWP->addLayout(colW);
    auto* colP = new QVBoxLayout;
    colP->addSpacing(cmdICopy->sizeHint().height());
    colP->addWidget(MakePicture(picBoxP, "picBoxP", ProcBoxSize));
    colP->addLayout(MakeReadout("Result", {&lblX_P, &lblY_P, &lblZ_P, &lblXR_P, &lblYR_P, &lblZR_P},
                                {"lblX_P", "lblY_P", "lblZ_P", "lblXR_P", "lblYR_P", "lblZR_P"}));
    rowWP->addLayout(colP);
    grids->addLayout(rowWP);
    return grids;
}

QLayout* frmCSVView::BuildImageBoxes() {
    const ControlMakers make{this, 48};
    auto* boxes = new QVBoxLayout;
    auto* rowI = new QHBoxLayout;
    for (int k = 1; k <= 4; ++k) {
        const std::string name = "picBoxI" + std::to_string(k);
        rowI->addWidget(MakePicture(picBoxI[k], name.c_str(), BoxSize));
    }
    rowI->addStretch(1);
    boxes->addLayout(rowI);

    auto* rowCopy = new QHBoxLayout;
    QGroupBox* fraCopy = nullptr;
    make.group(fraCopy, "fraCopy", "Copy");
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
        g->addWidget(make.button(cmdCopyPicBox, "cmdCopyPicBox", "Copy"));
    }
    rowCopy->addWidget(fraCopy);
    QGroupBox* fraImageOutput = nullptr;
    make.group(fraImageOutput, "fraImageOutput", "Output image");
    {
        auto* g = new QGridLayout(fraImageOutput);
        g->addWidget(make.button(cmdImageOutput, "cmdImageOutput", "Output image"), 0, 0, 1, 2);
        g->addWidget(make.button(cmdImageProcOutput, "cmdImageProcOutput", "Output processed image"), 1,
                     0);
        auto* add = new QHBoxLayout;
        add->addWidget(MakeLabel(this, nullptr, "Add text"));
        add->addWidget(make.edit(txtImageProcExportAddText, "txtImageProcExportAddText", "C"));
        g->addLayout(add, 1, 1);
    }
    rowCopy->addWidget(fraImageOutput);
    boxes->addLayout(rowCopy);
    return boxes;
}

// ---- processing and analyses: the frame "CSV processing" above the tabs ----
QWidget* frmCSVView::BuildAnalysesPanel() {
    const ControlMakers make{this, 48};
    auto* rightContent = new QWidget;
    rightContent->setObjectName("fraCSVAnalyses");
    auto* right = new QVBoxLayout(rightContent);
    make.group(fraCSVProcessing, "fraCSVProcessing", "CSV processing");
    {
        auto* g = new QGridLayout(fraCSVProcessing);
        g->addWidget(make.check(chkThresholdB, "chkThresholdB", "Threshold <=", false), 0, 0);
        g->addWidget(make.edit(txtThresholdB, "txtThresholdB", "0"), 0, 1);
        g->addWidget(MakeLabel(this, nullptr, "Mirror CSV"), 1, 0);
        g->addWidget(make.button(cmdMirrorHoriz, "cmdMirrorHoriz", "Horiz"), 1, 1);
        g->addWidget(make.button(cmdMirrorVert, "cmdMirrorVert", "Vert"), 1, 2);
        g->addWidget(MakeLabel(this, nullptr, "Rotate CSV"), 2, 0);
        g->addWidget(make.button(cmdRotateCW, "cmdRotateCW", QString::fromUtf8("90° CW")), 2, 1);
        g->addWidget(make.button(cmdRotateACW, "cmdRotateACW", QString::fromUtf8("90° ACW")), 2, 2);
        g->addWidget(make.button(cmdRotate180, "cmdRotate180", QString::fromUtf8("180°")), 2, 3);
        g->addWidget(make.button(cmdOutputCSV, "cmdOutputCSV", "Output CSV"), 3, 0, 1, 2);
    }
    right->addWidget(fraCSVProcessing);

    SSTab1 = MakeTabs(this, "SSTab1");
    tabTexture = MakeTab(SSTab1, "tabTexture", "Texture");
    tabMultiTooth = MakeTab(SSTab1, "tabMultiTooth", "Multi-tooth");
    tabFilters = MakeTab(SSTab1, "tabFilters", "Filters");
    right->addWidget(SSTab1, 1);
    return rightContent;
}

// ---- the step under way and how the last one ended ----
QLayout* frmCSVView::BuildStepRow() {
    const ControlMakers make{this, 48};
    auto* bottom = new QHBoxLayout;
    pbarProgress = new QProgressBar(this);
    pbarProgress->setObjectName("pbarProgress");
    pbarProgress->setTextVisible(false);
    pbarProgress->setToolTip("Esc stops the step");
    pbarProgress->setMaximumWidth(240);
    pbarProgress->hide();  // shown while a long step runs
    bottom->addWidget(pbarProgress, 0, Qt::AlignTop);
    stepStatus = new StepStatus(this);
    bottom->addWidget(stepStatus, 1);
    bottom->addWidget(make.button(cmdExit, "cmdExit", "Exit"), 0, Qt::AlignTop);
    return bottom;
}

void frmCSVView::ConnectHandlers() {
    ConnectTextureTab();
    ConnectFiltersTab();
    ConnectMultiToothTab();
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
}

// ------------------------------------------------------------------------------------
// Load

void frmCSVView::Form_Load() {
    CSVViewState = WorkViewState = ProcViewState = ViewState{};
    CSVBoxSize = 313;
    WorkBoxSize = 249;
    ProcBoxSize = 249;
    BoxSize = 161;
    LightBarsFromTexts();
    cmbPicBoxCopyFrom->setCurrentText("W");
    cmbPicBoxCopyTo->setCurrentText("1");
    File1->SetPattern("*.csv;*.dat;*.txt");
    picker->OpenOnStartFolder();
    model.LastBatch = FolderBatchResult{};
    UpdateClumpNameID();
}

}  // namespace orv
