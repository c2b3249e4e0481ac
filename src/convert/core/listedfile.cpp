#include "convert/core/listedfile.h"

#include <algorithm>

namespace orv {

void HandOver(ListedFile& f) {
    const std::string name = f.OutName.substr(f.OutName.find_last_of("\\/") + 1);
    f.Base = name.size() > 4 ? name.substr(0, name.size() - 4) : std::string();
    f.DirBase = f.Dir + f.Base;
    f.InPath =
        f.DirBase + f.OutName.substr(f.OutName.size() - std::min<std::size_t>(4, f.OutName.size()));
}

}  // namespace orv
