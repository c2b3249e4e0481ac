#pragma once
// The mouse wheel scrolls; it changes a setting only where the user has clicked into it.
//
// A spin box, combo box, row of tabs, slider or scroll bar that sets a value (not one that
// scrolls a panel or a list) takes a wheel turn only when the user's last click, or last
// move of the focus (Tab, a shortcut), went to it and it holds the keyboard focus still (a
// wheel turn never gives it; one a click gives no focus, a scroll bar or a row of tabs,
// needs the click alone). Otherwise the turn goes on to what holds it, so a scrolling
// panel scrolls on as the pointer passes over its controls instead of changing them
// without a word.
class QWidget;

namespace orv {

// Once, on the application (InstallQtPlatform does it): every widget made from then on,
// or shown for the first time, follows the rule.
void InstallWheelGuard();

// True when `w` is a control the rule applies to.
bool IsWheelGuarded(const QWidget* w);

}  // namespace orv
