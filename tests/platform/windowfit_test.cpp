/*
 * Checks the window-fitting helpers against a 1366 x 768 screen with a 28-pixel panel at the top.
 * FittedWindowSize shrinks a requested client size until it and the frame fit the available area,
 * but never below the size the controls need. FittedWindowPos moves the framed window onto that
 * area by the smallest shift. The last test shows a real QWidget, which depends on the
 * process-wide frame set by NoteWindowFrame, so it saves that frame first and restores it at the
 * end.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

#include "platform/windowfit.h"

namespace {

// A 1366 x 768 laptop screen with a 28-pixel panel at the top.
const QRect kLaptop(0, 28, 1366, 740);
// The frame adds 2 pixels of width and 31 of height. A full-height request of 768 therefore fits
// as 740 - 31 = 709, and a 2000-wide one as 1366 - 2 = 1364.
const QMargins kTitleBar(1, 30, 1, 1);

TEST(FittedWindowSize, TheOutsideWithItsFrameStaysWithinTheAvailableArea) {
    const struct {
        const char* name;
        QSize wanted, least, want;
    } cases[] = {
        {"fits as asked", {800, 600}, {300, 200}, {800, 600}},
        {"as tall as the screen: the title bar takes its share", {1356, 768}, {300, 200},
         {1356, 740 - 31}},
        {"wider than the screen", {2000, 500}, {300, 200}, {1366 - 2, 500}},
        {"never below what the controls need", {1200, 900}, {400, 720}, {1200, 720}},
        {"a small request stays small", {10, 10}, {0, 0}, {10, 10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(orv::FittedWindowSize(c.wanted, c.least, kLaptop, kTitleBar), c.want);
    }
}

// The framed window here is 802 x 631. At y 300 its bottom would reach 931, so it moves up to 768
// - 631 = 137, the area's bottom edge less the framed height; at x 1000 it moves left to 1366 -
// 802 = 564.
TEST(FittedWindowPos, TheFrameIsMovedOntoTheAvailableAreaAsLittleAsNeeded) {
    const struct {
        const char* name;
        QPoint at;
        QSize size;
        QPoint want;
    } cases[] = {
        {"already inside", {100, 100}, {800, 600}, {100, 100}},
        {"title bar under the panel", {100, 0}, {800, 600}, {100, 28}},
        {"bottom off the screen", {100, 300}, {800, 600}, {100, 768 - 631}},
        {"right edge off the screen", {1000, 100}, {800, 600}, {1366 - 802, 100}},
        {"left of the screen", {-50, 100}, {800, 600}, {0, 100}},
        {"larger than the area: its title bar and left edge stay on it", {300, 300},
         {1400, 800}, {0, 28}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(orv::FittedWindowPos(c.at, c.size, kLaptop, kTitleBar), c.want);
    }
}

// A window that asks for more room than its screen has opens within it, its frame
// counted; one that asks for less keeps its size.
TEST(WindowFitting, AWindowShownIsFittedToItsScreen) {
    // The frame is shared by every later window, so it is kept here and put back after the loop.
    const QMargins before = orv::WindowFrame();
    // Wider than the frame the headless platform itself reports (2 pixels).
    const QMargins frame(3, 30, 3, 3);
    orv::NoteWindowFrame(frame);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    for (const QSize asked : {area.size(), QSize(area.width() / 2, area.height() / 2)}) {
        QWidget w;
        auto* layout = new QVBoxLayout(&w);
        layout->addWidget(new QWidget);
        w.resize(asked);
        w.show();
        // Only the full-area request has to shrink, by the frame's 3 + 3 = 6 of width and 30 + 3 =
        // 33 of height; the half-size request keeps its size.
        const QSize want = asked == area.size()
                               ? QSize(area.width() - 6, area.height() - 33)
                               : asked;
        EXPECT_EQ(w.size(), want);
    }
    orv::NoteWindowFrame(before);
}

}  // namespace
