#pragma once
// Saving the engine's report window as a text file through keystrokes, as a user would:
// activate the engine's window, Alt+F S, type the path, Enter, confirm the replacement,
// Alt+F C to close the report.
#include <string>

namespace orv {

// The file SaveSurferReport writes: dir & "Report" & suffix & ".txt" (dir ends with the
// separator).
std::string SurferReportPath(const std::string& dir, const std::string& suffix);

// Saves the open report of the grid engine as SurferReportPath(dir, suffix):
//  1. a missing file is first created holding the line "junk" (an existing one is left);
//  2. Alt+Tab twice (window switching belongs to the desktop: nothing of ours reacts);
//  3. the engine's window is activated: by the process id of the main window's
//     "Use Surfer PID" box when it is ticked and not empty (only this program's own id
//     can be activated: the engine runs inside it), otherwise by the title "Surfer - ";
//  4. pause; Alt+F S, the path typed with reserved characters escaped, Enter;
//  5. pause; "y"; pause; Alt+F C; pause.
// Throws UserError naming the file or the step when the folder cannot take the file,
// the process id is another program's, no engine window is open, or the report was not
// saved (no report window was open).
void SaveSurferReport(const std::string& dir, const std::string& suffix);

}  // namespace orv
