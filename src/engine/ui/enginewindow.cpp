/*
 * The engine instance's main window: a stack of document views beside the digitise list, a save
 * prompt driven by keys, and a status bar. SyncDocuments keeps one view per open document, built
 * by MakeView, and shows the application's active one; map views report hovers and clicks, which
 * feed the pointer readout and the digit list. A waiting digitise prompt, read through
 * WaitingPrompt, drives OnDigitisePromptChanged: it clears the list for a new prompt and shows or
 * opens the prompt's grid, and UpdateViews passes the target map and the list's marks to every map
 * view. Key presses anywhere in the window go through eventFilter into a state machine (Idle,
 * MenuOpen, SavePrompt, ConfirmReplace) that runs the File menu keys and the save prompt.
 */
#include "engine/ui/enginewindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <filesystem>

#include "engine/automation/digitise_notice.h"
#include "engine/automation/registry.h"
#include "engine/ui/digitlist.h"
#include "engine/ui/mapview.h"
#include "engine/ui/statuslabel.h"
#include "platform/core/errors.h"
#include "platform/core/events.h"
#include "platform/modal.h"
#include "platform/progressbar.h"
#include "shared/files.h"

namespace orv::engine {

namespace {

// The progress of a member whose caller shows none, in the status bar. A member called
// by a window's long operation (a batch over files) may find an Esc already pressed for
// that operation: the operation stops at its next check between files, so the member is
// left to finish what it started; an Esc pressed while only the member runs stops it.
class MemberFeedback : public ProgressBarFeedback {
  public:
    explicit MemberFeedback(QProgressBar* bar)
        : ProgressBarFeedback(bar), outerEsc_(AbortRequested()) {}
    bool Cancelled() const override {
        const bool asked = ProgressBarFeedback::Cancelled();  // keeps the windows painting
        // The bar's own answer is always asked for; with an Esc pending at construction the
        // Progress base answer decides instead of it.
        return outerEsc_ ? Progress::Cancelled() : asked;
    }

  private:
    // An Esc the outermost operation's feedback did not clear: it was meant for that one.
    bool outerEsc_;
};
// A worksheet view shows at most this many rows; the document keeps them all.
constexpr int kMaxShownRows = 2000;

// The version as the toolkit's version menu names it.
QString VersionName(int version) {
    return QStringLiteral("Surfer%1").arg(version);
}

// Errors give file_time_type::min() instead of throwing, so a file that cannot be read still gets
// a stamp to compare.
std::filesystem::file_time_type FileStamp(const std::string& path) {
    std::error_code ec;
    const auto t = std::filesystem::last_write_time(path, ec);
    return ec ? std::filesystem::file_time_type::min() : t;
}
}  // namespace

EngineWindow::EngineWindow(Application& app, QWidget* parent) : QMainWindow(parent), app_(&app) {
    setObjectName("EngineWindow");
    resize(800, 600);

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(2, 2, 2, 2);
    auto* split = new QSplitter(Qt::Horizontal, central);
    stack_ = new QStackedWidget(split);
    emptyView_ = new QLabel(tr("No document is open."), stack_);
    stack_->addWidget(emptyView_);
    digits_ = new DigitList(split);
    split->addWidget(stack_);
    split->addWidget(digits_);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 0);
    // Neither the views nor the list can be dragged shut.
    split->setCollapsible(0, false);
    split->setCollapsible(1, false);
    split->setSizes({560, 240});
    layout->addWidget(split, 1);

    saveBar_ = new QWidget(central);
    auto* bar = new QHBoxLayout(saveBar_);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->addWidget(new QLabel(tr("Save as:"), saveBar_));
    savePath_ = new QLineEdit(saveBar_);
    savePath_->setObjectName("savePath");
    bar->addWidget(savePath_, 1);
    saveMsg_ = new QLabel(saveBar_);
    saveMsg_->setObjectName("saveMessage");
    bar->addWidget(saveMsg_);
    // Shown only by OpenSavePrompt.
    saveBar_->hide();
    layout->addWidget(saveBar_);
    setCentralWidget(central);
    connect(savePath_, &QLineEdit::returnPressed, this, [this] {
        // Only in the SavePrompt state; in the others Return is ignored here.
        if (state_ == KeyState::SavePrompt) SubmitSave();
    });

    // Menus for the mouse; the key sequences are read by eventFilter (no mnemonics
    // here, so that the platform's own menu shortcuts never compete with them).
    QMenu* file = menuBar()->addMenu(tr("File"));
    file->addAction(tr("Open Grid as Relief Map..."), this,
                    [this] { AskOpenGrid(plot::MapType::Relief); });
    file->addAction(tr("Open Grid as Contour Map..."), this,
                    [this] { AskOpenGrid(plot::MapType::Contour); });
    file->addAction(tr("Save As..."), this, [this] { OpenSavePrompt(); });
    file->addAction(tr("Close"), this, [this] { CloseActive(); });
    windowMenu_ = menuBar()->addMenu(tr("Window"));

    QToolBar* tools = addToolBar(tr("Map"));
    tools->setObjectName("mapTools");
    digitiseAction_ = tools->addAction(tr("Digitise"));
    digitiseAction_->setObjectName("actDigitise");
    digitiseAction_->setCheckable(true);
    connect(digitiseAction_, &QAction::toggled, this, [this](bool on) {
        // Views made later take the same setting in MakeView.
        for (const auto& [doc, view] : views_)
            if (auto* m = qobject_cast<MapView*>(view)) m->SetDigitising(on);
        ShowStatus(on ? tr("Click on a map to add its point to the list.") : QString());
    });
    QAction* fit = tools->addAction(tr("Fit Page"));
    fit->setObjectName("actFitPage");
    connect(fit, &QAction::triggered, this, [this] {
        if (auto* m = ActiveMapView()) m->FitPage();
    });
    connect(digits_, &DigitList::SaveRequested, this, [this] { SaveDigitisedPoints(); });
    connect(digits_, &DigitList::LinesChanged, this, [this] { UpdateViews(); });

    // Three parts, none taking the whole bar: the message and the prompt's hint share
    // the room, the coordinates keep theirs. (The bar's own temporary message is not
    // used: it shows only left of the permanent parts.)
    statusMsg_ = new StatusLabel(this, 3);
    statusMsg_->setObjectName("statusMessage");
    statusBar()->addWidget(statusMsg_, 1);
    promptStatus_ = new StatusLabel(this, 1);
    promptStatus_->setObjectName("promptStatus");
    statusBar()->addPermanentWidget(promptStatus_, 1);
    pointer_ = new QLabel(this);
    pointer_->setObjectName("pointerPosition");
    // Wide enough for a long sample reading, so the part does not change size as the pointer
    // moves.
    pointer_->setMinimumWidth(fontMetrics().horizontalAdvance("X: -00000.0000  Y: -00000.0000"));
    statusBar()->addPermanentWidget(pointer_);
    // The long members show their progress here when their caller shows none; hidden
    // in between.
    auto* progress = new QProgressBar(this);
    progress->setObjectName("memberProgress");
    progress->setMaximumWidth(160);
    progress->setTextVisible(false);
    progress->hide();
    statusBar()->addPermanentWidget(progress);
    // The factory holds a QPointer and returns null once the bar has been deleted.
    app.SetStatusProgress([bar = QPointer<QProgressBar>(progress)]() -> std::unique_ptr<Progress> {
        if (!bar) return nullptr;
        return std::make_unique<MemberFeedback>(bar);
    });
    connect(&DigitisePromptBoard::Instance(), &DigitisePromptBoard::Changed, this,
            [this] { OnDigitisePromptChanged(); });
    // The toolkit's prompts wait on their own tool window, never on this one.
    SetPromptIndependent(this);

    // Both a change of the document set and a change of the active document rebuild views, menu
    // and title.
    connect(&app, &Application::DocumentsChanged, this, [this] { SyncDocuments(); });
    connect(&app, &Application::ActiveDocumentChanged, this, [this] { SyncDocuments(); });
    // Only the view of the changed plot document is told; other documents are ignored.
    connect(&app, &Application::PlotChanged, this, [this](const Document* doc) {
        const auto it = views_.find(doc);
        if (it == views_.end()) return;
        if (auto* m = qobject_cast<MapView*>(it->second)) m->PageChanged();
    });
    connect(&app, &Application::InUseChanged, this, [this](bool inUse) {
        SyncTitle();
        // Two windows both titled after their "Plot1" and both asking for the same points
        // would leave the user to guess which one the toolkit reads.
        if (inUse)
            ShowStatus({});
        else if (OtherVersionInUse())
            ShowStatus(tr("The toolkit now works with %1: this %2 window is no longer used. "
                          "Close it once its maps are no longer needed.")
                           .arg(VersionName(OtherVersion()), VersionName(app_->Version())));
        else
            ShowStatus(tr("The toolkit works with the %1 window started before this one: its "
                          "steps do not use this window and ask for no points here. Close it "
                          "once its maps are no longer needed.")
                           .arg(VersionName(app_->Version())));
        // WaitingPrompt depends on InUse, so the prompt's list, status and grid are refreshed.
        OnDigitisePromptChanged();
    });
    connect(&app, &Application::VisibleChanged, this, [this](bool on) {
        setVisible(on);
        // A prompt that began while the window was hidden shows its grid now.
        if (on) OnDigitisePromptChanged();
    });
    connect(&app, &Application::Quitting, this, [this] {
        // Set before hiding, so closeEvent does not call Quit a second time.
        quitting_ = true;
        hide();
    });
    // Installed on the application so keys reach HandleKey whichever widget of this window has
    // focus.
    qApp->installEventFilter(this);
    SyncDocuments();
    OnDigitisePromptChanged();
}

EngineWindow::~EngineWindow() {
    // Only when the application object still exists.
    if (qApp) qApp->removeEventFilter(this);
}

void EngineWindow::closeEvent(QCloseEvent* ev) {
    // Closing the engine's window ends the instance, as closing the application would.
    ev->accept();
    // When the application is already quitting, only the window closes.
    if (!quitting_) app_->Quit();
}

QWidget* EngineWindow::MakeView(const std::shared_ptr<Document>& doc) {
    switch (doc->Kind()) {
        case DocKind::Report: {
            auto* v = new QPlainTextEdit(stack_);
            v->setObjectName("reportView");
            v->setReadOnly(true);
            v->setLineWrapMode(QPlainTextEdit::NoWrap);
            auto* rep = static_cast<ReportDocument*>(doc.get());
            // Each report line ends with '\n', including the last.
            QString text;
            for (const auto& line : rep->Content().lines) {
                text += QString::fromStdString(line);
                text += '\n';
            }
            v->setPlainText(text);
            return v;
        }
        case DocKind::Worksheet: {
            const auto& ws = static_cast<WorksheetDocument*>(doc.get())->Sheet();
            // Rows and columns are counted from 1 in the worksheet, from 0 in the table; at least
            // one column is made.
            const int rows = std::min(ws.RowCount(), kMaxShownRows);
            auto* t = new QTableWidget(rows, std::max(ws.ColCount(), 1), stack_);
            t->setObjectName("worksheetView");
            for (int c = 0; c < t->columnCount(); ++c)
                t->setHorizontalHeaderItem(
                    c,
                    new QTableWidgetItem(QString::fromStdString(Worksheet::ColumnLetters(c + 1))));
            for (int r = 0; r < rows; ++r) {
                const auto& cells = ws.Row(r + 1);
                for (int c = 0; c < static_cast<int>(cells.size()); ++c)
                    t->setItem(r, c, new QTableWidgetItem(QString::fromStdString(cells[c])));
            }
            t->setEditTriggers(QAbstractItemView::NoEditTriggers);
            return t;
        }
        case DocKind::Plot:
        default: {
            auto* v = new MapView(std::static_pointer_cast<PlotDocument>(doc), stack_);
            // A new map view starts in the window's current digitising mode.
            v->SetDigitising(Digitising());
            connect(v, &MapView::Hovered, this,
                    [this](std::optional<plot::MapHit> hit, double px) { ShowPointer(hit, px); });
            connect(v, &MapView::MapClicked, this, [this](plot::MapHit hit, double pixelSize) {
                // Clicks count only while digitising; the clicked map is kept so the marks follow
                // it when no prompt waits.
                if (!Digitising()) return;
                clickedMap_ = hit.map;
                digits_->AddPoint(hit.x, hit.y, pixelSize);
            });
            connect(v, &MapView::ClickRefused, this, [this] { OnClickRefused(); });
            return v;
        }
    }
}

void EngineWindow::SyncDocuments() {
    // Drop views of closed documents, add views of new ones.
    for (auto it = views_.begin(); it != views_.end();) {
        bool open = false;
        // A view stays only while its document is among the application's documents.
        for (const auto& d : app_->AllDocuments())
            open = open || d.get() == it->first;
        if (!open) {
            stack_->removeWidget(it->second);
            // deleteLater, not delete, since the widget may still be handling an event.
            it->second->deleteLater();
            it = views_.erase(it);
        } else {
            ++it;
        }
    }
    bool added = false;
    for (const auto& d : app_->AllDocuments()) {
        if (!views_.count(d.get())) {
            QWidget* v = MakeView(d);
            views_[d.get()] = v;
            stack_->addWidget(v);
            added = true;
        }
    }
    // New views get the current target and marks.
    if (added) UpdateViews();
    auto active = app_->ActiveDocumentOrNull();
    // The active document has a view by now, since missing views were added above.
    stack_->setCurrentWidget(active ? views_[active.get()] : emptyView_);

    windowMenu_->clear();
    for (const auto& d : app_->AllDocuments()) {
        // A weak pointer, so a menu action outlives its document without keeping it open; a closed
        // document's action does nothing.
        std::weak_ptr<Document> weak = d;
        QAction* a = windowMenu_->addAction(QString::fromStdString(d->Name()), this, [this, weak] {
            if (auto doc = weak.lock()) app_->Activate(doc);
        });
        a->setCheckable(true);
        a->setChecked(d == active);
    }
    // With no active document there is nothing to save, so an open prompt is closed.
    if (!active && state_ != KeyState::Idle) CloseSavePrompt();
    SyncTitle();
}

void EngineWindow::SyncTitle() {
    auto active = app_->ActiveDocumentOrNull();
    QString title = QStringLiteral("Surfer - ") +
                    (active ? QString::fromStdString(active->Name()) : QString());
    // A window not in use gets a suffix saying whether the other version has taken over or an
    // earlier window is used.
    if (!app_->InUse())
        title += (active ? QStringLiteral(" ") : QString()) +
                 (OtherVersionInUse()
                      ? tr("(%1, not in use: the toolkit now works with %2)")
                            .arg(VersionName(app_->Version()), VersionName(OtherVersion()))
                      : tr("(not in use: the toolkit works with the %1 window started before it)")
                            .arg(VersionName(app_->Version())));
    setWindowTitle(title);
}

int EngineWindow::OtherVersion() const {
    // 6 maps to 8; every other version maps to 6.
    return app_->Version() == 6 ? 8 : 6;
}

bool EngineWindow::OtherVersionInUse() const {
    return VersionInUse() == OtherVersion();
}

QString EngineWindow::ShownReportText() const {
    // Empty unless the shown view is a report.
    if (auto* v = qobject_cast<QPlainTextEdit*>(stack_->currentWidget())) return v->toPlainText();
    return {};
}

QString EngineWindow::SaveMessage() const {
    return saveMsg_->text();
}
bool EngineWindow::SavePromptShown() const {
    return !saveBar_->isHidden();
}

void EngineWindow::OpenSavePrompt() {
    auto active = app_->ActiveDocumentOrNull();
    // No document, or a plot, leaves the state Idle with only a message set.
    if (!active || active->Kind() == DocKind::Plot) {
        saveMsg_->setText(tr("Nothing to save"));
        state_ = KeyState::Idle;
        return;
    }
    savePath_->clear();
    saveMsg_->clear();
    saveBar_->show();
    savePath_->setFocus();
    // From here HandleKey consumes every key and types into savePath_ itself.
    state_ = KeyState::SavePrompt;
}

void EngineWindow::CloseSavePrompt() {
    saveBar_->hide();
    state_ = KeyState::Idle;
}

void EngineWindow::SubmitSave() {
    const QString path = savePath_->text();
    if (path.isEmpty()) {
        saveMsg_->setText(tr("Type a file name"));
        return;
    }
    std::error_code ec;
    // An error while checking counts as the file not existing, so the save goes ahead.
    if (std::filesystem::exists(std::filesystem::path(path.toStdString()), ec)) {
        saveMsg_->setText(tr("%1 already exists. Replace it? (y/n)").arg(path));
        // The path stays in the field; DoSave reads it again after "y".
        state_ = KeyState::ConfirmReplace;
        return;
    }
    DoSave();
}

void EngineWindow::DoSave() {
    auto active = app_->ActiveDocumentOrNull();
    // The path is read from the field, so it is the one confirmed in ConfirmReplace.
    const std::string path = savePath_->text().toStdString();
    if (!active) {
        CloseSavePrompt();
        return;
    }
    try {
        active->SaveAs(path);
        // Only reports are noted as saved.
        if (active->Kind() == DocKind::Report) app_->NoteReportSaved(path);
        saveMsg_->setText(tr("Saved"));
        CloseSavePrompt();
    } catch (const std::exception& e) {
        // Stay in the prompt: the user (or the caller's keystrokes) can try again.
        saveMsg_->setText(QString::fromStdString(e.what()));
        // Also returns from ConfirmReplace to SavePrompt.
        state_ = KeyState::SavePrompt;
    }
}

void EngineWindow::CloseActive() {
    // A prompt for the closing document must not stay open.
    CloseSavePrompt();
    if (auto active = app_->ActiveDocumentOrNull()) active->Close();
}

bool EngineWindow::HandleKey(int key, Qt::KeyboardModifiers mods, const QString& text) {
    if (key == Qt::Key_Alt || key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Meta)
        return false;  // modifier presses alone change nothing
    const bool alt = mods.testFlag(Qt::AltModifier);
    const QString lower = text.toLower();
    // A key matches by key code or by typed letter in either case, e.g. Alt+F reported only as
    // text "F".
    auto is = [&](Qt::Key k, const char* ch) { return key == k || lower == QLatin1String(ch); };

    if (alt && key == Qt::Key_Tab) return false;  // window switching is not ours
    // Alt+F works in every state and closes an open save prompt first.
    if (alt && is(Qt::Key_F, "f")) {
        if (state_ != KeyState::Idle && state_ != KeyState::MenuOpen) CloseSavePrompt();
        state_ = KeyState::MenuOpen;
        return true;
    }
    switch (state_) {
        case KeyState::MenuOpen:
            state_ = KeyState::Idle;
            if (is(Qt::Key_S, "s")) {
                OpenSavePrompt();
                return true;
            }
            if (is(Qt::Key_C, "c")) {
                CloseActive();
                return true;
            }
            // The key after Alt+F is always consumed.
            return true;  // any other key closes the menu
        case KeyState::SavePrompt:
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                SubmitSave();
                return true;
            }
            if (key == Qt::Key_Escape) {
                CloseSavePrompt();
                return true;
            }
            if (key == Qt::Key_Backspace) {
                savePath_->backspace();
                return true;
            }
            if (!text.isEmpty() && text.at(0).isPrint()) {
                savePath_->insert(text);
                return true;
            }
            // Every other key is consumed while the prompt is open, so no key reaches the page
            // views.
            return true;
        case KeyState::ConfirmReplace:
            if (is(Qt::Key_Y, "y")) {
                DoSave();
                return true;
            }
            if (is(Qt::Key_N, "n")) {
                saveMsg_->clear();
                // "n" keeps the typed path for editing.
                state_ = KeyState::SavePrompt;
                return true;
            }
            if (key == Qt::Key_Escape) CloseSavePrompt();
            // Other keys are consumed and the question stays.
            return true;
        case KeyState::Idle:
        default:
            // Idle keys go on to the focused widget.
            return false;
    }
}

bool EngineWindow::eventFilter(QObject* obj, QEvent* ev) {
    if (ev->type() != QEvent::KeyPress) return false;
    auto* w = qobject_cast<QWidget*>(obj);
    // Keys in other windows, such as the file dialogs, pass through untouched.
    if (!w || w->window() != this) return false;
    auto* ke = static_cast<QKeyEvent*>(ev);
    if (HandleKey(ke->key(), ke->modifiers(), ke->text())) {
        ke->accept();
        return true;
    }
    return false;
}

void EngineWindow::ShowPointer(const std::optional<plot::MapHit>& hit, double pixelSize) {
    // Off the maps the coordinates go; the message beside them stays.
    pointer_->setText(hit ? tr("X: %1  Y: %2")
                                .arg(FormatMapCoordinate(hit->x, pixelSize),
                                     FormatMapCoordinate(hit->y, pixelSize))
                          : QString());
}

void EngineWindow::ShowStatus(const QString& text, const QStringList& paths) {
    statusMsg_->SetText(text, paths);
}

MapView* EngineWindow::ActiveMapView() const {
    return qobject_cast<MapView*>(stack_->currentWidget());
}

// Returns the new plot document, or null after a status message when the grid cannot be read or
// placed.
std::shared_ptr<PlotDocument> EngineWindow::OpenGridAsMap(const QString& gridPath,
                                                          plot::MapType type) {
    auto refuse = [&](const std::exception& e) {
        const QString shown = QDir::toNativeSeparators(gridPath);
        ShowStatus(tr("%1 cannot be opened as a map: %2").arg(shown, QString::fromStdString(e.what())),
                   {shown, gridPath});
        return nullptr;
    };
    // The grid is read before a document is made, so a refused grid leaves none behind.
    std::shared_ptr<const Grid> grid;
    // Stamped before reading: if the file changes during the read, the stamp is older than the
    // file and ShowPromptGrid will not reuse this map.
    const auto stamp = FileStamp(gridPath.toStdString());
    try {
        grid = std::make_shared<const Grid>(ReadGridFile(gridPath.toStdString()));
    } catch (const std::exception& e) {
        return refuse(e);
    }
    auto doc = std::static_pointer_cast<PlotDocument>(app_->DocumentsAdd(kDocPlot));
    try {
        // The map's placement on the page depends on the instance's version.
        const auto where = app_->Version() == 6 ? plot::Placement::V6() : plot::Placement::V8();
        auto map = doc->Page().AddMap(type, grid, gridPath.toStdString(), where);
        // Entries of closed maps are pruned on each open.
        std::erase_if(opened_, [](const OpenedMap& o) { return o.map.expired(); });
        opened_.push_back({map, stamp});
    } catch (const std::exception& e) {
        // No empty plot document stays behind after a failed placement.
        doc->Close();
        return refuse(e);
    }
    ShowStatus({});
    doc->Changed();
    return doc;
}

void EngineWindow::AskOpenGrid(plot::MapType type) {
    QFileDialog dlg(this, type == plot::MapType::Contour ? tr("Open Grid as Contour Map")
                                                         : tr("Open Grid as Relief Map"));
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setNameFilters({tr("Grids (*.grd)"), tr("All files (*)")});
    // A cancelled dialog or an empty selection opens nothing.
    if (ShowModal(dlg) != QDialog::Accepted) return;
    const QString path = dlg.selectedFiles().value(0);
    if (!path.isEmpty()) OpenGridAsMap(path, type);
}

namespace {
bool SameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    // equivalent holds only for existing files; otherwise the paths are compared after
    // normalising.
    if (std::filesystem::equivalent(a, b, ec)) return true;
    return std::filesystem::weakly_canonical(a, ec) == std::filesystem::weakly_canonical(b, ec);
}
}  // namespace

std::optional<DigitisePromptNotice> EngineWindow::WaitingPrompt() const {
    // The prompts are the toolkit's, which no longer reads an instance that is not in use.
    if (!app_->InUse()) return std::nullopt;
    return WaitingDigitisePrompt();
}

bool EngineWindow::Digitising() const {
    return digitiseAction_->isChecked();
}

QString EngineWindow::PromptStatus() const {
    return promptStatus_->text();
}

void EngineWindow::OnDigitisePromptChanged() {
    const auto waiting = WaitingPrompt();
    const int id = WaitingDigitisePromptId();
    // With no prompt waiting, the prompt's state is cleared and the document active before it is
    // restored, but only if the one shown for it is still active and the earlier one still open.
    if (!waiting) {
        promptStatus_->SetText({});
        digits_->SetPrompt({});
        promptId_ = 0;
        promptMap_.reset();
        UpdateViews();
        const auto before = activeBeforePrompt_.lock();
        const auto shown = shownForPrompt_.lock();
        activeBeforePrompt_.reset();
        shownForPrompt_.reset();
        if (before && shown && before->IsOpen() && app_->ActiveDocumentOrNull() == shown)
            app_->Activate(before);
        return;
    }
    // A new prompt is a new step: its points must not follow the previous step's, which
    // were saved for that step (the list's undo still has them). An older prompt that
    // waits again after a newer one ended keeps the list as it is.
    if (id > newestPromptId_) {
        newestPromptId_ = id;
        digits_->Clear();
        digits_->SetMessage({});
        clickedMap_.reset();
    }
    if (id != promptId_) {
        promptId_ = id;
        // A different prompt shows its grid again even if the same map is still open.
        promptMap_.reset();
    }
    // Once per prompt (the user may go on to other documents while it waits), and not
    // while hidden: the grid is shown when the window is.
    if (isVisible() && !waiting->gridFile.empty() && promptMap_.expired()) {
        const auto before = app_->ActiveDocumentOrNull();
        const auto map = ShowPromptGrid(QString::fromStdString(waiting->gridFile));
        promptMap_ = map;
        // The map fills the view, with room for its axes' labels: the points are
        // placed more closely than on the whole sheet.
        if (auto* view = ActiveMapView(); view && map) {
            const plot::Box b = map->GetBox();
            // For a 4 x 3 map, pad = 0.06 * 4 + 0.3 = 0.54: a 5.08 x 4.08 box, its top raised
            // because page y runs up.
            const double pad = 0.06 * std::max(b.width, b.height) + 0.3;
            view->FitBox({b.left - pad, b.top + pad, b.width + 2 * pad, b.height + 2 * pad});
        }
        const auto now = app_->ActiveDocumentOrNull();
        if (now != before) {
            // Only the first switch records the earlier document, so a chain of prompts returns to
            // the original one.
            if (shownForPrompt_.expired()) activeBeforePrompt_ = before;
            shownForPrompt_ = now;
        }
    }
    const QFileInfo file(QString::fromStdString(waiting->digitFile));
    const QString asking = QString::fromStdString(waiting->asking).trimmed();
    promptStatus_->SetText(tr("Digitise map: %1 Save the points as %2 in %3, then press 'OK' in the "
                     "prompt.")
                      .arg(asking, file.fileName(), QDir::toNativeSeparators(file.path())));
    digits_->SetPrompt(tr("%1\nSave as %2, then press 'OK' in the prompt.")
                           .arg(asking, file.fileName()));
    // Checking the action turns digitising on in every map view through its toggled handler.
    digitiseAction_->setChecked(true);
    UpdateViews();
}

std::shared_ptr<plot::Map> EngineWindow::ShowPromptGrid(const QString& gridPath) {
    const std::string grid = gridPath.toStdString();
    const auto stamp = FileStamp(grid);
    // A map this window read from the file as it now stands, alone on its page.
    auto alone = [&](const std::shared_ptr<Document>& d) -> std::shared_ptr<plot::Map> {
        if (d->Kind() != DocKind::Plot) return nullptr;
        const auto maps = static_cast<PlotDocument*>(d.get())->Page().Maps();
        if (maps.size() != 1 || !SameFile(maps.front()->GridPath(), grid)) return nullptr;
        for (const auto& o : opened_)
            if (o.map.lock() == maps.front() && o.stamp == stamp) return maps.front();
        return nullptr;
    };
    // The active document first, then the others, newest first.
    if (auto active = app_->ActiveDocumentOrNull())
        if (auto m = alone(active)) return m;
    const auto& docs = app_->AllDocuments();
    // Newest first: AllDocuments is walked from its end.
    for (auto it = docs.rbegin(); it != docs.rend(); ++it) {
        if (auto m = alone(*it)) {
            app_->Activate(*it);
            return m;
        }
    }
    // A new relief map when none can be reused; null if the grid cannot be opened.
    const auto doc = OpenGridAsMap(gridPath, plot::MapType::Relief);
    if (!doc) return nullptr;
    return doc->Page().Maps().front();
}

void EngineWindow::OnClickRefused() {
    const auto waiting = WaitingPrompt();
    if (!waiting) return;
    const QString grid = QFileInfo(QString::fromStdString(waiting->gridFile)).fileName();
    // Back to the prompt's page, opened again if the user closed it.
    const auto before = app_->ActiveDocumentOrNull();
    // Every plot document holding the prompt's map is activated in turn.
    if (auto map = promptMap_.lock()) {
        for (const auto& d : app_->AllDocuments())
            if (d->Kind() == DocKind::Plot)
                for (const auto& m : static_cast<PlotDocument*>(d.get())->Page().Maps())
                    if (m == map) app_->Activate(d);
    } else if (isVisible()) {
        promptMap_ = ShowPromptGrid(QString::fromStdString(waiting->gridFile));
    }
    // Recorded as in OnDigitisePromptChanged, so the document active before is restored when the
    // prompt ends.
    if (app_->ActiveDocumentOrNull() != before && shownForPrompt_.expired()) {
        activeBeforePrompt_ = before;
        shownForPrompt_ = app_->ActiveDocumentOrNull();
    }
    UpdateViews();
    ShowStatus(tr("That page does not show %1, the map the waiting prompt asks for: its page "
                  "is shown again. Click on it.")
                   .arg(grid));
}

void EngineWindow::UpdateViews() {
    // Null clears the target in every view.
    const auto target = promptMap_.lock();
    // The marks belong to the prompt's map while one waits, else to the map clicked last.
    std::shared_ptr<const plot::Map> marksMap = target;
    if (!marksMap) marksMap = clickedMap_.lock();
    const DigitGroups groups = digits_->Groups();
    for (const auto& [doc, view] : views_)
        if (auto* m = qobject_cast<MapView*>(view)) {
            m->SetTarget(target);
            m->SetMarks(marksMap, groups);
        }
}

// The prompt's file first, then the last saved path, then "digit.dat" beside the grid of the
// active page's first map, else empty.
QString EngineWindow::DefaultDigitPath() const {
    if (const auto waiting = WaitingPrompt()) return QString::fromStdString(waiting->digitFile);
    if (!lastDigitSave_.isEmpty()) return lastDigitSave_;
    if (auto* view = ActiveMapView()) {
        const auto maps = view->Document().Page().Maps();
        if (!maps.empty())
            return QString::fromStdString(
                (std::filesystem::path(maps.front()->GridPath()).parent_path() / "digit.dat")
                    .string());
    }
    return {};
}

bool EngineWindow::SaveDigitisedPoints() {
    const DigitFileText text = MakeDigitFileText(digits_->Lines());
    // The list is checked before the dialog, so a bad list never asks for a file name.
    if (!text.error.isEmpty()) {
        digits_->SetMessage(text.error);
        return false;
    }
    const QString start = DefaultDigitPath();
    QFileDialog dlg(this, tr("Save digitised points"));
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    dlg.setNameFilters({tr("Digitised points (*.dat)"), tr("All files (*)")});
    if (!start.isEmpty()) {
        const QFileInfo info(start);
        dlg.setDirectory(info.absolutePath());
        dlg.selectFile(info.fileName());
    }
    if (ShowModal(dlg) != QDialog::Accepted) return false;
    const QString path = dlg.selectedFiles().value(0);
    if (path.isEmpty()) return false;
    try {
        WriteWholeFile(path.toStdString(), text.content, "digitised point file");
    } catch (const UserError& e) {
        digits_->SetMessage(QString::fromStdString(e.what()), {QDir::toNativeSeparators(path), path});
        return false;
    }
    // Later saves start from this path when no prompt waits.
    lastDigitSave_ = path;
    const QString shown = QDir::toNativeSeparators(path);
    digits_->SetMessage(tr("Saved %1").arg(shown), {shown});
    return true;
}

void InstallEngineWindows() {
    // Each application instance gets its own window from this factory.
    SetWindowFactory([](Application& app) -> QWidget* { return new EngineWindow(app); });
}

}  // namespace orv::engine
