/*
 * Keeps a process-wide stack of waiting digitise prompts, each tagged with an increasing id.
 * Announcing pushes a prompt and ending removes it by id, and both emit the board's Changed so
 * listeners can re-read the newest prompt through the two query functions. A separate check
 * reports why a grid file cannot be loaded as a relief map.
 */
#include "engine/automation/digitise_notice.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <utility>
#include <vector>

#include "engine/automation/plotmodel.h"

namespace orv::engine {
namespace {
struct Waiting {
    int id;
    DigitisePromptNotice notice;
};
std::vector<Waiting>& Board() {
    static std::vector<Waiting> v;
    return v;
}
// Ids start at 1, so the 0 from WaitingDigitisePromptId means nothing is waiting.
int g_nextId = 1;
}  // namespace

DigitisePromptBoard& DigitisePromptBoard::Instance() {
    static DigitisePromptBoard board;
    return board;
}

int AnnounceDigitisePrompt(const DigitisePromptNotice& notice) {
    const int id = g_nextId++;
    Board().push_back({id, notice});
    emit DigitisePromptBoard::Instance().Changed();
    return id;
}

void EndDigitisePrompt(int id) {
    auto& b = Board();
    const auto it = std::find_if(b.begin(), b.end(), [id](const Waiting& w) { return w.id == id; });
    // An unknown or already ended id is ignored and emits nothing.
    if (it == b.end()) return;
    b.erase(it);
    emit DigitisePromptBoard::Instance().Changed();
}

std::optional<DigitisePromptNotice> WaitingDigitisePrompt() {
    if (Board().empty()) return std::nullopt;
    return Board().back().notice;
}

int WaitingDigitisePromptId() {
    return Board().empty() ? 0 : Board().back().id;
}

std::string DigitiseGridProblem(const std::string& gridFile) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(gridFile, ec))
        return "The grid " + gridFile + " was not found";
    try {
        plot::Page page;
        page.AddMapOfFile(plot::MapType::Relief, gridFile);
    } catch (const std::exception& e) {
        return e.what();
    }
    // An empty string means the grid loaded without error.
    return {};
}

}  // namespace orv::engine
