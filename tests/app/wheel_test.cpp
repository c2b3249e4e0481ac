// The mouse wheel over every window: a turn over a control the user has not clicked into
// leaves its setting and scrolls the panel that holds it.
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabBar>

#include "app/app_fixture.h"
#include "convert/frmConversion.h"
#include "csvview/frmCSVView.h"
#include "features/frmAppAng.h"
#include "features/frmCapture.h"
#include "features/frmCurvature.h"
#include "features/frmCuspOR.h"
#include "features/frmCuspVol.h"
#include "features/frmRake.h"
#include "gridfns/frmSurfFns.h"
#include "planes/frmEnamOut.h"
#include "planes/frmLandFind.h"
#include "planes/frmPlaneFit.h"
#include "planes/frmRotateAll.h"
#include "platform/wheelguard.h"
#include "pointcloud/frmPtCloud.h"
#include "support/mouse.h"
#include "support/scripted_msgbox.h"

namespace orv::test {
namespace {

// What a control is set to, as one text.
QString SettingOf(const QWidget* w) {
    if (const auto* s = qobject_cast<const QAbstractSpinBox*>(w)) return s->text();
    if (const auto* c = qobject_cast<const QComboBox*>(w)) return c->currentText();
    if (const auto* a = qobject_cast<const QAbstractSlider*>(w)) return QString::number(a->value());
    if (const auto* t = qobject_cast<const QTabBar*>(w)) return t->tabText(t->currentIndex());
    return {};
}

QString NameOf(const QWidget* w) {
    return w->objectName().isEmpty() ? QString(w->metaObject()->className()) : w->objectName();
}

using WheelEverywhere = AppTest;

TEST_F(WheelEverywhere, NoControlOfAnyWindowChangesUnderTheWheelUnlessClickedInto) {
    using Loader = QWidget* (*)();
    const std::pair<const char*, Loader> windows[] = {
        {"conversion", []() -> QWidget* { return &ShowToolWindow<frmConversion>(); }},
        {"surfer functions", []() -> QWidget* { return &ShowToolWindow<frmSurfFns>(); }},
        {"csv viewer", []() -> QWidget* { return &ShowToolWindow<frmCSVView>(); }},
        {"point clouds", []() -> QWidget* { return &ShowToolWindow<frmPtCloud>(); }},
        {"approach angle", []() -> QWidget* { return &ShowToolWindow<frmAppAng>(); }},
        {"capture area", []() -> QWidget* { return &ShowToolWindow<frmCapture>(); }},
        {"curvature", []() -> QWidget* { return &ShowToolWindow<frmCurvature>(); }},
        {"occlusion relief", []() -> QWidget* { return &ShowToolWindow<frmCuspOR>(); }},
        {"cusp volume", []() -> QWidget* { return &ShowToolWindow<frmCuspVol>(); }},
        {"rake", []() -> QWidget* { return &ShowToolWindow<frmRake>(); }},
        {"enamel outlines", []() -> QWidget* { return &ShowToolWindow<frmEnamOut>(); }},
        {"plane fit", []() -> QWidget* { return &ShowToolWindow<frmPlaneFit>(); }},
        {"rotate", []() -> QWidget* { return &ShowToolWindow<frmRotateAll>(); }},
        {"land find", []() -> QWidget* { return &ShowToolWindow<frmLandFind>(); }},
    };
    ScriptedMsgBox box;  // a handler that ran would fail the test with its prompt
    int controls = 0;
    int scrolledPanels = 0;
    for (const auto& [name, load] : windows) {
        SCOPED_TRACE(name);
        QWidget* window = load();
        QApplication::processEvents();
        for (QWidget* w : window->findChildren<QWidget*>()) {
            if (!IsWheelGuarded(w) || !w->isVisibleTo(window)) continue;
            SCOPED_TRACE(NameOf(w).toStdString());
            ++controls;
            if (QWidget* f = QApplication::focusWidget()) f->clearFocus();
            // The panel that scrolls it, if any, halfway down.
            QScrollBar* panelBar = nullptr;
            for (QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
                if (auto* area = qobject_cast<QScrollArea*>(p)) {
                    panelBar = area->verticalScrollBar();
                    break;
                }
            if (panelBar) panelBar->setValue(panelBar->maximum() / 2);
            const int scrolled = panelBar ? panelBar->value() : 0;
            const QString before = SettingOf(w);
            const QPointF middle = QRectF(w->rect()).center();
            Wheel(w, middle, -1);
            EXPECT_EQ(SettingOf(w), before);
            if (panelBar && panelBar->maximum() > 0) {
                EXPECT_GT(panelBar->value(), scrolled);
                ++scrolledPanels;
            }
            Wheel(w, middle, 1);
            Wheel(w, middle, 1);
            EXPECT_EQ(SettingOf(w), before);
        }
    }
    // The windows hold such controls (the CSV viewer's light bars among them), and at this
    // screen size some of them stand in panels that scroll.
    EXPECT_GT(controls, 20);
    EXPECT_GT(scrolledPanels, 0);
}

// Where it was seen: the CSV viewer's shaded-relief "Vert" bar, passed over while the
// analyses panel is scrolled, went from 45 to 75.
TEST_F(WheelEverywhere, CsvViewerLightBarKeepsItsAngleWhileThePanelScrolls) {
    frmCSVView& w = ShowToolWindow<frmCSVView>();
    w.resize(900, 500);
    QApplication::processEvents();
    auto* panel = w.findChild<QScrollArea*>("scrCSVAnalyses");
    ASSERT_NE(panel, nullptr);
    QScrollBar* bar = panel->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(0);
    auto* vert = w.findChild<QScrollBar*>("vscSRVert");
    ASSERT_NE(vert, nullptr);
    auto* text = w.findChild<QLineEdit*>("txtSRVert");
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(text->text(), "45");
    for (int i = 0; i < 3; ++i)
        Wheel(vert, QRectF(vert->rect()).center(), -1);
    EXPECT_EQ(vert->value(), 45);
    EXPECT_EQ(text->text(), "45");
    EXPECT_GT(bar->value(), 0);

    // Clicked on, it takes the wheel.
    Click(vert, QRectF(vert->rect()).center());
    const int clicked = vert->value();
    const int at = bar->value();
    Wheel(vert, QRectF(vert->rect()).center(), -1);
    EXPECT_NE(vert->value(), clicked);
    EXPECT_EQ(text->text(), QString::number(vert->value()));
    EXPECT_EQ(bar->value(), at);
}

}  // namespace
}  // namespace orv::test
