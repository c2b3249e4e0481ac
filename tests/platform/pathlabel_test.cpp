#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QLineEdit>
#include <QVBoxLayout>

#include "platform/pathlabel.h"

using orv::PathLabel;

namespace {

const QString kLongFolderName =
    "a_folder_with_a_very_long_name_that_researchers_sometimes_use_for_their_scans_of_molars";

// A window sized once, as a tool window is, with the label above a box.
struct LabelWindow {
    QWidget w;
    PathLabel* label = new PathLabel(&w);
    LabelWindow() {
        auto* v = new QVBoxLayout(&w);
        v->addWidget(label);
        v->addWidget(new QLineEdit(&w));
        w.resize(300, 120);
        w.show();
        QApplication::processEvents();
    }
};

}  // namespace

// A plain word-wrapped label cannot break a long folder name: it asked for the name's
// whole width and the window grew, and stayed grown after the user left the folder.
TEST(PathLabel, LongFolderNameWrapsInsteadOfWideningTheWindow) {
    LabelWindow win;
    const int least = win.w.minimumSizeHint().width();
    const QString path = "/home/u/" + kLongFolderName + "/" + kLongFolderName + "2";
    win.label->setText(path);
    QApplication::processEvents();
    EXPECT_EQ(win.w.minimumSizeHint().width(), least);
    EXPECT_EQ(win.w.width(), 300);
    EXPECT_EQ(win.label->text(), path);  // the folder is read from it as set

    const QFontMetrics fm(win.label->font());
    const int width = win.label->contentsRect().width();
    const QStringList lines = win.label->ShownLines();
    ASSERT_GE(lines.size(), 2);
    for (const QString& l : lines)
        EXPECT_LE(fm.horizontalAdvance(l), width) << l.toStdString();
    EXPECT_GE(win.label->height(), lines.size() * fm.lineSpacing());
}

TEST(PathLabel, BreaksAfterSeparatorsAndCutsTheFrontBeyondItsLines) {
    PathLabel label(nullptr, 3);
    const QFontMetrics fm(label.font());
    struct Case {
        const char* what;
        QString text;
        int width;
        QStringList lines;  // empty: only the checks below
    };
    const QString tail = "/teeth/" + kLongFolderName;
    const Case cases[] = {
        {"fits", "/home/u/teeth", 1000, {"/home/u/teeth"}},
        {"after a separator",
         "/home/u/teeth/" + QString("molar"),
         fm.horizontalAdvance("/home/u/teeth/m"),
         {"/home/u/teeth/", "molar"}},
        {"a backslash too",
         "C:\\scans\\molar",
         fm.horizontalAdvance("C:\\scans\\mo"),
         {"C:\\scans\\", "molar"}},
        {"empty", "", 100, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        label.setText(c.text);
        EXPECT_EQ(label.ShownLines(c.width), c.lines);
    }

    // Beyond three lines the last one ends with the path's end, cut in front.
    const QString path = "/" + kLongFolderName + "/" + kLongFolderName + tail;
    label.setText(path);
    const int width = fm.horizontalAdvance(kLongFolderName) / 3;
    const QStringList lines = label.ShownLines(width);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[2].startsWith(QChar(0x2026))) << lines[2].toStdString();
    EXPECT_TRUE(path.endsWith(lines[2].mid(1))) << lines[2].toStdString();
    for (const QString& l : lines)
        EXPECT_LE(fm.horizontalAdvance(l), width) << l.toStdString();
    EXPECT_EQ(label.heightForWidth(width + label.contentsMargins().left() +
                                   label.contentsMargins().right()),
              3 * fm.lineSpacing() + label.contentsMargins().top() +
                  label.contentsMargins().bottom());
}
