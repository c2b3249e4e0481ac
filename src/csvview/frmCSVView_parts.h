#pragma once
// Small helpers the CSV viewer's files share (the window and its tabs).
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <utility>

#include "shared/numtext.h"
#include "shell/controls.h"

namespace orv::csvui {

inline double ValOf(const QLineEdit* t) {
    return Val(Str(t->text()));
}

// Makers that store each control in its member and return it for the layout. An edit
// is at most `editWidth` pixels wide unless a width is given (0: no limit).
struct ControlMakers {
    QWidget* parent = nullptr;
    int editWidth = 56;

    QPushButton* button(QPushButton*& b, const char* name, const QString& text) const {
        return b = MakeButton(parent, name, text);
    }
    QCheckBox* check(QCheckBox*& c, const char* name, const QString& text, bool on) const {
        return c = MakeCheck(parent, name, text, on);
    }
    QRadioButton* option(QRadioButton*& o, const char* name, const QString& text) const {
        return o = MakeOption(parent, name, text, false);
    }
    QLineEdit* edit(QLineEdit*& e, const char* name, const QString& text, int width = -1) const {
        e = MakeText(parent, name, text);
        if (width < 0) width = editWidth;
        if (width > 0) e->setMaximumWidth(width);
        return e;
    }
    QGroupBox* group(QGroupBox*& g, const char* name, const QString& title) const {
        return g = MakeFrame(parent, name, title);
    }
    QLabel* label(QLabel*& l, const char* name, const QString& text = {}) const {
        l = MakeLabel(parent, name, text);
        l->setMinimumWidth(48);
        return l;
    }
};

// Runs the handler `h` of `w` on each click of `b`.
template <class W>
void ConnectClick(W* w, QPushButton* b, void (W::*h)()) {
    QObject::connect(b, &QPushButton::clicked, w, [w, h] { (w->*h)(); });
}

}  // namespace orv::csvui
