# Helpers every subsystem folder uses, so that a folder's CMakeLists stays a few lines long.
#
#   qx_library(NAME <target> DIR <folder> [DEPS <libs...>])
#       A static library of every .cpp/.h in <folder> (not recursive).
#   qx_tests(NAME <target> DIR <folder> LABEL <label> [DEPS <libs...>] [QT_CORE | QT_GUI] [COST <n>]
#            [LOCKS <names...>] [SHARDS <n>])
#       A GoogleTest executable of every .cpp in <folder>, registered with CTest under <label>: as one test
#       that runs all its cases in one process, or one test per case with QUORVEX_TEST_PER_CASE.
#       QT_CORE runs the tests inside a QCoreApplication, QT_GUI inside a QApplication; every test runs
#       under the offscreen platform. COST <n> (about its seconds under the sanitizers) has CTest start a
#       long program among the first, so that it does not run alone at the end. The test sees QX_TEST_DATA_DIR (<folder>/data) and QX_SOURCE_DIR.
#       LOCKS: CTest never runs two test programs holding one of these names at once ("soffice": an office
#       suite's cold start is the heaviest child a test starts, and several at once starve each other).
#       SHARDS <n>: the program is registered as <n> tests (<target>_1 ... <target>_<n>), each running every
#       n-th case (GoogleTest's sharding), which run side by side: for a program whose cases together take
#       minutes under the sanitizers on a loaded machine, where one process would come near its time limit.
#   qx_benchmark(NAME <target> SOURCES <files...> [DEPS <libs...>])
#       A Google Benchmark program; built by the test command, never run by it.
#   qx_fuzzer(NAME <target> SOURCES <files...> [DEPS <libs...>] [SECONDS <n>] [LABEL <label>] [SEEDS <dir>])
#       A libFuzzer target (QUORVEX_FUZZ builds only); CTest runs it for <n> seconds, or for
#       QUORVEX_FUZZ_SECONDS when that is set (a longer search before a change to a parser lands). It starts from the
#       committed seed files in <dir> (read, never written); what it finds goes to a corpus in the build.
#   qx_output_check(<tool> LABEL <label> ARGS <args...>)
#       A test that runs the console driver <tool> with <args> (a command that prints) on a fresh data root,
#       once normally and once with its output on /dev/full, where it must not end with 0
#       (scripts/tests/test_full_output.py). Not in the ThreadSanitizer build.

# Precompiled headers: four are made once per build (cmake/pch/), and every library and test program reuses
# the one that fits it: window libraries "gui", other libraries "core", window tests "guitest", other tests
# "test"; benchmarks and fuzzers that of the libraries they drive. Parsing the Qt and GoogleTest headers was
# most of the time of every unit. The programs compile without them. QUORVEX_PCH=OFF builds without any (a
# file includes every header it uses).
function(qx_define_pch)
  if(NOT QUORVEX_PCH)
    return()
  endif()
  foreach(_kind core gui test guitest)
    add_library(qx_pch_${_kind} OBJECT ${PROJECT_SOURCE_DIR}/cmake/pch/pch.cpp)
    target_include_directories(qx_pch_${_kind} PRIVATE ${PROJECT_SOURCE_DIR})
    target_precompile_headers(qx_pch_${_kind} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/pch/${_kind}.h)
    # Every consumer is position-independent code (Qt asks for it), and a header must be precompiled so too.
    set_target_properties(qx_pch_${_kind} PROPERTIES POSITION_INDEPENDENT_CODE ON UNITY_BUILD OFF AUTOMOC OFF)
  endforeach()
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # Without the headers' times in the file, the compiler cache can hand a stored header to another tree.
    foreach(_kind core gui test guitest)
      target_compile_options(qx_pch_${_kind} PRIVATE -Xclang -fno-pch-timestamp)
    endforeach()
  endif()
  foreach(_kind test guitest)
    qx_test_code_options(qx_pch_${_kind})
  endforeach()
  qx_fuzz_coverage(qx_pch_core)
  target_link_libraries(qx_pch_core PRIVATE Qt6::Core)
  target_link_libraries(qx_pch_gui PRIVATE Qt6::Widgets)
  target_link_libraries(qx_pch_test PRIVATE Qt6::Core GTest::gtest)
  target_link_libraries(qx_pch_guitest PRIVATE Qt6::Widgets GTest::gtest)
endfunction()

# libFuzzer's coverage, in the libraries a fuzzer can reach (every library but the windows'); the fuzz
# targets add the driver. Tests and windows are built without it: it only slowed them. A precompiled header
# must match its users, so the core one gets it too.
function(qx_fuzz_coverage TARGET)
  if(QUORVEX_FUZZ)
    target_compile_options(${TARGET} PRIVATE -fsanitize=fuzzer-no-link)
  endif()
endfunction()

# A test program's own code is compiled without optimisation in every build: the code under test keeps the
# build's optimisation (it lives in the libraries), while optimising the test cases and GoogleTest's macros
# cost a third of an optimised build. A test's precompiled header must match, so it gets the same options.
function(qx_test_code_options TARGET)
  target_compile_options(${TARGET} PRIVATE $<$<CONFIG:RelWithDebInfo,Release,MinSizeRel>:-O0>)
endfunction()

function(qx_use_pch TARGET KIND)
  if(QUORVEX_PCH)
    target_precompile_headers(${TARGET} REUSE_FROM qx_pch_${KIND})
  endif()
endfunction()

# The precompiled header a target's libraries allow: the windows' one only when it links the widgets, directly
# or through a library of ours that does (QX_LINKS_WIDGETS, set by qx_library). A header made with a library
# the target does not link is refused by g++ (its QT_*_LIB macros differ) and would pull in headers of a
# library the target never links.
function(qx_pch_kind_for OUT)
  set(_kind core)
  foreach(_dep ${ARGN})
    if(_dep STREQUAL "Qt6::Widgets")
      set(_kind gui)
    elseif(TARGET ${_dep})
      get_target_property(_widgets ${_dep} QX_LINKS_WIDGETS)
      if(_widgets)
        set(_kind gui)
      endif()
    endif()
  endforeach()
  set(${OUT} ${_kind} PARENT_SCOPE)
endfunction()

# A benchmark or a fuzzer is compiled as the libraries it drives are, so it takes their precompiled header.
function(qx_use_library_pch TARGET)
  qx_pch_kind_for(_kind ${ARGN})
  qx_use_pch(${TARGET} ${_kind})
endfunction()

# moc runs only for targets with a file that declares Q_OBJECT, Q_GADGET or Q_NAMESPACE: on the others its
# step would cost a process and an empty compile, two of every three targets here. The check runs when
# CMake configures: a file that gains its first Q_OBJECT in a target without one needs a re-run of cmake
# (the link then fails with "undefined reference to vtable").
function(qx_automoc_when_needed TARGET)
  foreach(_f ${ARGN})
    file(STRINGS ${_f} _hits REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE" LIMIT_COUNT 1)
    if(_hits)
      return()
    endif()
  endforeach()
  set_target_properties(${TARGET} PROPERTIES AUTOMOC OFF)
endfunction()

# qx_all_targets(<out>): every target the project's folders define.
function(qx_all_targets out)
  set(_all)
  set(_dirs ${PROJECT_SOURCE_DIR})
  while(_dirs)
    list(POP_FRONT _dirs _dir)
    get_property(_subdirs DIRECTORY ${_dir} PROPERTY SUBDIRECTORIES)
    list(APPEND _dirs ${_subdirs})
    get_property(_targets DIRECTORY ${_dir} PROPERTY BUILDSYSTEM_TARGETS)
    list(APPEND _all ${_targets})
  endwhile()
  set(${out} ${_all} PARENT_SCOPE)
endfunction()

# Every target that runs moc runs it through cmake/moc.sh.in (see there); called once, after every folder.
function(qx_moc_own_includes_only)
  get_target_property(QX_REAL_MOC Qt6::moc LOCATION)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/moc.sh.in ${PROJECT_BINARY_DIR}/qx-moc @ONLY
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  qx_all_targets(_targets)
  foreach(_t ${_targets})
    get_target_property(_moc ${_t} AUTOMOC)
    if(_moc)
      set_target_properties(${_t} PROPERTIES AUTOMOC_EXECUTABLE ${PROJECT_BINARY_DIR}/qx-moc)
    endif()
  endforeach()
endfunction()

# Every executable that is not a test, a benchmark or a fuzzer: linked by lld without the functions it cannot
# reach and without the shared libraries only those called (see QUORVEX_LEAN_PROGRAMS).
function(qx_lean_programs)
  qx_all_targets(_targets)
  foreach(_t ${_targets})
    get_target_property(_type ${_t} TYPE)
    get_target_property(_test ${_t} QX_TEST_PROGRAM)
    if(_type STREQUAL "EXECUTABLE" AND NOT _test)
      target_link_options(${_t} PRIVATE -fuse-ld=lld -Wl,--gc-sections -Wl,--as-needed)
    endif()
  endforeach()
endfunction()

function(qx_library)
  cmake_parse_arguments(A "" "NAME;DIR" "DEPS" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS ${A_DIR}/*.cpp ${A_DIR}/*.h)
  add_library(${A_NAME} STATIC ${_src})
  qx_automoc_when_needed(${A_NAME} ${_src})
  # One include root for the whole project: an include line names the header's path from it.
  target_include_directories(${A_NAME} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${A_NAME} PUBLIC ${A_DEPS})
  # A dropped failure (a save, a commit, a query) is an error, not a warning.
  target_compile_options(${A_NAME} PRIVATE -Wall -Wextra -Werror=unused-result)
  qx_pch_kind_for(_kind ${A_DEPS})
  if(_kind STREQUAL "gui")
    set_target_properties(${A_NAME} PROPERTIES QX_LINKS_WIDGETS ON)
  endif()
  qx_use_pch(${A_NAME} ${_kind})
  if(_kind STREQUAL "core")
    # The core header is made with the fuzzers' coverage, and its users must match it.
    qx_fuzz_coverage(${A_NAME})
  endif()
endfunction()

function(qx_tests)
  cmake_parse_arguments(A "QT_CORE;QT_GUI" "NAME;DIR;LABEL;COST;PLATFORM;SHARDS" "DEPS;LOCKS" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS ${A_DIR}/*.cpp ${A_DIR}/*.h)
  if(A_QT_GUI)
    add_executable(${A_NAME} ${_src} ${PROJECT_SOURCE_DIR}/cmake/test_main_gui.cpp)
    target_link_libraries(${A_NAME} PRIVATE ${A_DEPS} Qt6::Widgets GTest::gtest GTest::gmock)
  elseif(A_QT_CORE)
    add_executable(${A_NAME} ${_src} ${PROJECT_SOURCE_DIR}/cmake/test_main_core.cpp)
    target_link_libraries(${A_NAME} PRIVATE ${A_DEPS} Qt6::Core GTest::gtest GTest::gmock)
  else()
    add_executable(${A_NAME} ${_src})
    target_link_libraries(${A_NAME} PRIVATE ${A_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  endif()
  qx_automoc_when_needed(${A_NAME} ${_src})
  set_target_properties(${A_NAME} PROPERTIES QX_TEST_PROGRAM ON)
  qx_test_code_options(${A_NAME})
  if(A_QT_GUI)
    qx_use_pch(${A_NAME} guitest)
  else()
    qx_use_pch(${A_NAME} test)
  endif()
  target_include_directories(${A_NAME} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_definitions(${A_NAME} PRIVATE QX_TEST_DATA_DIR="${A_DIR}/data"
                                                QX_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  # PLATFORM: the platform with its options ("offscreen:configfile=<screens.json>").
  if(A_PLATFORM)
    set(_env "QT_QPA_PLATFORM=${A_PLATFORM}")
  else()
    set(_env "QT_QPA_PLATFORM=offscreen")
  endif()
  set(_props LABELS "${A_LABEL}" ENVIRONMENT "${_env}")
  if(A_LOCKS)
    list(APPEND _props RESOURCE_LOCK "${A_LOCKS}")
  endif()
  if(QUORVEX_TSAN)
    # Reports about ordering that happens inside libraries built without ThreadSanitizer. Qt hands its
    # posted events (a queued signal's call) from thread to thread under its own futex-based lock, out of
    # sight: the event made by a worker and freed by the main thread after delivery looks like a race on
    # the heap block. Allocations and copies made from inside such libraries are therefore not tracked;
    # races in our own code are still reported.
    list(APPEND _props ENVIRONMENT_MODIFICATION "TSAN_OPTIONS=set:halt_on_error=1 ignore_noninstrumented_modules=1 suppressions=${PROJECT_SOURCE_DIR}/cmake/tsan.supp")
  endif()
  if(QUORVEX_TEST_PER_CASE)
    gtest_discover_tests(${A_NAME}
      DISCOVERY_TIMEOUT 60
      PROPERTIES ${_props})
  elseif(A_SHARDS)
    if(A_COST)
      math(EXPR _cost "${A_COST} / ${A_SHARDS}")
      list(APPEND _props COST ${_cost})
    endif()
    foreach(_i RANGE 1 ${A_SHARDS})
      math(EXPR _index "${_i} - 1")
      add_test(NAME ${A_NAME}_${_i} COMMAND ${A_NAME})
      set_tests_properties(${A_NAME}_${_i} PROPERTIES ${_props})
      set_property(TEST ${A_NAME}_${_i} APPEND PROPERTY ENVIRONMENT
                   "GTEST_TOTAL_SHARDS=${A_SHARDS}" "GTEST_SHARD_INDEX=${_index}")
    endforeach()
  else()
    add_test(NAME ${A_NAME} COMMAND ${A_NAME})
    if(A_COST)
      list(APPEND _props COST ${A_COST})
    endif()
    set_tests_properties(${A_NAME} PROPERTIES ${_props})
  endif()
endfunction()

function(qx_benchmark)
  if(NOT QUORVEX_BENCH)
    return()
  endif()
  cmake_parse_arguments(A "" "NAME" "SOURCES;DEPS" ${ARGN})
  add_executable(${A_NAME} ${A_SOURCES})
  qx_automoc_when_needed(${A_NAME} ${A_SOURCES})
  set_target_properties(${A_NAME} PROPERTIES QX_TEST_PROGRAM ON)
  target_link_libraries(${A_NAME} PRIVATE ${A_DEPS} benchmark::benchmark)
  qx_use_library_pch(${A_NAME} ${A_DEPS})
endfunction()

function(qx_fuzzer)
  if(NOT QUORVEX_FUZZ)
    return()
  endif()
  cmake_parse_arguments(A "" "NAME;SECONDS;LABEL;SEEDS" "SOURCES;DEPS" ${ARGN})
  if(NOT A_SECONDS)
    set(A_SECONDS 20)
  endif()
  if(QUORVEX_FUZZ_SECONDS)
    set(A_SECONDS ${QUORVEX_FUZZ_SECONDS})
  endif()
  if(NOT A_LABEL)
    set(A_LABEL fuzz)
  endif()
  add_executable(${A_NAME} ${A_SOURCES})
  qx_automoc_when_needed(${A_NAME} ${A_SOURCES})
  # Compiled with the libraries' coverage (as their precompiled header is), linked with libFuzzer's driver.
  qx_fuzz_coverage(${A_NAME})
  target_link_options(${A_NAME} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${A_NAME} PRIVATE ${A_DEPS})
  qx_use_library_pch(${A_NAME} ${A_DEPS})
  set(_corpus ${CMAKE_CURRENT_BINARY_DIR}/${A_NAME}_corpus)
  file(MAKE_DIRECTORY ${_corpus})
  set(_seeds "")
  if(A_SEEDS)
    if(NOT IS_DIRECTORY ${A_SEEDS})
      message(FATAL_ERROR "qx_fuzzer(${A_NAME}): no seed folder ${A_SEEDS}")
    endif()
    set(_seeds ${A_SEEDS})
  endif()
  # libFuzzer writes new inputs to the first folder only: the seeds stay as committed.
  add_test(NAME ${A_NAME}
           COMMAND ${A_NAME} -max_total_time=${A_SECONDS} -max_len=65536 -rss_limit_mb=2048 ${_corpus} ${_seeds})
  set_tests_properties(${A_NAME} PROPERTIES LABELS "fuzz;${A_LABEL}" TIMEOUT 600)
endfunction()

function(qx_output_check TOOL)
  cmake_parse_arguments(A "" "LABEL" "ARGS" ${ARGN})
  if(QUORVEX_TSAN)
    return()
  endif()
  add_test(NAME ${TOOL}.FailsWhenItsOutputCannotBeWritten
           COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/scripts/tests/test_full_output.py
                   $<TARGET_FILE:${TOOL}> ${A_ARGS})
  set_tests_properties(${TOOL}.FailsWhenItsOutputCannotBeWritten PROPERTIES LABELS "${A_LABEL}")
endfunction()

#   qx_subsystem(<name> [SKIP <folders...>])
#       An INTERFACE target <name> for a subsystem folder, and add_subdirectory for every child folder that
#       has a CMakeLists.txt (each module links itself into <name>); ui/ only when the windows are built.
function(qx_subsystem NAME)
  cmake_parse_arguments(A "" "" "SKIP" ${ARGN})
  add_library(${NAME} INTERFACE)
  file(GLOB _modules LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(_m ${_modules})
    get_filename_component(_name ${_m} NAME)
    if(NOT IS_DIRECTORY ${_m} OR NOT EXISTS ${_m}/CMakeLists.txt OR _name IN_LIST A_SKIP)
      continue()
    endif()
    if(_name STREQUAL "ui" AND NOT QUORVEX_UI)
      continue()
    endif()
    add_subdirectory(${_name})
  endforeach()
endfunction()
