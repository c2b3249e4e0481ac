#include "platform/modal.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>

#include "platform/core/busy.h"
#include "platform/core/cpu.h"
#include "platform/core/events.h"
#include "platform/core/msgbox.h"
#include "platform/keys.h"
#include "platform/wheelguard.h"
#include "platform/windowfit.h"

namespace orv {
namespace {
ModalHandler& Modal() {
    static ModalHandler h;
    return h;
}

constexpr const char* kIndependent = "orvPromptIndependent";

bool CanOwnPrompt(const QWidget* w) {
    return w && !w->property(kIndependent).toBool() && !qobject_cast<const QMessageBox*>(w);
}

MsgResult QtMsgBox(const std::string& text, MsgButtons buttons, const std::string& title) {
    QWidget* owner = RecentWindow(CanOwnPrompt);
    if (!owner && CanOwnPrompt(QApplication::activeWindow())) owner = QApplication::activeWindow();
    QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(title),
                    QString::fromStdString(text), QMessageBox::NoButton, owner);
    // Modal to its owner only; with no window yet, to the whole program.
    if (owner) box.setWindowModality(Qt::WindowModal);
    switch (buttons) {
        case MsgButtons::OK:
            box.setStandardButtons(QMessageBox::Ok);
            break;
        case MsgButtons::OKCancel:
            box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
            break;
        case MsgButtons::YesNo:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            break;
        case MsgButtons::YesNoCancel:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            break;
    }
    // A prompt shows the normal pointer, whatever the step behind it had set.
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    const int r = box.exec();
    ClearUpperVectorState();  // the box's event loop may have left them in use
    QApplication::restoreOverrideCursor();
    // A box closed by anything but its buttons (its window unloaded, the program
    // ending) is a Cancel, never a silent OK.
    switch (r) {
        case QMessageBox::Ok:
            return MsgResult::OK;
        case QMessageBox::Yes:
            return MsgResult::Yes;
        case QMessageBox::No:
            return MsgResult::No;
        default:
            return MsgResult::Cancel;
    }
}
}  // namespace

void SetPromptIndependent(QWidget* window, bool on) {
    if (window) window->setProperty(kIndependent, on);
}

int ShowModal(QDialog& dlg) {
    NestedEventScope nested;
    if (Modal()) return Modal()(dlg);
    const int r = dlg.exec();
    ClearUpperVectorState();  // the dialog's event loop may have left them in use
    return r;
}

void CancelOpenPrompts(QWidget* within) {
    QList<QDialog*> open;
    if (within) {
        open = within->findChildren<QDialog*>();
    } else {
        for (QWidget* w : QApplication::allWidgets())
            if (auto* d = qobject_cast<QDialog*>(w)) open << d;
    }
    for (QDialog* d : open) {
        if (!d->isVisible()) continue;
        if (qobject_cast<QMessageBox*>(d))
            d->done(QMessageBox::Cancel);
        else
            d->reject();
    }
}

ModalHandler SetModalHandler(ModalHandler handler) {
    ModalHandler old = std::move(Modal());
    Modal() = std::move(handler);
    return old;
}

void InstallQtPlatform() {
    // Starting the windowing run time leaves the wide vector registers dirty on this thread.
    ClearUpperVectorState();
    SetMsgBoxHandler(QtMsgBox);
    SetEventPump([] {
        QApplication::processEvents();
        ClearUpperVectorState();
    });
    SetBusyCursorHooks([] { QApplication::setOverrideCursor(Qt::WaitCursor); },
                       [] { QApplication::restoreOverrideCursor(); });
    InstallKeyTracking();
    InstallWindowFitting();
    InstallWheelGuard();
}

}  // namespace orv
