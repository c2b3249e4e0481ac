#pragma once
// What this build of the program is, for the About box and for the files that record how
// a result was made: the release, and the commit of the source it was built from.
#include <string>

namespace orv {

// The release: "3.0".
std::string ReleaseVersion();

// The commit the program was built from as git describes it ("4e70d93", or
// "v3.0-12-g4e70d93" after a tag; "-dirty" at the end when the source held changes not
// committed). Empty for a build from a source without git (a release's tarball).
std::string SourceRevision();

// Both, as a result's record and a citation give them: "3.0 (4e70d93)", or "3.0" alone
// without a revision.
std::string VersionText();

}  // namespace orv
