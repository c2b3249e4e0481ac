# Libraries are made from every source file in their folders, so that adding a
# file never needs a change here.
#
# Each library's public include path holds only its own folders: a folder src/<dir> is
# reached as "<dir>/..." through a link under the build tree (include/<library>/<dir>),
# so a source file sees the headers of its own library and of the libraries it links,
# and an include of anything else does not compile. scripts/check-layers.sh checks the
# finer rules (which folder may include which) over the sources themselves.
function(orv_include_root name)
  set(root ${PROJECT_BINARY_DIR}/include/${name})
  foreach(dir IN LISTS ARGN)
    set(link ${root}/${dir})
    get_filename_component(parent ${link} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    if(NOT IS_SYMLINK ${link})
      file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${dir} ${link} SYMBOLIC)
    endif()
  endforeach()
  get_target_property(imported ${name} IMPORTED)
  if(imported)
    target_include_directories(${name} INTERFACE ${root})
  else()
    target_include_directories(${name} PUBLIC ${root})
  endif()
endfunction()

# A Qt-free build (ORV_WITH_QT=OFF) may take its libraries, and the objects of their tests
# and of the readers' replay programs, from a full build made with the same compiler and
# flags, whose commands compiled them alike (nothing of Qt is in their includes or links):
# scripts/test.sh's Qt-free stage then links and runs the libraries' tests without Qt,
# without compiling anything a second time.
set(ORV_CORE_LIBRARIES_FROM "" CACHE PATH
    "Qt-free build only: the build folder of a full build whose Qt-free libraries and test objects to link")

# The object files of a Qt-free program or library, for a Qt-free build to link:
# orv_list_objects(<target>) writes them, one a line, to objects/<target>.txt in this
# build; orv_objects_from(<var> <target>), in a Qt-free build taking its libraries from a
# full build (ORV_CORE_LIBRARIES_FROM), sets <var> to the objects that build lists for
# <target> when they all exist (empty otherwise: the Qt-free build compiles them itself).
# The tests of the Qt-free libraries and the readers' fuzz programs are compiled there
# from the same sources with the same commands as here, so compiling them again would
# make the same objects.
function(orv_list_objects target)
  file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/objects/${target}.txt
       CONTENT "$<JOIN:$<TARGET_OBJECTS:${target}>,\n>\n")
endfunction()
function(orv_objects_from var target)
  set(${var} "" PARENT_SCOPE)
  set(list ${ORV_CORE_LIBRARIES_FROM}/objects/${target}.txt)
  if(NOT ORV_CORE_LIBRARIES_FROM OR ORV_WITH_QT OR NOT EXISTS ${list})
    return()
  endif()
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${list})
  file(STRINGS ${list} objects)
  if(NOT objects)
    return()
  endif()
  foreach(object IN LISTS objects)
    if(NOT EXISTS ${object})
      return()
    endif()
  endforeach()
  set_source_files_properties(${objects} PROPERTIES EXTERNAL_OBJECT TRUE GENERATED TRUE)
  set(${var} ${objects} PARENT_SCOPE)
endfunction()

# orv_library(<name> DIRS <folder under src>... [EXCLUDE <file or folder under src>...]
#             [LINKS ...] [INCLUDES <public include folder>...]
#             [PRIVATE_INCLUDES <include folder>...])
function(orv_library name)
  cmake_parse_arguments(ARG "" "" "DIRS;EXCLUDE;LINKS;INCLUDES;PRIVATE_INCLUDES" ${ARGN})
  set(prebuilt ${ORV_CORE_LIBRARIES_FROM}/src/${CMAKE_STATIC_LIBRARY_PREFIX}${name}${CMAKE_STATIC_LIBRARY_SUFFIX})
  if(ORV_CORE_LIBRARIES_FROM AND NOT ORV_WITH_QT AND EXISTS ${prebuilt})
    add_library(${name} STATIC IMPORTED GLOBAL)
    set_target_properties(${name} PROPERTIES IMPORTED_LOCATION ${prebuilt})
    orv_include_root(${name} ${ARG_DIRS})
    if(ARG_INCLUDES)
      target_include_directories(${name} INTERFACE ${ARG_INCLUDES})
    endif()
    target_link_libraries(${name} INTERFACE ${ARG_LINKS})
    return()
  endif()
  set(srcs "")
  foreach(dir IN LISTS ARG_DIRS)
    if(NOT IS_DIRECTORY ${PROJECT_SOURCE_DIR}/src/${dir})
      message(FATAL_ERROR "${name}: there is no folder src/${dir}")
    endif()
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
         ${PROJECT_SOURCE_DIR}/src/${dir}/*.cpp ${PROJECT_SOURCE_DIR}/src/${dir}/*.h)
    list(APPEND srcs ${found})
  endforeach()
  foreach(path IN LISTS ARG_EXCLUDE)
    if(IS_DIRECTORY ${PROJECT_SOURCE_DIR}/src/${path})
      list(FILTER srcs EXCLUDE REGEX "^${PROJECT_SOURCE_DIR}/src/${path}/")
    else()
      list(REMOVE_ITEM srcs ${PROJECT_SOURCE_DIR}/src/${path})
    endif()
  endforeach()
  if(NOT srcs)
    file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp "// This library has no sources yet.\n")
    set(srcs ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
  endif()
  add_library(${name} STATIC ${srcs})
  orv_include_root(${name} ${ARG_DIRS})
  if(ARG_INCLUDES)
    target_include_directories(${name} PUBLIC ${ARG_INCLUDES})
  endif()
  if(ARG_PRIVATE_INCLUDES)
    target_include_directories(${name} PRIVATE ${ARG_PRIVATE_INCLUDES})
  endif()
  target_link_libraries(${name} PUBLIC ${ARG_LINKS})
  target_compile_options(${name} PRIVATE ${ORV_FUZZ_COVERAGE})
endfunction()

# The headers most of the windows' sources include: Qt's widgets and the standard library.
# Parsing them took a third of the compile time of a window's source under the sanitizers;
# precompiled once (ORV_PCH) they are read in a fraction of that. clang++ only: gcc 12
# forgets in a precompiled header that these are system headers, and then reports at -O3
# the false alarms of libstdc++'s own code that it keeps quiet about otherwise. The
# Qt-free libraries and their tests share the standard library's part.
set(ORV_PCH_STD_HEADERS
    <algorithm> <cmath> <cstdint> <filesystem> <fstream> <functional> <limits> <map>
    <memory> <optional> <set> <sstream> <string> <vector>)
set(ORV_PCH_WINDOW_HEADERS
    <QApplication> <QCheckBox> <QComboBox> <QCoreApplication> <QDir> <QGridLayout> <QGroupBox>
    <QHBoxLayout> <QImage> <QKeyEvent> <QLabel> <QLineEdit> <QPointer> <QProgressBar>
    <QPushButton> <QRadioButton> <QString> <QStringList> <QTabWidget> <QTimer> <QVBoxLayout>
    <QWidget> ${ORV_PCH_STD_HEADERS})

# orv_shared_pch(TARGETS <first> <other>... HEADERS <header>...)
# With ORV_PCH, the first target precompiles the headers and the others use its
# precompiled header: they must be compiled with the same options and definitions (a
# definition of their own is fine where none of the headers reads it). Without ORV_PCH,
# nothing: the sources include what they use, as they must in every build.
function(orv_shared_pch)
  cmake_parse_arguments(ARG "" "" "TARGETS;HEADERS" ${ARGN})
  if(NOT ORV_PCH OR NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    return()
  endif()
  list(POP_FRONT ARG_TARGETS first)
  get_target_property(imported ${first} IMPORTED)
  if(imported)
    return()
  endif()
  target_precompile_headers(${first} PRIVATE ${ARG_HEADERS})
  foreach(target IN LISTS ARG_TARGETS)
    if(TARGET ${target})
      get_target_property(imported ${target} IMPORTED)
      if(NOT imported)
        target_precompile_headers(${target} REUSE_FROM ${first})
      endif()
    endif()
  endforeach()
endfunction()

# One test executable per folder under tests/ (tests/engine/grid gives
# test_engine_grid), run by CTest headless. Tests of Qt-free libraries use the plain
# test main (PLAIN); the others a QApplication's.
set(ORV_TEST_DIRS "" CACHE INTERNAL "")
# Options for the test programs' own sources, after the build type's. CI compiles them at
# -O1 (scripts/test.sh): a third less time than -O3, with the same warnings stopping the
# build; what they test is compiled at the build type's level.
set(ORV_TEST_COMPILE_OPTIONS "" CACHE STRING "Compiler options for the test programs' own sources")
# Options for the window tests' own sources, after those. The sanitizer build compiles them
# at -O0 (scripts/fuzz.sh): they drive windows and take seconds to run, and optimising
# them under the sanitizers took two thirds of their compile time, with the same warnings
# from clang++. The Qt-free tests stay optimised: some run heavy loops of their own.
set(ORV_WINDOW_TEST_COMPILE_OPTIONS "" CACHE STRING
    "Compiler options for the window tests' own sources (after ORV_TEST_COMPILE_OPTIONS)")
function(orv_test_dir dir)
  cmake_parse_arguments(ARG "PLAIN" "" "LINKS" ${ARGN})
  if(NOT IS_DIRECTORY ${PROJECT_SOURCE_DIR}/tests/${dir})
    message(FATAL_ERROR "tests/CMakeLists.txt names tests/${dir}, which does not exist")
  endif()
  set(ORV_TEST_DIRS ${ORV_TEST_DIRS} ${dir} CACHE INTERNAL "")
  file(GLOB srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${dir}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  string(REPLACE "/" "_" tname "test_${dir}")
  orv_objects_from(objects ${tname})
  if(objects)
    add_executable(${tname} ${objects})
    set_target_properties(${tname} PROPERTIES LINKER_LANGUAGE CXX)
  else()
    add_executable(${tname} ${srcs})
  endif()
  if(ARG_PLAIN)
    orv_list_objects(${tname})
  endif()
  target_include_directories(${tname} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  if(ARG_PLAIN)
    target_link_libraries(${tname} PRIVATE ${ARG_LINKS} orv_testsupport_core orv_testmain_plain)
  else()
    target_link_libraries(${tname} PRIVATE ${ARG_LINKS} orv_testsupport_core orv_testmain_qt)
  endif()
  target_compile_definitions(${tname} PRIVATE ORV_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data")
  target_compile_options(${tname} PRIVATE ${ORV_TEST_COMPILE_OPTIONS})
  if(NOT ARG_PLAIN)
    target_compile_options(${tname} PRIVATE ${ORV_WINDOW_TEST_COMPILE_OPTIONS})
  endif()
  # The test sources share their headers (the test framework, Qt's widgets, the engine):
  # compiled eight to a unit they are parsed once per unit, not once per file. Helpers in
  # a test file's anonymous namespace must therefore not clash with another file's: shared
  # ones live in tests/support.
  if(ORV_UNITY_TESTS)
    set_target_properties(${tname} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  endif()
  if(ORV_TEST_EACH_CASE)
    # Listing the tests starts the program, which under the sanitizers on a busy machine
    # takes longer than the default 5 s. A test takes seconds: 120 s means it hangs.
    gtest_discover_tests(${tname}
      DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 120)
  else()
    # The whole program in one process: starting a process (and the sanitizers' runtime) per
    # case cost more than the tests themselves. Each program writes its results to
    # gtest-results/, where scripts/test.sh counts the tests run and skipped. A program
    # takes under a minute even under the sanitizers on two cores: 600 s means it hangs.
    add_test(NAME ${tname} COMMAND ${tname})
    set_tests_properties(${tname} PROPERTIES TIMEOUT 600 ENVIRONMENT
      "QT_QPA_PLATFORM=offscreen;GTEST_OUTPUT=xml:${PROJECT_BINARY_DIR}/gtest-results/${tname}.xml")
  endif()
endfunction()

# Every test source must sit in a folder that orv_test_dir named (a test in a folder
# nobody registered would never run). Call after the last orv_test_dir; `skipped` are
# folders left out on purpose in this build (the windows' tests without Qt).
function(orv_check_test_dirs)
  cmake_parse_arguments(ARG "" "" "SKIPPED" ${ARGN})
  file(GLOB_RECURSE all CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}/tests
       ${PROJECT_SOURCE_DIR}/tests/*.cpp)
  foreach(f IN LISTS all)
    get_filename_component(d ${f} DIRECTORY)
    if(d STREQUAL "support" OR d MATCHES "^(data|fuzz)(/|$)")
      continue()
    endif()
    if(NOT d IN_LIST ORV_TEST_DIRS AND NOT d IN_LIST ARG_SKIPPED)
      message(FATAL_ERROR "tests/${f} is in a folder that tests/CMakeLists.txt does not name: "
                          "add orv_test_dir(${d} LINKS ...) there")
    endif()
  endforeach()
endfunction()
