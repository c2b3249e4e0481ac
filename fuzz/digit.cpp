// Digitised point files: points one a line, groups separated by "-1".
#include <stdexcept>

#include "fuzz_input.h"
#include "surfer/digitise.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = orv::fuzz::WriteInput(data, size, "digit.dat");
    ORV_FUZZ_READ((void)orv::ReadDigitPoints(path));
    ORV_FUZZ_READ((void)orv::ReadDigitGroups(path));
    return 0;
}
