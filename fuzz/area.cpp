// Cusp-area point files of the rake: the node spacing and the translated copy.
#include <stdexcept>

#include "features/rake.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = orv::fuzz::WriteInput(data, size, "cusparea.dat");
    ORV_FUZZ_READ((void)orv::MeasureNodeSpacing(path));
    ORV_FUZZ_READ((void)orv::TranslateCuspArea(
        path, {0.5, -0.25, 1}, (orv::fuzz::WorkFolder() / "translated.dat").string()));
    return 0;
}
