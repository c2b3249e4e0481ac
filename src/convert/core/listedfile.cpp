#include "convert/core/listedfile.h"

#include <algorithm>
#include <exception>
#include <filesystem>

#include "platform/core/progress.h"

namespace orv {

void HandOver(ListedFile& f) {
    const std::string name = f.OutName.substr(f.OutName.find_last_of("\\/") + 1);
    f.Base = name.size() > 4 ? name.substr(0, name.size() - 4) : std::string();
    f.DirBase = f.Dir + f.Base;
    f.InPath =
        f.DirBase + f.OutName.substr(f.OutName.size() - std::min<std::size_t>(4, f.OutName.size()));
}

std::vector<RefusedFile> ConvertEachListed(ConversionList& files,
                                           const std::function<void(int, ListedFile&)>& convert) {
    std::vector<RefusedFile> refused;
    const int count = files.FileCount();
    for (int i = 1; i <= count; ++i) {
        ListedFile& f = files[i];
        try {
            convert(i, f);
        } catch (const OperationCancelled&) {
            throw;
        } catch (const std::exception& e) {
            if (count == 1) throw;
            refused.push_back({f.FullName, e.what()});
            f.OutName.clear();
        }
    }
    return refused;
}

namespace {
std::string Files(int n) {
    return std::to_string(n) + (n == 1 ? " file" : " files");
}
}  // namespace

std::string RefusedFilesMessage(const std::vector<RefusedFile>& refused, int count) {
    const int n = static_cast<int>(refused.size());
    std::string m = "Not converted: " + std::to_string(n) + " of " + Files(count) + ".\r\n";
    for (const RefusedFile& r : refused)
        m += "\r\n" + r.file + ":\r\n" + r.reason + "\r\n";
    m += "\r\n";
    if (n == count)
        m += "No file was converted.";
    else
        m += "The other " + Files(count - n) + (count - n == 1 ? " was" : " were") +
             " converted.";
    return m;
}

std::string RefusedFilesLine(const std::vector<RefusedFile>& refused, int count) {
    std::string names;
    for (const RefusedFile& r : refused)
        names += (names.empty() ? "" : ", ") + std::filesystem::path(r.file).filename().string();
    return "Convert: " + std::to_string(count - static_cast<int>(refused.size())) + " of " +
           Files(count) + " converted; not converted: " + names + ".";
}

}  // namespace orv
