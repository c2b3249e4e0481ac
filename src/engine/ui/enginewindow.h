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
// map of the page adds the point's map coordinates; "Save" writes the list as a
// digitised point file. While one of the toolkit's digitising prompts waits, the window
// shows the grid it is about, says in its status line what it asks, and offers the
// file it asks for when saving (a hidden window opens nothing). When the prompt has
// ended, the document that was active before it is active again unless the user moved
// on. The prompts are never modal to this window, so the user can work here while one
// waits.
#include <QMainWindow>
#include <QPointer>
#include <map>
#include <memory>

#include "engine/automation/application.h"

class QAction;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QMenu;
class QKeyEvent;

namespace orv::engine {

class EngineWindow : public QMainWindow {
    Q_OBJECT
  public:
    explicit EngineWindow(Application& app, QWidget* parent = nullptr);
    ~EngineWindow() override;

    Application& App() const { return *app_; }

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
    // Makes a plot document showing a map of the grid active, opening the grid as a
    // relief map when no document shows it.
    void ShowGrid(const QString& gridPath);

    // ---- the digitise tool ----
    class DigitList* Digits() const {
        return digits_;
    }
    QAction* DigitiseAction() const { return digitiseAction_; }
    bool Digitising() const;
    // What the status line says about a waiting digitising prompt (empty when none waits).
    QString PromptStatus() const;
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
    void OpenSavePrompt();
    void CloseSavePrompt();
    void SubmitSave();
    void DoSave();
    void CloseActive();
    QWidget* MakeView(const std::shared_ptr<Document>& doc);
    void OnDigitisePromptChanged();
    void AskOpenGrid(plot::MapType type);
    void ShowPointer(const std::optional<plot::MapHit>& hit, double pixelSize);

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
    QLabel* promptStatus_ = nullptr;
    QString lastDigitSave_;
    bool pointerShown_ = false;    // the status line shows the pointer's coordinates
    std::string shownPromptGrid_;  // the waiting prompt's grid, once shown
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
