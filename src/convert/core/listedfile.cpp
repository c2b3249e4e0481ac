/*
 * Gives each file of the conversion list the names that the next stage reads, and runs the
 * conversion over the whole list. A failed file is set aside, and its OutName is emptied only when
 * the batch holds more than one file.
 */
#include "convert/core/listedfile.h"

#include <algorithm>
#include <exception>

#include "platform/core/progress.h"

namespace orv {

void HandOver(ListedFile& f) {
    const std::string name = f.OutName.substr(f.OutName.find_last_of("\\/") + 1);
    // The name is the part after the last slash or backslash, or the whole name when there is
    // none. The base drops the last four characters, so "d/grid.grd" gives "grid" and InPath Dir +
    // "grid.grd". A name of four characters or fewer gives an empty base.
    f.Base = name.size() > 4 ? name.substr(0, name.size() - 4) : std::string();
    f.DirBase = f.Dir + f.Base;
    f.InPath =
        f.DirBase + f.OutName.substr(f.OutName.size() - std::min<std::size_t>(4, f.OutName.size()));
}

std::vector<RefusedFile> ConvertEachListed(ConversionList& files,
                                           const std::function<void(int, ListedFile&)>& convert) {
    const int count = files.FileCount();
    return EachSettingAside(
        count, [&](int i) { return files[i].FullName; },
        [&](int i) {
            ListedFile& f = files[i];
            try {
                convert(i, f);
            } catch (const OperationCancelled&) {
                throw;
            } catch (const std::exception&) {
                // A single file keeps its OutName. A stop is rethrown before this point, so
                // OutName is kept then as well.
                if (count > 1) f.OutName.clear();
                throw;
            }
        });
}

}  // namespace orv
