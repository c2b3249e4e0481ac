#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTimer>

#include "platform/core/busy.h"
#include "platform/core/errors.h"
#include "platform/core/msgbox.h"
#include "platform/keys.h"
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

TEST(MessageBox, ShowsTheNormalPointerWhileUp) {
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

TEST(ModalServices, HandlerReplacesTheDialog) {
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
}

TEST(MessageBox, IsModalToTheToolWindowOnly) {
    // The prompt's owner is the window last worked in, passing over the engine's map
    // window (which must stay usable for digitising while the prompt waits).
    struct Seen {
        bool found = false;
        QWidget* owner = nullptr;
        Qt::WindowModality modality = Qt::NonModal;
    };
    auto ask = [] {
        Seen seen;
        QTimer::singleShot(0, [&] {
            QMessageBox* box = OpenMessageBox();
            seen.found = box != nullptr;
            if (!box) return;
            seen.owner = box->parentWidget() ? box->parentWidget()->window() : nullptr;
            seen.modality = box->windowModality();
            box->button(QMessageBox::Ok)->click();
        });
        orv::MsgBox("Digitise map", orv::MsgButtons::OKCancel);
        return seen;
    };

    QWidget tool, map;
    tool.setWindowTitle("Fit plane");
    map.setWindowTitle("Surfer - Plot1");
    orv::SetPromptIndependent(&map);
    tool.show();
    map.show();
    ASSERT_TRUE(orv::AppActivate("Fit plane"));
    ASSERT_TRUE(orv::AppActivate("Surfer - "));  // the user went to the map last
    Seen s = ask();
    ASSERT_TRUE(s.found);
    EXPECT_EQ(s.owner, &tool);
    EXPECT_EQ(s.modality, Qt::WindowModal);

    // With no window to own it, the prompt holds the whole program.
    tool.hide();
    map.hide();
    s = ask();
    ASSERT_TRUE(s.found);
    EXPECT_EQ(s.owner, nullptr);
    EXPECT_EQ(s.modality, Qt::ApplicationModal);
}
