#pragma once
// A file of the conversion list and its names as the stages of a conversion hand it on.
#include <functional>
#include <string>
#include <vector>

#include "shared/batchlist.h"
#include "shared/setaside.h"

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

// A listed file that a batch did not convert, and why.
using RefusedFile = SetAside;

// Files 1 to FileCount of `files` through `convert(i, file)`, in list order. In a batch
// of two or more files, a file whose conversion fails (for any reason but a stop) is set
// aside with its message and its OutName emptied, and the batch goes on with the next
// (EachSettingAside). A single file's failure, and a stop (OperationCancelled), are thrown
// as they are.
std::vector<RefusedFile> ConvertEachListed(ConversionList& files,
                                           const std::function<void(int, ListedFile&)>& convert);

}  // namespace orv
