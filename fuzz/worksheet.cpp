// Worksheets: text split into cells, then read back by reference and written out.
#include <stdexcept>

#include "engine/data/worksheet.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = orv::fuzz::WriteInput(data, size, "input.dat");
    ORV_FUZZ_READ({
        orv::engine::Worksheet w = orv::engine::Worksheet::Open(path);
        (void)w.Cell("B2");
        w.SaveAs(path + ".saved");
        (void)orv::engine::Worksheet::Open(path + ".saved");
    });
    // The text itself as a cell reference.
    int row = 0, col = 0;
    (void)orv::engine::Worksheet::ParseRef(orv::fuzz::AsText(data, size), row, col);
    return 0;
}
