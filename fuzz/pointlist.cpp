// The CSV viewer's point lists: x, y, z per line.
#include <stdexcept>

#include "csvview/core/csvgrid.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = orv::fuzz::WriteInput(data, size, "points.csv");
    ORV_FUZZ_READ((void)orv::ReadPointList(path));
    return 0;
}
