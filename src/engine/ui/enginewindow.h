#pragma once
// The engine's own top-level window, titled "Surfer - " and the active document's name.
// It shows the active document (a report's text, a worksheet's cells, a plot document)
// and understands the few key sequences with which the toolkit saves and closes a
// report:
//   Alt+F, S     opens the save prompt (a line for the path)
//   the path     typed into the prompt
//   Enter        saves; when the file exists, asks "Replace?" first
//   y            confirms the replacement (ignored when nothing asks)
//   Alt+F, C     closes the active document's window
// Keys are taken from any widget of this window, so it does not matter which of its
// children has the focus when they arrive.
//
// Beside the documents stands the digitise tool's list: in digitise mode each click on a
// map of the page adds the point's map coordinates, and the page draws the listed points
// (numbered, a line through each group); "Save" writes the list as a digitised point
// file, "Clear" empties it.
//
// Each new digitising prompt of the toolkit starts a new list (the previous one was
// saved for its own step; the list's undo brings it back). While the prompt waits, the
// window shows its grid's map alone on a page (one it opened for that grid and that is
// still what the file holds, or a new one), takes every click as a point of that map
// (outside its frame its axes continue; a page without it refuses the click and the
// prompt's page comes back), says in its status bar and above the list what is asked,
// and offers the file it asks for when saving (a hidden window opens nothing until it
// is shown). When the prompt has ended, the document that was active before it is
// active again unless the user moved on. The prompts are never modal to this window,
// so the user can work here while one waits.
//
// An instance the toolkit does not use (it has turned to the other version, or the user
// started this one from the toolkit's menu while another of its version ran) keeps its
// window and documents, but its title and status line say that it is not in use, and it
// takes no part in the toolkit's digitising prompts.
//
// The status bar holds three parts side by side: messages (refusals, what the tool
// does), the waiting prompt's hint, and the pointer's map coordinates; long texts are
// cut short with their whole text as the tip.
#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <filesystem>
#include <map>
#include <memory>
#include <vector>

#include "engine/automation/application.h"
#include "engine/automation/digitise_notice.h"

class QAction;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QMenu;
class QKeyEvent;

namespace orv::engine {

class StatusLabel;

class EngineWindow : public QMainWindow {
    Q_OBJECT
  public:
    explicit EngineWindow(Application& app, QWidget* parent = nullptr);
    ~EngineWindow() override;

    enum class KeyState { Idle, MenuOpen, SavePrompt, ConfirmReplace };
    KeyState State() const { return state_; }

    // The text the active document's view shows (a report's text; empty otherwise).
    QString ShownReportText() const;
    // The save prompt's path line and the line that asks or reports.
    QLineEdit* SavePathEdit() const { return savePath_; }
    QString SaveMessage() const;
    bool SavePromptShown() const;

    // Feeds one key as if typed into this window; returns true when it was used.
    bool HandleKey(int key, Qt::KeyboardModifiers mods, const QString& text);

    // ---- the page view ----
    // The active document's page view (null when the active document is no plot).
    class MapView* ActiveMapView() const;
    // File, "Open Grid as Relief Map..." / "...Contour Map...": a new plot document
    // holding a map of the grid, made active. A grid that cannot be shown as a map is
    // reported in the status line (null returned).
    std::shared_ptr<PlotDocument> OpenGridAsMap(const QString& gridPath, plot::MapType type);

    // ---- the digitise tool ----
    class DigitList* Digits() const {
        return digits_;
    }
    QAction* DigitiseAction() const { return digitiseAction_; }
    bool Digitising() const;
    // What the status line says about a waiting digitising prompt (empty when none waits).
    QString PromptStatus() const;
    // The status bar's parts: the message (a refusal, what the tool does), the prompt's
    // hint, the pointer's coordinates.
    StatusLabel* StatusMessageLabel() const { return statusMsg_; }
    QLabel* PointerLabel() const { return pointer_; }
    // The map the waiting prompt's clicks belong to (null when none waits, it names no
    // grid, or the window is hidden).
    std::shared_ptr<const plot::Map> PromptMap() const { return promptMap_.lock(); }
    // The file "Save" offers: the waiting prompt's file; else the last one saved; else
    // digit.dat in the folder of the active page's first map.
    QString DefaultDigitPath() const;
    // "Save": asks for the file (through the platform's modal dialog service, starting
    // at DefaultDigitPath) and writes the list. Returns true when the file was written;
    // a refused list or an unwritable file is reported under the list.
    bool SaveDigitisedPoints();

  protected:
    bool eventFilter(QObject* obj, QEvent* ev) override;
    void closeEvent(QCloseEvent* ev) override;

  private:
    void SyncDocuments();
    void SyncTitle();
    // Why this instance may be out of use: the toolkit speaks the other version, or
    // (when not) it uses another instance of this one, started before it.
    int OtherVersion() const;
    bool OtherVersionInUse() const;
    void OpenSavePrompt();
    void CloseSavePrompt();
    void SubmitSave();
    void DoSave();
    void CloseActive();
    QWidget* MakeView(const std::shared_ptr<Document>& doc);
    void OnDigitisePromptChanged();
    // The toolkit's waiting prompt, when this instance is the one in use.
    std::optional<DigitisePromptNotice> WaitingPrompt() const;
    void AskOpenGrid(plot::MapType type);
    void ShowPointer(const std::optional<plot::MapHit>& hit, double pixelSize);
    // `paths`: the file paths in `text`, which a short status bar shows by name alone.
    void ShowStatus(const QString& text, const QStringList& paths = {});
    // Makes active a page showing the grid's map alone, as the file now holds it,
    // opening one when none does; returns that map (null when the grid was refused).
    std::shared_ptr<plot::Map> ShowPromptGrid(const QString& gridPath);
    void OnClickRefused();
    // Every page view learns the prompt's map and the list's points.
    void UpdateViews();

    Application* app_;
    QStackedWidget* stack_ = nullptr;
    QWidget* saveBar_ = nullptr;
    QLineEdit* savePath_ = nullptr;
    QLabel* saveMsg_ = nullptr;
    QMenu* windowMenu_ = nullptr;
    QWidget* emptyView_ = nullptr;
    std::map<const Document*, QWidget*> views_;
    KeyState state_ = KeyState::Idle;
    bool quitting_ = false;
    class DigitList* digits_ = nullptr;
    QAction* digitiseAction_ = nullptr;
    StatusLabel* promptStatus_ = nullptr;
    StatusLabel* statusMsg_ = nullptr;
    QLabel* pointer_ = nullptr;
    QString lastDigitSave_;
    int promptId_ = 0;          // the waiting prompt whose grid was looked for (0: none)
    int newestPromptId_ = 0;    // the newest prompt seen: a newer one starts a new list
    std::weak_ptr<plot::Map> promptMap_;
    // The map the list's points were last clicked on: their marks are drawn on it.
    std::weak_ptr<const plot::Map> clickedMap_;
    // Maps this window read from their grid files, with the files' times then: such a
    // map alone on its page is shown again for a prompt while the file is unchanged.
    struct OpenedMap {
        std::weak_ptr<plot::Map> map;
        std::filesystem::file_time_type stamp;
    };
    std::vector<OpenedMap> opened_;
    // The active document before a prompt's grid was shown, and the one shown for it:
    // when no prompt waits any more and the user stayed there, the earlier one is made
    // active again, so that the callers' next members find the document they left.
    std::weak_ptr<Document> activeBeforePrompt_;
    std::weak_ptr<Document> shownForPrompt_;
};

// Makes every engine instance created from now on open with an EngineWindow (the
// program calls this at start-up; so do tests that look at the engine's window).
void InstallEngineWindows();

}  // namespace orv::engine
