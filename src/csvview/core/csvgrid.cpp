/*
 * Entry points for the viewer's reads. The point-list and grid reads pass straight to their
 * streamed forms, and the short overloads read with a silent progress. Two helpers name a read's
 * files and key a read by the state of its file.
 */
#include "csvview/core/csvgrid.h"

#include <system_error>
#include <utility>

#include "csvview/core/pointlist_read.h"
#include "platform/core/memory.h"

namespace orv {

std::vector<XYZPoint> ReadPointList(const std::string& path, Progress& progress,
                                    std::uint64_t availableBytes) {
    // Passes straight to the streamed read, with the same progress and memory limit.
    return ReadPointListStreaming(path, progress, availableBytes);
}

std::vector<XYZPoint> ReadPointList(const std::string& path) {
    Progress quiet;
    // Uses a progress nobody watches, and no memory limit.
    return ReadPointList(path, quiet);
}

CSVReadResult ReadCSVGrid(const std::string& path, bool originalModelFile, GridSizeRule rule,
                          Progress& progress, std::uint64_t availableBytes,
                          double keptBytesPerCell) {
    return ReadCSVGridStreaming(path, originalModelFile, rule, progress, availableBytes, 0,
                                keptBytesPerCell);
}

CSVReadResult ReadCSVGrid(const std::string& path, bool originalModelFile, GridSizeRule rule) {
    Progress quiet;
    // Unlike the point-list overload, this one asks the system for the free memory, so a grid too
    // large is still refused.
    return ReadCSVGrid(path, originalModelFile, rule, quiet, AvailableMemoryBytes());
}

CSVFileNames NamesOfCSVFile(const std::string& dirWithSep, const std::string& name) {
    CSVFileNames f;
    f.Dir = dirWithSep;
    // Base drops the last four characters, the extension. For example "a.dat" in "d/" gives Base
    // "a", Stem "d/a" and Path "d/a.dat". A name of four characters or fewer is kept whole.
    f.Base = name.size() > 4 ? name.substr(0, name.size() - 4) : name;
    f.Stem = f.Dir + f.Base;
    f.Path = f.Dir + name;
    return f;
}

std::optional<CSVReadKey> ReadKeyOf(const std::string& path, bool originalModelFile,
                                    GridSizeRule rule) {
    namespace fs = std::filesystem;
    std::error_code ec;
    CSVReadKey key;
    // Every file step goes through an error code, so a missing or unreadable file gives no key
    // instead of throwing.
    key.path = fs::canonical(path, ec).string();
    if (ec) return std::nullopt;
    key.size = fs::file_size(key.path, ec);
    if (ec) return std::nullopt;
    key.changed = fs::last_write_time(key.path, ec);
    if (ec) return std::nullopt;
    key.originalModelFile = originalModelFile;
    // Unset is keyed as Minimum, the rule the read falls back to, so both keys compare equal for
    // the same grid.
    key.rule = rule == GridSizeRule::Unset ? GridSizeRule::Minimum : rule;
    return key;
}

}  // namespace orv
