/*
 * Runs a batch item by item, collects the items whose treatment threw along with their messages,
 * and builds the batch's closing message and status line from that list. EachSettingAside produces
 * the list, and SetAsideMessage and SetAsideLine only format it.
 */
#include "shared/setaside.h"

#include <exception>
#include <filesystem>

#include "platform/core/progress.h"

namespace orv {

std::vector<SetAside> EachSettingAside(int count, const std::function<std::string(int)>& nameOf,
                                       const std::function<void(int)>& each) {
    std::vector<SetAside> aside;
    for (int i = 1; i <= count; ++i) {
        try {
            each(i);
        } catch (const OperationCancelled&) {
            // A stop always ends the whole batch, even when items remain.
            throw;
        } catch (const std::exception& e) {
            // With a single item there is nothing to go on with, so its own error is thrown
            // instead of a set-aside list.
            if (count == 1) throw;
            aside.push_back({nameOf(i), e.what()});
        }
    }
    return aside;
}

namespace {
std::string Count(int n, const BatchWords& w) {
    return std::to_string(n) + " " + (n == 1 ? w.one : w.many);
}
}  // namespace

std::string SetAsideMessage(const std::vector<SetAside>& aside, int count, const BatchWords& w) {
    const int n = static_cast<int>(aside.size());
    // With count 5 and one item aside this opens "Not converted: 1 of 5 files.", and the message
    // ends "The other 4 files were converted."
    std::string m = "Not " + w.done + ": " + std::to_string(n) + " of " + Count(count, w) + ".\r\n";
    for (const SetAside& a : aside)
        m += "\r\n" + a.file + ":\r\n" + a.reason + "\r\n";
    m += "\r\n";
    // When every item failed there are no others to count, so the wording changes.
    if (n == count)
        m += "No " + w.one + " was " + w.done + ".";
    else
        m += "The other " + Count(count - n, w) + (count - n == 1 ? " was " : " were ") + w.done +
             ".";
    return m;
}

std::string SetAsideLine(const std::string& step, const std::vector<SetAside>& aside, int count,
                         const BatchWords& w) {
    std::string names;
    for (const SetAside& a : aside)
        names += (names.empty() ? "" : ", ") + std::filesystem::path(a.file).filename().string();
    return step + ": " + std::to_string(count - static_cast<int>(aside.size())) + " of " +
           Count(count, w) + " " + w.done + "; not " + w.done + ": " + names + ".";
}

}  // namespace orv
