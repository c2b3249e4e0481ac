#pragma once
// Small helpers that make a window's controls under their own names (objectName),
// with their captions and defaults, so that window constructors read like the
// windows' control tables.
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QTabWidget>
#include <initializer_list>
#include <string>

#include "platform/core/errors.h"

namespace orv {

// A label that reports a click (the category labels of the main window).
class ClickLabel : public QLabel {
    Q_OBJECT
  public:
    explicit ClickLabel(const QString& text = {}, QWidget* parent = nullptr)
        : QLabel(text, parent) {}
  signals:
    void clicked();

  protected:
    void mousePressEvent(QMouseEvent* ev) override;
};

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text = {});
// A bold description line at the top of a window, wrapped.
QLabel* MakeBanner(QWidget* parent, const char* name, const QString& text);
QLineEdit* MakeText(QWidget* parent, const char* name, const QString& text = {});
QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption);
QCheckBox* MakeCheck(QWidget* parent, const char* name, const QString& caption, bool checked);
// An option button; put every option into a group with MakeOptionGroup.
QRadioButton* MakeOption(QWidget* parent, const char* name, const QString& caption, bool chosen);
// A drop-down list (choice from the list only) with `items`, nothing chosen.
QComboBox* MakeCombo(QWidget* parent, const char* name, const QStringList& items = {});
QGroupBox* MakeFrame(QWidget* parent, const char* name, const QString& caption);
// One exclusive group of option buttons (owned by `parent`), whatever their parents.
QButtonGroup* MakeOptionGroup(QObject* parent, std::initializer_list<QRadioButton*> options);
// The usual tool-window frame: a banner line over two columns of equal width.
void LayOutBannerOverColumns(QWidget* window, QWidget* banner, QLayout* left, QLayout* right);

// A tab strip, and one page of it (a plain widget added under `caption`).
QTabWidget* MakeTabs(QWidget* parent, const char* name);
QWidget* MakeTab(QTabWidget* tabs, const char* name, const QString& caption);

// Connects a control's signal to a window handler run under the one error policy:
//   OnEvent(cmdExit, &QPushButton::clicked, this, "Exit", [this] { cmdExit_Click(); });
template <class Sender, class Signal, class F>
void OnEvent(Sender* sender, Signal signal, QObject* context, const char* step, F handler) {
    QObject::connect(sender, signal, context,
                     [step, handler] { RunHandler(step, [&] { handler(); }); });
}

// A list's click: runs when the program sets the entry and whenever the user chooses
// one, also the entry already shown (choosing the same crest again after "Next crest"
// must give its code back). A user's choice of another entry runs it twice, so the
// handler must give the same result however often it runs.
template <class F>
void OnListClick(QComboBox* list, QObject* context, const char* step, F handler) {
    OnEvent(list, &QComboBox::currentIndexChanged, context, step, handler);
    OnEvent(list, &QComboBox::activated, context, step, handler);
}

// A tool window's Exit button: closes the window. The main window's registry unloads
// a loaded tool window when it closes (everything it holds goes with it); a window
// made outside the registry is only closed.
void UnloadThisWindow(QWidget* window);

// The text of a label or box as a std::string.
std::string Str(const QString& s);
QString QStr(const std::string& s);

}  // namespace orv
