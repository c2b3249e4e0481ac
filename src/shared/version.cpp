#include "shared/version.h"

// Written at every build by cmake/BuildVersion.cmake, into the build folder.
#include "orv_build_version.h"

namespace orv {

std::string ReleaseVersion() {
    return ORV_RELEASE_VERSION;
}

std::string SourceRevision() {
    return ORV_SOURCE_REVISION;
}

std::string VersionText() {
    const std::string revision = SourceRevision();
    return revision.empty() ? ReleaseVersion() : ReleaseVersion() + " (" + revision + ")";
}

}  // namespace orv
