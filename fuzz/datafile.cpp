// Data files: x, y, z columns, and the column picking the gridding calls use.
#include <stdexcept>

#include "engine/data/datafile.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = orv::fuzz::WriteInput(data, size, "input.dat");
    ORV_FUZZ_READ((void)orv::engine::ReadXYZColumns(path, 0, 1, 2));
    ORV_FUZZ_READ((void)orv::engine::ReadXYZColumns(path, 2, 0, 5));
    return 0;
}
