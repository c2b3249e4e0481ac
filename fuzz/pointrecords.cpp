// The conversion's scanner point files (x, y, z records over any line breaks) and the
// Alicona export (a first line with the point count in braces).
#include <stdexcept>

#include "convert/core/pointconvert.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = orv::fuzz::WriteInput(data, size, "points.txt");
    ORV_FUZZ_READ((void)orv::ReadPointRecords(path));
    const std::string_view text = orv::fuzz::AsText(data, size);
    const long long count = orv::AliconaPointCount(text.substr(0, text.find_first_of("\r\n")));
    ORV_FUZZ_READ({
        const auto points = orv::ReadPointRecords(path, true, count);
        if (static_cast<long long>(points.size()) > count) std::abort();
    });
    return 0;
}
