#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTabBar>
#include <QVBoxLayout>
#include <functional>
#include <string>

#include "platform/wheelguard.h"
#include "support/mouse.h"

using orv::IsWheelGuarded;
using orv::test::Click;
using orv::test::Wheel;

namespace {

// A panel that scrolls, taller than its window, holding one control of each kind with
// room to move both ways, below a list that scrolls on its own.
struct ScrollingPanel {
    QScrollArea area;
    QWidget* content = new QWidget;
    QSpinBox* spin = new QSpinBox(content);
    QComboBox* combo = new QComboBox(content);
    QScrollBar* bar = new QScrollBar(Qt::Vertical, content);  // a setting, not a scroller
    QSlider* slider = new QSlider(Qt::Horizontal, content);
    QTabBar* tabs = new QTabBar(content);
    QListWidget* list = new QListWidget(content);

    ScrollingPanel() {
        auto* v = new QVBoxLayout(content);
        spin->setRange(0, 90);
        spin->setValue(45);
        combo->addItems({"a", "b", "c"});
        combo->setCurrentIndex(1);
        bar->setRange(0, 90);
        bar->setValue(45);
        bar->setMinimumHeight(60);
        slider->setRange(0, 10);
        slider->setValue(5);
        for (const char* t : {"Texture", "Multi-tooth", "Filters"})
            tabs->addTab(t);
        tabs->setCurrentIndex(1);
        for (int i = 0; i < 50; ++i)
            list->addItem(QString("file %1").arg(i));
        for (QWidget* w : std::initializer_list<QWidget*>{list, spin, combo, bar, slider, tabs})
            v->addWidget(w);
        v->addSpacing(1500);
        area.setWidget(content);
        area.setWidgetResizable(true);
        area.resize(300, 300);
        area.show();
        QApplication::processEvents();
        area.verticalScrollBar()->setValue(100);
        // No control chosen yet (the window gave its first one the focus on opening).
        if (QWidget* f = QApplication::focusWidget()) f->clearFocus();
    }
    int Scrolled() const { return area.verticalScrollBar()->value(); }
};

struct Control {
    const char* what;
    std::function<QWidget*(ScrollingPanel&)> widget;
    std::function<int(const ScrollingPanel&)> value;
};

const Control kControls[] = {
    {"spin box", [](ScrollingPanel& p) -> QWidget* { return p.spin; },
     [](const ScrollingPanel& p) { return p.spin->value(); }},
    {"combo box", [](ScrollingPanel& p) -> QWidget* { return p.combo; },
     [](const ScrollingPanel& p) { return p.combo->currentIndex(); }},
    {"scroll bar", [](ScrollingPanel& p) -> QWidget* { return p.bar; },
     [](const ScrollingPanel& p) { return p.bar->value(); }},
    {"slider", [](ScrollingPanel& p) -> QWidget* { return p.slider; },
     [](const ScrollingPanel& p) { return p.slider->value(); }},
    {"row of tabs", [](ScrollingPanel& p) -> QWidget* { return p.tabs; },
     [](const ScrollingPanel& p) { return p.tabs->currentIndex(); }},
};

QPointF Middle(const QWidget* w) {
    return QRectF(w->rect()).center();
}

}  // namespace

// Scrolling a panel with the pointer passing over its controls changed them ("Vert" 45 to
// 75 in the CSV viewer's analyses) without a word.
TEST(WheelGuard, WheelOverAControlNotClickedIntoScrollsThePanelAndLeavesTheValue) {
    orv::InstallWheelGuard();
    for (const Control& c : kControls) {
        SCOPED_TRACE(c.what);
        ScrollingPanel p;
        QWidget* w = c.widget(p);
        const int before = c.value(p);
        const int scrolled = p.Scrolled();
        Wheel(w, Middle(w), -1);
        EXPECT_EQ(c.value(p), before);
        EXPECT_GT(p.Scrolled(), scrolled);
        Wheel(w, Middle(w), 1);
        EXPECT_EQ(c.value(p), before);
        EXPECT_EQ(p.Scrolled(), scrolled);
    }
}

TEST(WheelGuard, ControlClickedIntoTakesTheWheelUntilTheNextClickElsewhere) {
    orv::InstallWheelGuard();
    struct Elsewhere {
        const char* what;
        std::function<void(ScrollingPanel&)> click;
    };
    const Elsewhere elsewhere[] = {
        {"the list, which takes the focus",
         [](ScrollingPanel& p) {
             Click(p.list->viewport(), QPointF(5, 5));
             p.list->setFocus(Qt::MouseFocusReason);
         }},
        // The control keeps the keyboard focus, but the click was not on it.
        {"the panel beside it, which takes no focus",
         [](ScrollingPanel& p) { Click(p.content, QPointF(5, p.tabs->geometry().bottom() + 20)); }},
    };
    for (const Control& c : kControls) {
        for (const Elsewhere& e : elsewhere) {
            SCOPED_TRACE(std::string(c.what) + ", then a click on " + e.what);
            ScrollingPanel p;
            QWidget* w = c.widget(p);
            // The user's click, or Tab: a click gives a scroll bar or a row of tabs no
            // focus, the others take it (a click here would open the combo box's list).
            if (!(w->focusPolicy() & Qt::ClickFocus))
                Click(w, Middle(w));
            else
                w->setFocus(Qt::TabFocusReason);
            const int before = c.value(p);
            const int scrolled = p.Scrolled();
            Wheel(w, Middle(w), 1);
            EXPECT_NE(c.value(p), before);
            EXPECT_EQ(p.Scrolled(), scrolled);

            e.click(p);
            const int now = c.value(p);
            Wheel(w, Middle(w), 1);
            EXPECT_EQ(c.value(p), now);
            EXPECT_LT(p.Scrolled(), scrolled);
        }
    }
}

// An entry picked from a combo box's open list is a click into the box.
TEST(WheelGuard, ComboBoxTakesTheWheelAfterAnEntryIsPickedFromItsList) {
    orv::InstallWheelGuard();
    ScrollingPanel p;
    // The open list ignores a release as quick as a double click's; the user's is slower.
    const int doubleClick = QApplication::doubleClickInterval();
    QApplication::setDoubleClickInterval(0);
    p.combo->setFocus(Qt::MouseFocusReason);  // what the user's click does first
    Click(p.combo, Middle(p.combo));
    QApplication::processEvents();
    QApplication::setDoubleClickInterval(doubleClick);
    QAbstractItemView* list = p.combo->view();
    ASSERT_TRUE(list->isVisible());
    const QPointF entry = QRectF(list->visualRect(p.combo->model()->index(0, 0))).center();
    Click(list->viewport(), entry);
    QApplication::processEvents();
    ASSERT_FALSE(list->isVisible());
    ASSERT_EQ(p.combo->currentIndex(), 0);
    const int scrolled = p.Scrolled();
    Wheel(p.combo, Middle(p.combo), -1);
    EXPECT_EQ(p.combo->currentIndex(), 1);
    EXPECT_EQ(p.Scrolled(), scrolled);
}

// A window gives its first control the focus when it opens: that is no click into it.
TEST(WheelGuard, TheFocusAWindowGivesOnOpeningIsNoChoiceAClickIs) {
    orv::InstallWheelGuard();
    ScrollingPanel p;
    p.spin->setFocus(Qt::ActiveWindowFocusReason);
    ASSERT_TRUE(p.spin->hasFocus());
    Wheel(p.spin, Middle(p.spin), 1);
    EXPECT_EQ(p.spin->value(), 45);
    Click(p.spin, Middle(p.spin));
    Wheel(p.spin, Middle(p.spin), 1);
    EXPECT_EQ(p.spin->value(), 46);
}

TEST(WheelGuard, TheWheelNeverGivesTheFocusAndScrollersKeepTheirWheel) {
    orv::InstallWheelGuard();
    ScrollingPanel p;
    for (QWidget* w : std::initializer_list<QWidget*>{p.spin, p.combo, p.slider}) {
        EXPECT_TRUE(IsWheelGuarded(w));
        EXPECT_NE(w->focusPolicy() & Qt::WheelFocus, Qt::WheelFocus)
            << w->metaObject()->className();
        EXPECT_TRUE(w->focusPolicy() & Qt::ClickFocus);
    }
    EXPECT_TRUE(IsWheelGuarded(p.bar));
    EXPECT_TRUE(IsWheelGuarded(p.tabs));
    // The panel's own bar and the list's bar scroll what they belong to.
    EXPECT_FALSE(IsWheelGuarded(p.area.verticalScrollBar()));
    EXPECT_FALSE(IsWheelGuarded(p.list->verticalScrollBar()));
    const int listAt = p.list->verticalScrollBar()->value();
    Wheel(p.list->viewport(), QPointF(5, 5), -1);
    EXPECT_GT(p.list->verticalScrollBar()->value(), listAt);
}
