#include "csvview/core/csvgrid.h"

#include <filesystem>
#include <utility>

#include "csvview/core/pointlist_read.h"
#include "platform/core/memory.h"

namespace orv {

std::vector<XYZPoint> ReadPointList(const std::string& path, Progress& progress,
                                    std::uint64_t availableBytes) {
    return ReadPointListStreaming(path, progress, availableBytes);
}

std::vector<XYZPoint> ReadPointList(const std::string& path) {
    Progress quiet;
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
    return ReadCSVGrid(path, originalModelFile, rule, quiet, AvailableMemoryBytes());
}

CSVFileNames NamesOfCSVFile(const std::string& dirWithSep, const std::string& name) {
    CSVFileNames f;
    f.Dir = dirWithSep;
    f.Base = name.size() > 4 ? name.substr(0, name.size() - 4) : name;
    f.Stem = f.Dir + f.Base;
    f.Path = f.Dir + name;
    return f;
}

namespace {
std::size_t LastSeparator(const std::string& path) {
    std::size_t p = path.find_last_of('/');
    if constexpr (std::filesystem::path::preferred_separator != '/') {
        std::size_t q =
            path.find_last_of(static_cast<char>(std::filesystem::path::preferred_separator));
        if (q != std::string::npos && (p == std::string::npos || q > p)) p = q;
    }
    return p;
}
}  // namespace

std::string FindRootDir(const std::string& InputFilename) {
    const std::size_t p = LastSeparator(InputFilename);
    return p == std::string::npos ? std::string() : InputFilename.substr(0, p + 1);
}

std::string FindBaseFilename(const std::string& InputFilename) {
    const std::size_t p = LastSeparator(InputFilename);
    const std::string name = p == std::string::npos ? InputFilename : InputFilename.substr(p + 1);
    return name.size() >= 4 ? name.substr(0, name.size() - 4) : std::string();
}

}  // namespace orv
