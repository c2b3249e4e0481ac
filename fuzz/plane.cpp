// The plane formula file and its line parsers.
#include <stdexcept>

#include "fuzz_input.h"
#include "surfer/planes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = orv::fuzz::WriteInput(data, size, "planeform.txt");
    ORV_FUZZ_READ((void)orv::ReadPlaneFormulaFile(path));
    ORV_FUZZ_READ((void)orv::ReadPlaneSlopesFile(path));
    // The line parsers refuse a line without the layout with their own error.
    try {
        (void)orv::ReadPlaneFormula(orv::fuzz::AsText(data, size));
    } catch (const orv::PlaneFormulaError&) {
    }
    try {
        (void)orv::ReadPlaneSlopes(orv::fuzz::AsText(data, size));
    } catch (const orv::PlaneFormulaError&) {
    }
    return 0;
}
