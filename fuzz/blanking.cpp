// Blanking files: blocks of a header line and vertex lines.
#include <stdexcept>

#include "engine/ops/blankfile.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = orv::fuzz::WriteInput(data, size, "input.bln");
    ORV_FUZZ_READ((void)orv::engine::ReadBlankingFile(path));
    return 0;
}
