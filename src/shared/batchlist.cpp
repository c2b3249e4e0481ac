/*
 * Derives a listed file's names from its folder and file name, and words each refusal for the
 * user. BatchList::Add calls NameBatchFile first and does its own duplicate check only after a
 * name passes.
 */
#include "shared/batchlist.h"

#include "shared/files.h"

namespace orv {

AddResult NameBatchFile(const std::string& folder, const std::string& name, BaseRule rule,
                        BatchFile& f) {
    // A name containing * or ? is still the dialog's filter pattern, not a chosen file.
    if (name.empty() || name.find_first_of("*?") != std::string::npos)
        return AddResult::NoFileChosen;
    if (rule == BaseRule::LastFourOff) {
        f.Base = BaseLessExt4(name);
    } else {
        // Examples: "scan.tiff" gives "scan". "x" has no dot, and ".grd" has its dot at position
        // 0; both give an empty base and are refused.
        const auto dot = name.rfind('.');
        f.Base = dot == std::string::npos ? std::string() : name.substr(0, dot);
    }
    if (f.Base.empty()) return AddResult::NameTooShort;
    // Ext is whatever follows Base, so under LastFourOff "m1.grd" gives ".grd" whatever those four
    // characters are.
    f.Ext = name.substr(f.Base.size());
    f.Dir = DirWithSep(folder);
    f.FullName = f.Dir + name;
    f.DirBase = f.Dir + f.Base;
    return AddResult::Added;
}

std::string AddRefusalText(AddResult r, const std::string& name, BaseRule rule) {
    switch (r) {
        case AddResult::Added:
            return {};
        case AddResult::NoFileChosen:
            return "Choose grid filename";
        case AddResult::AlreadyAdded:
            return "Filename already added";
        case AddResult::NameTooShort:
            return "The file name \"" + name + "\" is too short: a file's name needs a base name " +
                   (rule == BaseRule::LastFourOff ? "before its four-character extension"
                                                  : "before its extension") +
                   " (for example tooth.grd), from which the outputs are named.";
    }
    // Reached only for a value outside the enumerators.
    return {};
}

}  // namespace orv
