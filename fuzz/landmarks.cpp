// Landmark trial files: the count of the first trial and the landmarks of a trial.
#include <stdexcept>

#include "fuzz_input.h"
#include "planes/landmarks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = orv::fuzz::WriteInput(data, size, "trial1.dat");
    ORV_FUZZ_READ({
        const int m = orv::CountLandmarks(path);
        if (m < 0) std::abort();
        (void)orv::ReadTrialLandmarks(path, m);
    });
    return 0;
}
