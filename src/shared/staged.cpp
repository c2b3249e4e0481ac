/*
 * Gives each file a step writes a private path in a numbered subfolder of one PrivateTempFolder,
 * and registers the final name for messages. Commit passes the files that were actually written to
 * ReplaceTogether.
 */
#include "shared/staged.h"

#include <filesystem>
#include <system_error>

#include "platform/core/errors.h"
#include "shared/files.h"
#include "shared/files_internal.h"

namespace orv {

StagedFiles::~StagedFiles() {
    // Only the names are forgotten here; the folder and its files go when dir_ is destroyed, after
    // this body runs.
    for (const auto& [priv, final] : files_)
        ForgetUsersFile(priv);
}

std::string StagedFiles::Stage(const std::string& finalPath) {
    const std::filesystem::path name = std::filesystem::path(finalPath).filename();
    // Two final files of one name in different folders get private folders of their own.
    const std::filesystem::path folder = dir_.File(std::to_string(files_.size()));
    std::error_code ec;
    std::filesystem::create_directory(folder, ec);
    if (ec && files_detail::IsNoRoom(ec.value())) throw NoRoomOnDisk(folder.string(), finalPath);
    if (ec) throw UserError("No temporary folder could be made for " + finalPath + ".");
    const std::string priv = (folder / name).string();
    files_.emplace_back(priv, finalPath);
    NameUsersFile(priv, finalPath);
    return priv;
}

void StagedFiles::Commit() {
    std::vector<std::pair<std::string, std::string>> written;
    for (const auto& [priv, final] : files_) {
        std::error_code ec;
        // A staged path that was never written, or whose existence check fails, is left out, so
        // its target is not touched.
        if (std::filesystem::exists(priv, ec)) written.emplace_back(priv, final);
    }
    ReplaceTogether(written);
}

}  // namespace orv
