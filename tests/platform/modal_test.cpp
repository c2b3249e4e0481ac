#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTimer>

#include "platform/core/busy.h"
#include "platform/core/errors.h"
#include "platform/core/msgbox.h"
#include "platform/modal.h"

namespace {
// The pointer shape now showing: the top of the override stack, or the normal one.
Qt::CursorShape Pointer() {
    const QCursor* c = QApplication::overrideCursor();
    return c ? c->shape() : Qt::ArrowCursor;
}
bool Overridden() {
    return QApplication::overrideCursor() != nullptr;
}

QMessageBox* OpenMessageBox() {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) return box;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) return box;
    return nullptr;
}
}  // namespace

TEST(BusyPointer, NestedGuardsRestoreTheNormalPointerOnlyAtTheEnd) {
    ASSERT_FALSE(Overridden());
    {
        orv::BusyCursor outer;
        EXPECT_EQ(Pointer(), Qt::WaitCursor);
        {
            orv::BusyCursor inner;
            EXPECT_EQ(Pointer(), Qt::WaitCursor);
            inner.Restore();  // early restore, then the destructor: popped once
        }
        EXPECT_EQ(Pointer(), Qt::WaitCursor);
        EXPECT_EQ(orv::BusyCursorDepth(), 1);
    }
    EXPECT_FALSE(Overridden());
    EXPECT_EQ(orv::BusyCursorDepth(), 0);

    // An error thrown inside a handler body restores the pointer as well.
    orv::MsgBoxHandler previous = orv::SetMsgBoxHandler(
        [](const std::string&, orv::MsgButtons, const std::string&) { return orv::MsgResult::OK; });
    EXPECT_FALSE(orv::RunHandler("step", [] {
        orv::BusyCursor busy;
        throw std::runtime_error("failed");
    }));
    orv::SetMsgBoxHandler(std::move(previous));
    EXPECT_FALSE(Overridden());
}

TEST(BusyPointer, MessageBoxShowsTheNormalPointerWhileUp) {
    orv::BusyCursor busy;
    Qt::CursorShape whileUp = Qt::WaitCursor;
    QString shownText, shownTitle;
    bool found = false;
    QTimer::singleShot(0, [&] {
        QMessageBox* box = OpenMessageBox();
        found = box != nullptr;
        whileUp = Pointer();
        if (!box) return;
        shownText = box->text();
        shownTitle = box->windowTitle();
        box->button(QMessageBox::Cancel)->click();
    });
    // The Qt dialog installed by the platform, not a stand-in.
    const orv::MsgResult r = orv::MsgBox("Digitise map", orv::MsgButtons::OKCancel, /*title=*/"");
    ASSERT_TRUE(found);
    EXPECT_EQ(whileUp, Qt::ArrowCursor);
    EXPECT_EQ(shownText, "Digitise map");
    EXPECT_EQ(shownTitle, orv::kProgramTitle);
    EXPECT_EQ(r, orv::MsgResult::Cancel);
    EXPECT_EQ(Pointer(), Qt::WaitCursor);  // the step's hourglass is back
}

TEST(ModalServices, HandlersReplaceTheDialogAndTheBrowser) {
    QDialog dlg;
    int seen = 0;
    orv::ModalHandler old = orv::SetModalHandler([&](QDialog& d) {
        ++seen;
        EXPECT_EQ(&d, &dlg);
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(orv::ShowModal(dlg), QDialog::Accepted);
    EXPECT_EQ(seen, 1);
    orv::SetModalHandler(std::move(old));

    QStringList opened;
    orv::BrowserHandler oldBrowser = orv::SetBrowserHandler([&](const QString& p) { opened << p; });
    orv::OpenInBrowser("/data/tooth.wrl");
    EXPECT_EQ(opened, QStringList{"/data/tooth.wrl"});
    orv::SetBrowserHandler(std::move(oldBrowser));
}
