#pragma once
// Modal dialogs and the desktop services a window uses, replaceable in tests.
#include <QString>
#include <functional>

class QDialog;
class QWidget;

namespace orv {

// Shows `dlg` modally and returns its result. Tests install a handler that sets the
// dialog's controls and presses its buttons instead.
int ShowModal(QDialog& dlg);
using ModalHandler = std::function<int(QDialog&)>;
ModalHandler SetModalHandler(ModalHandler handler);

// Closes the open message boxes and dialogs owned by `within` (all of them when null)
// as if Cancel had been pressed: the handler that waits on one goes on with Cancel.
void CancelOpenPrompts(QWidget* within = nullptr);

// Message boxes are modal to the window the user last worked in (the tool window
// whose step asks), so other windows stay usable while a prompt waits: the user can
// digitise in the engine's map window and then answer the prompt. A window marked
// here is never taken as a prompt's owner (the engine's own windows).
void SetPromptIndependent(QWidget* window, bool on = true);

// Installs the Qt implementations of the core hooks: message box, event pump,
// busy pointer; windows fitted to their screen; the mouse wheel kept from controls the
// user has not clicked into. Called once by main() and by the test main.
void InstallQtPlatform();

}  // namespace orv
