// Multi-tooth files: the count pass and the read of every tooth into the store.
#include <stdexcept>

#include "csvview/core/multitooth.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = orv::fuzz::WriteInput(data, size, "teeth.csv");
    orv::Progress quiet;
    ORV_FUZZ_READ({
        const orv::ToothFileCount count = orv::CountToothFile(path, quiet);
        for (const auto rule : {orv::GridSizeRule::Minimum, orv::GridSizeRule::Default24}) {
            orv::MultiToothStore store;
            orv::MultiToothReadReport report;
            ORV_FUZZ_READ(orv::ReadMultiToothFile(path, count, rule, store, report, quiet));
        }
    });
    return 0;
}
