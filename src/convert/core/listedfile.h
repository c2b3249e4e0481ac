#pragma once
// A file of the conversion list and its names as the stages of a conversion hand it on.
#include <string>

#include "shared/batchlist.h"

namespace orv {

// FullName stays the listed file; Base and DirBase grow by stage suffixes, and OutName
// names the file the last stage wrote.
struct ListedFile : BatchFile {
    std::string InPath;   // the file the next stage reads: FullName at first
    std::string BlnPath;  // the blanking outline the outline stage wrote
    std::string RejPath;  // the rejected points of the undercut stage
};

// The conversion list: a file's base is its name up to the last dot.
using ConversionList = BatchList<ListedFile>;

// The stage hand-over: the file the stage left in OutName becomes what the next stage
// reads, and its name less its last four characters the base of the next outputs.
void HandOver(ListedFile& f);

}  // namespace orv
