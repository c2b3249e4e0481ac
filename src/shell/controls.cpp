/*
 * Builds Qt controls under their objectName with captions and defaults, each owned through Qt's
 * parent tree, along with layout, tab and string-conversion helpers. ClickLabel turns a
 * left-button press into clicked(). Option buttons are not auto-exclusive, so every option made by
 * MakeOption needs a QButtonGroup from MakeOptionGroup to behave as one choice.
 */
#include "shell/controls.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace orv {

void ClickLabel::mousePressEvent(QMouseEvent* ev) {
    QLabel::mousePressEvent(ev);
    // The base handler runs first, and presses of buttons other than the left one emit nothing.
    if (ev->button() == Qt::LeftButton) emit clicked();
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text) {
    auto* w = new QLabel(text, parent);
    w->setObjectName(name);
    return w;
}

QLabel* MakeBanner(QWidget* parent, const char* name, const QString& text) {
    QLabel* w = MakeLabel(parent, name, text);
    QFont f = w->font();
    f.setBold(true);
    w->setFont(f);
    w->setWordWrap(true);
    return w;
}

QLineEdit* MakeText(QWidget* parent, const char* name, const QString& text) {
    auto* w = new QLineEdit(text, parent);
    w->setObjectName(name);
    return w;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption) {
    auto* w = new QPushButton(caption, parent);
    w->setObjectName(name);
    // With autoDefault off, pressing Enter in a dialog does not press this button merely because
    // it has focus.
    w->setAutoDefault(false);
    return w;
}

QCheckBox* MakeCheck(QWidget* parent, const char* name, const QString& caption, bool checked) {
    auto* w = new QCheckBox(caption, parent);
    w->setObjectName(name);
    w->setChecked(checked);
    return w;
}

QRadioButton* MakeOption(QWidget* parent, const char* name, const QString& caption, bool chosen) {
    auto* w = new QRadioButton(caption, parent);
    w->setObjectName(name);
    // Exclusivity comes from the option's group (MakeOptionGroup), not from sharing a
    // parent, so that two groups may stand side by side.
    w->setAutoExclusive(false);
    w->setChecked(chosen);
    return w;
}

QComboBox* MakeCombo(QWidget* parent, const char* name, const QStringList& items) {
    auto* w = new QComboBox(parent);
    w->setObjectName(name);
    w->setEditable(false);
    w->addItems(items);
    // Index -1 leaves nothing chosen, so the first choice the user makes changes the index.
    w->setCurrentIndex(-1);
    return w;
}

QGroupBox* MakeFrame(QWidget* parent, const char* name, const QString& caption) {
    auto* w = new QGroupBox(caption, parent);
    w->setObjectName(name);
    return w;
}

QButtonGroup* MakeOptionGroup(QObject* parent, std::initializer_list<QRadioButton*> options) {
    auto* g = new QButtonGroup(parent);
    // Checking one button unchecks the others in the group, whichever widgets the buttons sit in.
    g->setExclusive(true);
    for (QRadioButton* o : options)
        g->addButton(o);
    return g;
}

void LayOutBannerOverColumns(QWidget* window, QWidget* banner, QLayout* left, QLayout* right) {
    auto* body = new QHBoxLayout;
    // A stretch of 1 on each side gives the two columns equal width.
    body->addLayout(left, 1);
    body->addLayout(right, 1);
    // Passing window installs root as its layout. The banner keeps its own height while the body,
    // with stretch 1, takes the rest.
    auto* root = new QVBoxLayout(window);
    root->addWidget(banner);
    root->addLayout(body, 1);
}

QTabWidget* MakeTabs(QWidget* parent, const char* name) {
    auto* w = new QTabWidget(parent);
    w->setObjectName(name);
    return w;
}

QWidget* MakeTab(QTabWidget* tabs, const char* name, const QString& caption) {
    auto* w = new QWidget(tabs);
    w->setObjectName(name);
    // addTab places the page in the tab widget's page stack under the given caption.
    tabs->addTab(w, caption);
    return w;
}

std::string Str(const QString& s) {
    // toStdString yields UTF-8, and QStr reads std::string as UTF-8, so the two convert back and
    // forth.
    return s.toStdString();
}
QString QStr(const std::string& s) {
    return QString::fromStdString(s);
}

void UnloadThisWindow(QWidget* window) { window->close(); }

}  // namespace orv
