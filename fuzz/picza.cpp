// Picza scanner files: header, window and scan lines, and the CSVs made from them.
#include <stdexcept>

#include "convert/core/picza.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = orv::fuzz::WriteInput(data, size, "scan.pix");
    ORV_FUZZ_READ({
        const orv::PiczaScan s = orv::ReadPicza(path);
        (void)orv::PiczaPointCsv(s, 0.025);
        (void)orv::PiczaFullCsv(s, 25);
        (void)orv::PiczaPartCsv(s, 0.025);
    });
    return 0;
}
