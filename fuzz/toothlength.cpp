// Tooth length files: the rake's number and the cusp volume's "_tl.txt" text.
#include <stdexcept>

#include "features/cuspvol.h"
#include "features/rake.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = orv::fuzz::WriteInput(data, size, "tooth_tl.txt");
    ORV_FUZZ_READ((void)orv::ReadToothLength(path));
    ORV_FUZZ_READ({
        const std::string text = orv::ReadCuspToothLengthText(path);
        if (text.size() > size) std::abort();
    });
    return 0;
}
