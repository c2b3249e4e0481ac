// Polygon files (VRML IndexedFaceSet text) of the point-cloud tools, and the coloured
// VRML made from them.
#include <stdexcept>

#include "fuzz_input.h"
#include "pointcloud/core/colourvrml.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = orv::fuzz::WriteInput(data, size, "polygons.wrl");
    ORV_FUZZ_READ({
        const orv::PolygonFile poly = orv::ReadPolygonFile(path);
        orv::Progress quiet;
        const auto match = orv::MatchPointsToVertices(poly.vertices, poly.vertices, quiet);
        std::vector<double> t(poly.vertices.size());
        for (std::size_t i = 0; i < t.size(); ++i)
            t[i] = poly.vertices[i].z;
        (void)orv::ColouredVrmlText(poly, poly.vertices, t, match, {});
    });
    return 0;
}
