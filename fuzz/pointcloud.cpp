// The point-cloud tools' point files: x, y, z (or x, y, z, t) per line.
#include <stdexcept>

#include "fuzz_input.h"
#include "pointcloud/core/pointfile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = orv::fuzz::WriteInput(data, size, "cloud.txt");
    for (int values : {3, 4})
        ORV_FUZZ_READ({
            const orv::PointCloud c = orv::ReadPointText(path, values);
            if (values == 4 && c.t.size() != c.points.size()) std::abort();
        });
    return 0;
}
