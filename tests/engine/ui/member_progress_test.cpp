// A long member called without the caller's own progress: the engine window's status
// bar shows it, and Esc in the engine window or in the calling tool window stops it
// quietly with nothing written.
#include <QApplication>
#include <QKeyEvent>
#include <QProgressBar>
#include <QTimer>
#include <QWidget>
#include <filesystem>
#include <optional>
#include <string>

#include "engine/grid/gridfile.h"
#include "engine/ui/enginewindow.h"
#include "enginewindows_fixture.h"
#include "platform/core/errors.h"
#include "platform/core/events.h"
#include "platform/core/msgbox.h"
#include "platform/progressbar.h"

namespace orv::test {
namespace {

void PostEsc(QWidget* to) {
    QCoreApplication::postEvent(to,
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    QCoreApplication::postEvent(to,
                                new QKeyEvent(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier));
}

TEST_F(EngineWindows, EscInTheEngineOrTheCallingWindowStopsALongMemberQuietly) {
    // Thousands of passes of a wide filter over a large grid: a minute unless stopped.
    const std::string in = dir.file("big.grd"), out = dir.file("out.grd");
    {
        engine::Grid g(500, 500, 0, 499, 0, 499, 0.0);
        for (int r = 0; r < g.nRows; ++r)
            for (int c = 0; c < g.nCols; ++c)
                g.at(c, r) = (c * 31 + r * 17) % 23;
        engine::WriteGridFile(in, g, engine::GridFormat::DSRB);
    }
    auto app = V8();
    app->SetVisible(true);
    QWidget* window = engine::InstanceWindow(app.get());
    ASSERT_NE(window, nullptr);
    auto* bar = window->findChild<QProgressBar*>("memberProgress");
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isHidden());
    QWidget toolWindow;
    toolWindow.show();

    int messages = 0;
    MsgBoxHandler previous =
        SetMsgBoxHandler([&](const std::string&, MsgButtons, const std::string&) {
            ++messages;
            return MsgResult::OK;
        });
    // Called alone, and inside a window's own long operation (a batch over files).
    for (const bool inBatch : {false, true})
        for (QWidget* escTo : {window, &toolWindow}) {
            SCOPED_TRACE(std::string(escTo == window ? "Esc in the engine window"
                                                     : "Esc in the tool window") +
                         (inBatch ? ", inside a batch" : ""));
            int barShown = 0, barMoved = 0;
            QTimer watch;
            QObject::connect(&watch, &QTimer::timeout, [&] {
                barShown += bar->isVisible();
                barMoved += bar->value() > 0;
            });
            watch.start(10);
            QTimer::singleShot(300, [&] { PostEsc(escTo); });
            const bool ok = RunHandler("Filter", [&] {
                std::optional<ProgressBarFeedback> batch;
                if (inBatch) batch.emplace(nullptr);
                app->GridFilter({.InGrid = in,
                                 .Filter = 1,
                                 .NumPasses = 5000,
                                 .NumRow = 9,
                                 .NumCol = 9,
                                 .OutGrid = out});
            });
            watch.stop();
            EXPECT_FALSE(ok);
            EXPECT_EQ(messages, 0);
            EXPECT_FALSE(std::filesystem::exists(out));
            EXPECT_GT(barShown, 0);
            EXPECT_GT(barMoved, 0);
            EXPECT_TRUE(bar->isHidden());
        }
    SetMsgBoxHandler(std::move(previous));
}

// An Esc pressed for a window's batch before the member started is the batch's: the
// member finishes what it started and the batch stops at its next check.
TEST_F(EngineWindows, AnEscPendingForTheBatchLetsTheMemberFinish) {
    const std::string data = WritePlaneData("plane.dat"), out = dir.file("out.grd");
    auto app = V8();
    app->SetVisible(true);
    ProgressBarFeedback batch(nullptr);
    SetAbortRequested(true);
    EXPECT_NO_THROW(app->GridData(
        {.DataFile = data, .NumCols = 41, .NumRows = 33, .Algorithm = 2, .OutGrid = out}));
    EXPECT_TRUE(std::filesystem::exists(out));
    EXPECT_THROW(batch.ThrowIfCancelled(), OperationCancelled);
    SetAbortRequested(false);
}

}  // namespace
}  // namespace orv::test
