// Avizo surface files: the "Vertices" block, and the copy with CR LF line ends.
#include <stdexcept>

#include "convert/core/pointconvert.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = orv::fuzz::WriteInput(data, size, "surface.surf");
    ORV_FUZZ_READ((void)orv::ReadSurfVertices(path, true, true));
    ORV_FUZZ_READ((void)orv::WithCrLf(path));
    return 0;
}
