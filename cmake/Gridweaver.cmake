# Layers. Every library states, once, the libraries it may use: the DEPS (linked PUBLIC, so
# their headers are part of its own interface) and PRIVATE_DEPS (used by its sources only, e.g.
# Qt under the platform layer, so the floors above never see Qt's headers). gw_library_deps
# links them and records the statement; gw_write_layer_table writes every statement into
# one table that the layering check (scripts/check-layers, a ctest test) reads.

# gw_library_deps(<target> [DEPS <libs...>] [PRIVATE_DEPS <libs...>])
function(gw_library_deps target)
  cmake_parse_arguments(GW "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    set(scope INTERFACE)
    set(private_scope INTERFACE)
  else()
    set(scope PUBLIC)
    set(private_scope PRIVATE)
  endif()
  if(GW_DEPS)
    target_link_libraries(${target} ${scope} ${GW_DEPS})
  endif()
  if(GW_PRIVATE_DEPS)
    target_link_libraries(${target} ${private_scope} ${GW_PRIVATE_DEPS})
  endif()
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set(uses ${GW_DEPS} ${GW_PRIVATE_DEPS})
  # Qt's modules are listed with the modules they bring, so that a library stating Widgets
  # may include Gui and Core headers too.
  foreach(dep IN LISTS uses)
    if(dep MATCHES "^Qt6::")
      gw_record_qt_module(${dep})
    endif()
  endforeach()
  string(REPLACE ";" " " uses "${uses}")
  set_property(GLOBAL APPEND PROPERTY GW_LAYER_TABLE "${target} ${folder} ${uses}")
endfunction()

# Records a Qt module target and the Qt modules it links, as "<module> - <modules...>".
function(gw_record_qt_module module)
  get_property(seen GLOBAL PROPERTY GW_LAYER_QT_SEEN)
  if(module IN_LIST seen)
    return()
  endif()
  set_property(GLOBAL APPEND PROPERTY GW_LAYER_QT_SEEN ${module})
  set(brings)
  if(TARGET ${module})
    get_target_property(aliased ${module} ALIASED_TARGET)
    set(real ${module})
    if(aliased)
      set(real ${aliased})
    endif()
    get_target_property(links ${real} INTERFACE_LINK_LIBRARIES)
    foreach(link IN LISTS links)
      # Qt names its modules with and without the version ("Qt::Gui", "Qt6::Gui").
      if(link MATCHES "^Qt6?::([A-Za-z]+)$")
        list(APPEND brings Qt6::${CMAKE_MATCH_1})
      endif()
    endforeach()
    list(REMOVE_DUPLICATES brings)
  endif()
  string(REPLACE ";" " " line "${module} - ${brings}")
  set_property(GLOBAL APPEND PROPERTY GW_LAYER_TABLE "${line}")
  foreach(link IN LISTS brings)
    gw_record_qt_module(${link})
  endforeach()
endfunction()

# gw_write_layer_table(<file>): one line per library, "<target> <folder> <libraries it may use>",
# and one per Qt module, "<module> - <modules it brings>".
function(gw_write_layer_table file)
  get_property(table GLOBAL PROPERTY GW_LAYER_TABLE)
  list(JOIN table "\n" text)
  file(CONFIGURE OUTPUT ${file} CONTENT
    "# Written by the configure step from each library's stated dependencies.\n${text}\n" @ONLY)
endfunction()

# GW_UNITY_BUILD: each library and test program compiles as a few combined sources of up to
# eight of its own (CMake's unity build). Its sources share most of what they include (Qt's
# headers, the standard library's, GoogleTest's, the layers below), and reading that once per
# eight sources instead of once per source halves the processor time of the build. The
# instrumented and ThreadSanitizer builds of CI use it; the main build does not, as the
# unused-symbol report reads its objects one source each. So a name a source keeps to itself
# (an anonymous namespace, a static) must be unique within its target; a helper two sources
# share lives in a header. A source that must stand alone (a check of what its own includes
# bring) sets SKIP_UNITY_BUILD_INCLUSION.
# gcc reads the parts of a combined source as headers, and warns of their own types that hold
# a type of an anonymous namespace; in a source of its own that is no fault, nor here.
option(GW_UNITY_BUILD "Compile each library and test program as a few combined sources" OFF)
function(gw_unity_build target)
  if(NOT GW_UNITY_BUILD)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

# gw_add_library(<target> [DEPS <libs...>] [PRIVATE_DEPS <libs...>] [EXCLUDE <regex...>])
# Builds every .cpp of the calling folder (subfolders included, except a `qt` subfolder,
# which the caller adds itself) into one static library.
function(gw_add_library target)
  cmake_parse_arguments(GW "" "" "DEPS;PRIVATE_DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(ex IN LISTS GW_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "${ex}")
  endforeach()
  if(NOT srcs)
    # A folder whose code is still all in headers.
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
  else()
    add_library(${target} STATIC ${srcs})
    gw_unity_build(${target})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_compile_options(${target} PRIVATE ${GW_WARNINGS})
  endif()
  gw_library_deps(${target} DEPS ${GW_DEPS} PRIVATE_DEPS ${GW_PRIVATE_DEPS})
endfunction()

# The headers nearly every test source starts with: GoogleTest and the standard library, and for
# the programs on Qt's test library its widgets and test helpers. Under clang (the instrumented
# build) reading them is most of a test source's compile time, so each test program reads them
# once, into a precompiled header of its own (one per program: the programs differ in
# definitions and Qt modules, which a shared one would have to match); its sources then
# compile in a third to half the time. gcc's precompiled headers are no gain here: with
# line tables they are 100-200 MB, and loading (and ccache hashing) one per source costs what
# it saves. The sources still include what they use.
set(GW_TEST_PCH_HEADERS <gtest/gtest.h> <algorithm> <filesystem> <functional> <map> <memory>
    <optional> <string> <vector>)
set(GW_TEST_QT_PCH_HEADERS <QApplication> <QTemporaryDir> <QTest> <QWidget>)

# gw_test_precompiled_headers(<target> <libs it links...>)
function(gw_test_precompiled_headers target)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    return()
  endif()
  set(headers ${GW_TEST_PCH_HEADERS})
  if("Qt6::Test" IN_LIST ARGN)
    list(APPEND headers ${GW_TEST_QT_PCH_HEADERS})
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
  # clang stamps a precompiled header with its build time, which would make every source that
  # reads it miss ccache on the next build.
  target_compile_options(${target} PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
endfunction()

# gw_add_test(<target> DIR <folder under tests/> DEPS <libs...>)
# One GoogleTest executable per tests/ folder; every test is registered with CTest.
function(gw_add_test target)
  cmake_parse_arguments(GW "" "DIR" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${GW_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  # Every test program names a test that hangs, within a bound of its own.
  add_executable(${target} ${srcs} ${PROJECT_SOURCE_DIR}/tests/support/HangWatch.cpp)
  target_compile_options(${target} PRIVATE ${GW_WARNINGS} ${GW_TEST_CXX_FLAGS})
  target_compile_definitions(${target} PRIVATE
    GW_SOURCE_DIR="${PROJECT_SOURCE_DIR}" GW_BINARY_DIR="${PROJECT_BINARY_DIR}")
  target_link_libraries(${target} PRIVATE ${GW_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  gw_test_precompiled_headers(${target} ${GW_DEPS})
  gw_unity_build(${target})
  # Window tests (targets named *_window) share the one X server: they run one at a time, so
  # no window lies over another's screenshot.
  set(lock)
  if(target MATCHES "_window$")
    set(lock RESOURCE_LOCK x_server)
  endif()
  # Each test is labelled with its executable: `ctest -L '^test_db$'` runs one executable's tests.
  # tests/TestProperties.cmake adds labels and locks by test once they are discovered.
  set_property(GLOBAL APPEND PROPERTY GW_TEST_PROGRAMS ${target})
  gtest_discover_tests(${target}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES ${lock} LABELS ${target} ENVIRONMENT "QT_QPA_PLATFORM=offscreen\\;QTWEBENGINE_DISABLE_SANDBOX=1"
    DISCOVERY_TIMEOUT 60)
endfunction()
