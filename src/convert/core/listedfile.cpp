#include "convert/core/listedfile.h"

#include <algorithm>

namespace orv {

void HandOver(ListedFile& f) {
    const std::string name = f.OutPath.substr(f.OutPath.find_last_of("\\/") + 1);
    f.BaseName = name.size() > 4 ? name.substr(0, name.size() - 4) : std::string();
    f.BasePath = f.DirPath + f.BaseName;
    f.InPath = f.BasePath +
               f.OutPath.substr(f.OutPath.size() - std::min<std::size_t>(4, f.OutPath.size()));
}

}  // namespace orv
