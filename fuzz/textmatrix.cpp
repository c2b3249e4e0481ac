// x, y, z text of a regular grid on its way to VRML: the node lines, their placement on
// the grid and both VRML forms.
#include <stdexcept>

#include "convert/core/gridexport.h"
#include "convert/core/matrixvrml.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = orv::fuzz::WriteInput(data, size, "matrix.csv");
    ORV_FUZZ_READ({
        const auto nodes = orv::ReadNodeLines(path);
        ORV_FUZZ_READ((void)orv::TiffTextVrml(nodes, path));
        (void)orv::CsvVrml(orv::PlaceGridNodes(nodes, path), path);
    });
    return 0;
}
