# Writes the build's version into the header OUT, run at every build (src/CMakeLists.txt):
# ORV_RELEASE_VERSION, the project's version RELEASE, and ORV_SOURCE_REVISION, git's
# description of the commit the source in SOURCE stands at ("4e70d93", "v3.0-12-g4e70d93",
# with "-dirty" when it holds changes not committed), or an empty text where the source is
# no git checkout (a release's tarball), whose version is then the project's alone. OUT is
# rewritten only when its text changed, so an unchanged commit compiles nothing again.
#   cmake -DSOURCE=<source folder> -DRELEASE=3.0 -DOUT=<header> -P BuildVersion.cmake
set(revision "")
set(old "")
find_package(Git QUIET)
if(GIT_FOUND AND EXISTS "${SOURCE}/.git")
  execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${SOURCE}" describe --tags --always --dirty
                  OUTPUT_VARIABLE described RESULT_VARIABLE failed ERROR_QUIET
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT failed)
    set(revision "${described}")
  endif()
endif()
# A revision is made of letters, digits, "-", "." and "_" (tag names included): anything
# else would end the C++ string.
string(REGEX REPLACE "[^A-Za-z0-9._-]" "_" revision "${revision}")
string(CONCAT text "// Made at build time by cmake/BuildVersion.cmake.\n"
       "#define ORV_RELEASE_VERSION \"${RELEASE}\"\n"
       "#define ORV_SOURCE_REVISION \"${revision}\"\n")
if(EXISTS "${OUT}")
  file(READ "${OUT}" old)
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUT}" "${text}")
endif()
