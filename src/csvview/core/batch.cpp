/*
 * Lists the point-list files a folder batch takes. The folder is read once, and only regular files
 * whose names end in .dat, in any case, are kept and sorted by name.
 */
#include "csvview/core/batch.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/core/errors.h"
#include "shared/textcase.h"

namespace orv {

std::vector<std::string> BatchFileNames(const std::string& folder) {
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    std::error_code ec;
    // A folder that cannot be opened stops the listing with a UserError that names it.
    fs::directory_iterator it(folder, ec);
    if (ec) throw UserError("Cannot list the folder " + folder + ": " + ec.message() + ".");
    for (const fs::directory_entry& e : it) {
        std::error_code ec2;
        // An entry whose type cannot be found is skipped instead of stopping the listing.
        if (!e.is_regular_file(ec2)) continue;
        const std::string name = e.path().filename().string();
        // The name must be longer than four characters, so a file called only ".dat" is left out.
        if (name.size() > 4 && EqualsNoCase(name.substr(name.size() - 4), ".dat"))
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace orv
