/*
 * Tests a widget that holds an image and shows it, optionally stretched. Cls makes a filled image
 * of a given size, and PSet and Point write and read its pixels. Outside the image, or with no
 * image, Point returns kNoPixel and PSet changes nothing. PaintPicture stretches a picture into
 * the current image size using StretchNearest. Mouse moves are reported as the image pixel under
 * the pointer, and the same mapping decides what is painted there.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>

#include "platform/picturebox.h"

using orv::PictureBox;

namespace {
// A colour that tells the pixel it was set at.
QRgb Code(int x, int y) {
    // Each pixel of the 20 by 10 test image gets its own colour; (3, 2) gives red 30, green 40,
    // blue 250.
    return qRgb(10 * x, 20 * y, 255 - x - y);
}

// sendEvent delivers at once, so any MouseMove signal has already fired when this returns.
void MoveMouse(QWidget& w, QPointF at) {
    QMouseEvent e(QEvent::MouseMove, at, w.mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                  Qt::NoModifier);
    QApplication::sendEvent(&w, &e);
}
}  // namespace

TEST(PictureBox, OutsidePixelsAreIgnoredAndReadAsNoPixel) {
    PictureBox box;
    EXPECT_EQ(box.Point(0, 0), PictureBox::kNoPixel);  // no image at all
    box.Cls(3, 2, qRgb(9, 9, 9));
    // These are the four points just outside a 3 by 2 image, one past each edge.
    for (auto [x, y] : {std::pair{-1, 0}, {3, 0}, {0, -1}, {0, 2}}) {
        box.PSet(x, y, qRgb(255, 0, 0));
        EXPECT_EQ(box.Point(x, y), PictureBox::kNoPixel);
    }
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(box.Point(x, y), qRgb(9, 9, 9));
    // Black is a real pixel, distinct from "no pixel".
    box.PSet(1, 1, qRgb(0, 0, 0));
    EXPECT_NE(box.Point(1, 1), PictureBox::kNoPixel);
}

TEST(PictureBox, StretchTurnsEachCellIntoABlockInOrder) {
    // One pixel per cell stretched into a view: every cell gets a block of
    // floor or ceil(view / cells) pixels, left to right, none lost.
    const struct {
        int cells, view;
    } cases[] = {{24, 313}, {24, 249}, {30, 313}, {83, 249}, {2, 4}, {5, 3}, {1, 7}};
    for (const auto& c : cases) {
        QImage src(c.cells, 1, QImage::Format_RGB32);
        for (int x = 0; x < c.cells; ++x)
            src.setPixel(x, 0, qRgb(x, 0, 0));
        const QImage out = orv::StretchNearest(src, c.view, 2);
        ASSERT_EQ(out.size(), QSize(c.view, 2));
        int prev = -1;
        std::vector<int> runs(size_t(c.cells), 0);
        for (int x = 0; x < c.view; ++x) {
            const int cell = qRed(out.pixel(x, 0));
            // The red channel holds the source cell index, and it must never decrease from left to
            // right.
            EXPECT_GE(cell, prev) << "order, view " << c.view;
            prev = cell;
            ++runs[size_t(cell)];
            EXPECT_EQ(out.pixel(x, 1), out.pixel(x, 0));
        }
        // For 313 pixels over 24 cells, each run is 13 or 14 pixels. When there are fewer view
        // pixels than cells, some cells get none, so run lengths are not checked.
        if (c.view >= c.cells)
            for (int r : runs) {
                EXPECT_GE(r, c.view / c.cells);
                EXPECT_LE(r, (c.view + c.cells - 1) / c.cells);
            }
    }
}

TEST(PictureBox, PaintPictureStretchesIntoTheBoxImage) {
    QImage src(2, 1, QImage::Format_RGB32);
    src.setPixel(0, 0, qRgb(255, 0, 0));
    src.setPixel(1, 0, qRgb(0, 0, 255));
    PictureBox box;
    // With no image yet, the picture is taken at its own size, 2 by 1.
    box.PaintPicture(src);  // no image yet: taken as it is
    EXPECT_EQ(box.Image().size(), QSize(2, 1));
    box.Cls(4, 2);
    // After Cls(4, 2), each source pixel is stretched into a 2 by 2 block.
    box.PaintPicture(src);
    ASSERT_EQ(box.Image().size(), QSize(4, 2));
    for (int y = 0; y < 2; ++y) {
        EXPECT_EQ(box.Point(0, y), qRgb(255, 0, 0));
        EXPECT_EQ(box.Point(1, y), qRgb(255, 0, 0));
        EXPECT_EQ(box.Point(2, y), qRgb(0, 0, 255));
        EXPECT_EQ(box.Point(3, y), qRgb(0, 0, 255));
    }
}

TEST(PictureBox, MouseReadsTheImagePixelItIsOver) {
    PictureBox box;
    box.Cls(20, 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            box.PSet(x, y, Code(x, y));
    // When stretched over 200 by 100, each image pixel covers 10 by 10 widget pixels, so (15, 95)
    // maps to (1, 9). Points past the edge clamp: (250, 50) maps to (19, 5), and unstretched (30,
    // 50) maps to (19, 9).
    box.resize(200, 100);
    QPoint got(-1, -1);
    QObject::connect(&box, &PictureBox::MouseMove, [&](int x, int y) { got = {x, y}; });

    const struct {
        bool stretch;
        QPointF at;
        QPoint pixel;
    } cases[] = {
        {true, {0, 0}, {0, 0}},    {true, {9.9, 9.9}, {0, 0}},     {true, {10, 10}, {1, 1}},
        {true, {15, 95}, {1, 9}},  {true, {199.5, 99.5}, {19, 9}}, {true, {250, 50}, {19, 5}},
        {false, {15, 5}, {15, 5}}, {false, {30, 50}, {19, 9}},
    };
    for (const auto& c : cases) {
        box.SetStretch(c.stretch);
        // The reset makes a missing signal show up as (-1, -1).
        got = {-1, -1};
        MoveMouse(box, c.at);
        EXPECT_EQ(got, c.pixel) << "at " << c.at.x() << "," << c.at.y() << " stretch " << c.stretch;
    }

    // What the box shows under a point is the pixel the mouse reports there.
    box.SetStretch(true);
    box.show();
    const QImage shown = box.grab().toImage();
    for (QPoint p : {QPoint(0, 0), QPoint(9, 9), QPoint(10, 9), QPoint(57, 33), QPoint(199, 99)}) {
        const QPoint px = box.ImagePixelAt(p);
        // Only the low 24 bits are compared, so the alpha byte of the grabbed image is ignored.
        EXPECT_EQ(shown.pixel(p) & 0xffffff, box.Point(px.x(), px.y()) & 0xffffff)
            << p.x() << "," << p.y();
    }
}
