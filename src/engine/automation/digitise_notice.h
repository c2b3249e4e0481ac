#pragma once
// What the client's digitising prompt tells the running engine: "a prompt is waiting for
// the file F about the grid G, asking T" and "it ended". The engine's map window listens
// so that the user finds the grid on the page, reads in its status line what is asked,
// and is offered F when saving the digitised points.
//
// The prompt does not know which instance the asking window holds, so the notice is for
// every running instance in use: each of their engine windows shows it. Prompts can nest (a prompt's
// wait runs other handlers, which may ask again); the newest one still waiting counts.
#include <QObject>
#include <optional>
#include <string>

namespace orv::engine {

struct DigitisePromptNotice {
    std::string digitFile;  // full path of the file the prompt asks for (folder/digit.dat)
    std::string gridFile;   // full path of the grid to digitise on; empty when not known
    std::string asking;     // the caller's instruction, as the prompt shows it
};

// Announces a waiting prompt; the number it returns ends it.
int AnnounceDigitisePrompt(const DigitisePromptNotice& notice);
void EndDigitisePrompt(int id);
// The newest prompt still waiting, if any, and its number (0 when none waits): a new
// number is a new prompt, even for the same file and grid.
std::optional<DigitisePromptNotice> WaitingDigitisePrompt();
int WaitingDigitisePromptId();

// Why `gridFile` cannot be digitised on: empty when it is a grid the engine shows as a
// map; otherwise what is wrong, naming the file (missing, not a grid, unreadable, a grid
// with nothing to show). Reads the whole grid, as opening its map would.
std::string DigitiseGridProblem(const std::string& gridFile);

// Emits Changed after every announcement and end.
class DigitisePromptBoard : public QObject {
    Q_OBJECT
  public:
    static DigitisePromptBoard& Instance();
  signals:
    void Changed();
};

}  // namespace orv::engine
