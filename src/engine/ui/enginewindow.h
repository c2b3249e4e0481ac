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
#include <QMainWindow>
#include <QPointer>
#include <map>
#include <memory>

#include "engine/automation/application.h"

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
};

// Makes every engine instance created from now on open with an EngineWindow (the
// program calls this at start-up; so do tests that look at the engine's window).
void InstallEngineWindows();

}  // namespace orv::engine
