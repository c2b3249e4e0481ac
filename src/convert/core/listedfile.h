#pragma once
// A file of the conversion list and its names as the stages of a conversion hand it on.
#include <string>

namespace orv {

struct ListedFile {
    std::string InPath;    // the file the next stage reads
    std::string OutPath;   // the file the last stage wrote
    std::string DirPath;   // folder of the listed file, with a separator
    std::string BaseName;  // name without extension; grows by stage suffixes
    std::string BasePath;  // DirPath followed by BaseName
    std::string BlnPath;
    std::string RejPath;
};

// The stage hand-over: the file the stage left in OutPath becomes what the next stage
// reads, and its name less its last four characters the base of the next outputs.
void HandOver(ListedFile& f);

}  // namespace orv
