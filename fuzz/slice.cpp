// Slice tables of the outline and landmark steps: x, y, z, distance rows.
#include <stdexcept>

#include "fuzz_input.h"
#include "planes/outline.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = orv::fuzz::WriteInput(data, size, "slice.dat");
    ORV_FUZZ_READ((void)orv::ReadSliceFile(path));
    return 0;
}
