// The tooth count list: "name",lines,teeth per line.
#include <stdexcept>

#include "csvview/core/multitooth.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = orv::fuzz::WriteInput(data, size, "ToothCount.csv");
    // If a list the reader accepts has a negative line or tooth count, abort marks it as a finding
    // rather than a refusal.
    ORV_FUZZ_READ({
        for (const auto& r : orv::ReadToothCountList(path))
            if (r.lines < 0 || r.teeth < 0) std::abort();
    });
    return 0;
}
