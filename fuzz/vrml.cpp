// VRML scenes for the viewer: nodes, shared nodes (DEF / USE), face sets and height grids.
#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/vrmlscene.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    orv::VrmlScene scene;
    const QByteArray text(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    orv::ParseVrml(text, scene);
    if (scene.colours.size() != scene.triangles.size()) std::abort();
    for (const auto& t : scene.triangles)
        for (int i : t)
            if (i < 0 || static_cast<std::size_t>(i) >= scene.points.size()) std::abort();
    return 0;
}
