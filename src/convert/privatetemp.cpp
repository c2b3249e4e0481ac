/*
 * Makes uniquely named intermediate files in the system temp folder and removes each one when its
 * PrivateTemp is destroyed. Alongside, a process-wide list pairs each temp path with the user's
 * file it stands for, so WithUsersNames can rewrite messages. The list only grows until
 * ForgetPrivateNames empties it.
 */
#include "convert/privatetemp.h"

#include <QCoreApplication>
#include <atomic>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

namespace orv {

namespace {
std::vector<std::pair<std::string, std::string>>& TempNames() {
    static std::vector<std::pair<std::string, std::string>> names;
    return names;
}
}  // namespace

PrivateTemp::PrivateTemp(const std::string& ext, const std::string& shownAs) {
    // Together with the process id, the atomic counter keeps names distinct across threads of this
    // process and across running copies.
    static std::atomic<int> counter{0};
    path = (std::filesystem::temp_directory_path() /
            ("orvelin-convert-" + std::to_string(QCoreApplication::applicationPid()) + "-" +
             std::to_string(++counter) + ext))
               .string();
    if (!shownAs.empty()) TempNames().emplace_back(path, shownAs);
}

PrivateTemp::~PrivateTemp() {
    std::error_code ec;
    // The error_code overload keeps the destructor from throwing when the file was never made or
    // is already gone.
    std::filesystem::remove(path, ec);
}

std::string WithUsersNames(std::string text) {
    for (const auto& [temp, shown] : TempNames())
        for (std::size_t at = text.find(temp); at != std::string::npos;
             at = text.find(temp, at + shown.size()))
            text.replace(at, temp.size(), shown);
    return text;
}

void ForgetPrivateNames() {
    TempNames().clear();
}

}  // namespace orv
