# Shared build settings and the helpers that define Velmora's libraries and tests.

set(VELMORA_WARNINGS -Wall -Wextra)
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  # Classes set themselves up through Initialize overloads of their own
  # parameters, which hide their base's on purpose.
  list(APPEND VELMORA_WARNINGS -Wno-overloaded-virtual)
endif()
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # Sources compiled in batches include one another's anonymous-namespace
  # fixtures, which GCC only excuses in the main file. GCC 12 reports
  # out-of-bounds copies inside std::string's operator+ that cannot happen
  # (its bug 105651), more often once batches inline across sources; ASan
  # checks the real bounds at run time.
  list(APPEND VELMORA_WARNINGS -Wno-subobject-linkage)
  if(CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    list(APPEND VELMORA_WARNINGS -Wno-array-bounds)
  endif()
endif()
if(VELMORA_WERROR)
  list(APPEND VELMORA_WARNINGS -Werror)
endif()

if(VELMORA_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

if(VELMORA_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
  # GCC warns that TSan does not model std::atomic_thread_fence (the fences we
  # use pair with atomic accesses that TSan does see), and its instrumentation
  # makes the array-bounds analysis report copies that cannot overflow.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-Wno-tsan -Wno-array-bounds -Wno-stringop-overread -Wno-stringop-overflow)
  endif()
endif()

if(VELMORA_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

find_package(Threads REQUIRED)
# Every source is compiled for threads, so that the precompiled headers that
# targets share see the same predefined macros.
add_compile_options(-pthread)
add_link_options(-pthread)

# Build cost. Optimised builds keep line tables only (a failing test's stack
# still names functions, files and lines) unless full debug information is
# asked for; mold (or lld for clang) links when installed.
option(VELMORA_FULL_DEBUG_INFO "Full debug information in RelWithDebInfo builds" OFF)
# The sanitizer builds optimise less: they compile faster and their checks
# read more plainly, and they are run for the checks, not for speed.
set(velmora_optimise -O2)
if(VELMORA_SANITIZE OR VELMORA_TSAN OR VELMORA_FUZZ)
  set(velmora_optimise -O1)
endif()
# The test binaries' own sources are compiled at -O1 in the optimised build: they
# drive the libraries, which keep the program's optimisation, and -O1 cuts
# about a fifth of their compile time.
set(velmora_tests_optimise)
if(CMAKE_BUILD_TYPE STREQUAL "RelWithDebInfo" AND velmora_optimise STREQUAL "-O2")
  set(velmora_tests_optimise -O1)
endif()
if(NOT VELMORA_FULL_DEBUG_INFO)
  set(CMAKE_C_FLAGS_RELWITHDEBINFO "${velmora_optimise} -g1 -DNDEBUG")
  set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "${velmora_optimise} -g1 -DNDEBUG")
endif()
find_program(VELMORA_MOLD mold)
if(VELMORA_MOLD)
  add_link_options(-fuse-ld=mold)
elseif(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  find_program(VELMORA_LLD ld.lld)
  if(VELMORA_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()

# Precompiled headers: the standard library everywhere, Qt Widgets in the
# libraries that build on it, GoogleTest in the tests. Sources are compiled
# in batches (unity builds) unless VELMORA_UNITY_BUILD is off.
option(VELMORA_PRECOMPILED_HEADERS "Precompile the heavy common headers" ON)
option(VELMORA_UNITY_BUILD "Compile sources in batches" ON)
set(VELMORA_PCH_DIR "${CMAKE_CURRENT_LIST_DIR}/precompiled")
if(VELMORA_PRECOMPILED_HEADERS AND VELMORA_CCACHE)
  # What ccache needs to cache a source that uses a precompiled header.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-fpch-preprocess)
  elseif(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    add_compile_options("SHELL:-Xclang -fno-pch-timestamp")
  endif()
endif()

# One precompiled header per kind of target, compiled once by a small host
# target and reused by every target of that kind: libraries (position-
# independent code) and test binaries (position-independent executables),
# each with or without Qt Widgets.
function(velmora_precompiled_host out qt tests)
  set(host VelmoraPrecompiled)
  set(pch "${VELMORA_PCH_DIR}/StandardLibrary.h")
  if(qt)
    string(APPEND host Qt)
    list(APPEND pch "${VELMORA_PCH_DIR}/QtWidgets.h")
  endif()
  if(tests)
    string(APPEND host Tests)
    list(APPEND pch "${VELMORA_PCH_DIR}/GoogleTest.h")
  endif()
  if(NOT TARGET ${host})
    if(tests)
      add_executable(${host} "${VELMORA_PCH_DIR}/PrecompiledHostMain.cpp")
      find_package(GTest REQUIRED)
      target_link_libraries(${host} PRIVATE GTest::gtest)
    else()
      add_library(${host} OBJECT "${VELMORA_PCH_DIR}/PrecompiledHost.cpp")
    endif()
    if(qt)
      find_package(Qt6 REQUIRED COMPONENTS Widgets)
      target_link_libraries(${host} PRIVATE Qt6::Widgets)
    endif()
    target_compile_options(${host} PRIVATE ${VELMORA_WARNINGS})
    if(tests)
      target_compile_options(${host} PRIVATE ${velmora_tests_optimise})
    endif()
    target_precompile_headers(${host} PRIVATE ${pch})
  endif()
  set(${out} ${host} PARENT_SCOPE)
endfunction()

# velmora_build_cost(<target> [QT] [TESTS])
function(velmora_build_cost target)
  cmake_parse_arguments(ARG "QT;TESTS" "" "" ${ARGN})
  if(ARG_TESTS)
    target_compile_options(${target} PRIVATE ${velmora_tests_optimise})
  endif()
  if(VELMORA_PRECOMPILED_HEADERS)
    velmora_precompiled_host(host "${ARG_QT}" "${ARG_TESTS}")
    target_precompile_headers(${target} REUSE_FROM ${host})
  endif()
  if(VELMORA_UNITY_BUILD)
    velmora_unity_groups(${target})
  endif()
endfunction()

# Sources that would collide in one translation unit (the same file-local
# name, or macros and X11 headers that leak into the next source) go into
# different batches: velmora_unity_groups marks a target, and
# velmora_form_unity_batches, called once at the end of the top-level
# CMakeLists.txt, lets scripts/unity-groups.py read every marked target's
# sources in one run. After adding such a name to an existing source,
# configure again.
# The system's python3 first: a version manager's shim on the PATH costs a
# second a start.
find_program(VELMORA_PYTHON python3 HINTS /usr/bin)
function(velmora_unity_groups target)
  if(NOT VELMORA_UNITY_BUILD)
    return()
  endif()
  if(NOT VELMORA_PYTHON)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 1)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  set_property(GLOBAL APPEND PROPERTY VELMORA_UNITY_TARGETS ${target})
endfunction()

function(velmora_form_unity_batches)
  get_property(targets GLOBAL PROPERTY VELMORA_UNITY_TARGETS)
  if(NOT targets)
    return()
  endif()
  set(manifest "${CMAKE_BINARY_DIR}/unity-sources.txt")
  set(out "${CMAKE_BINARY_DIR}/unity-batches.txt")
  set(lines "")
  foreach(target IN LISTS targets)
    get_target_property(sources ${target} SOURCES)
    list(FILTER sources INCLUDE REGEX "\\.cpp$")
    foreach(source IN LISTS sources)
      string(APPEND lines "${target}\t${source}\n")
    endforeach()
  endforeach()
  file(WRITE "${manifest}" "${lines}")
  set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               "${PROJECT_SOURCE_DIR}/scripts/unity-groups.py")
  execute_process(COMMAND "${VELMORA_PYTHON}" "${PROJECT_SOURCE_DIR}/scripts/unity-groups.py" 8 "${manifest}" "${out}"
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "scripts/unity-groups.py failed")
  endif()
  file(STRINGS "${out}" batches)
  foreach(line IN LISTS batches)
    string(REPLACE "\t" ";" fields "${line}")
    list(GET fields 0 target)
    list(GET fields 1 group)
    list(GET fields 2 source)
    set_source_files_properties("${source}" TARGET_DIRECTORY ${target} PROPERTIES UNITY_GROUP "${target}_${group}")
  endforeach()
endfunction()

# Whether a target builds on Qt, directly or through one of its libraries.
function(velmora_uses_qt out)
  set(result OFF)
  foreach(dep IN LISTS ARGN)
    if(dep MATCHES "^Qt6::")
      set(result ON)
    elseif(TARGET ${dep})
      get_property(qt TARGET ${dep} PROPERTY VELMORA_USES_QT)
      if(qt)
        set(result ON)
      endif()
    endif()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# velmora_add_library(<target> [DEPENDS <libraries...>] [PRIVATE_DEPENDS <libraries...>])
# One subsystem = one static library made of every source in its folder and
# its sub-folders (one sub-folder per concern). Every folder that holds headers
# is on the include path, so sources include a header by its bare name.
# DEPENDS names the libraries whose types the library's own headers expose
# (their headers and links pass on to the library's users); PRIVATE_DEPENDS
# names those only its sources use. A subsystem names every library it
# includes from: scripts/check-includes.py checks the include lines against
# these two lists.
function(velmora_add_library target)
  cmake_parse_arguments(ARG "" "" "DEPENDS;PRIVATE_DEPENDS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  set(include_dirs "${CMAKE_CURRENT_SOURCE_DIR}")
  foreach(header IN LISTS headers)
    get_filename_component(dir "${header}" DIRECTORY)
    list(APPEND include_dirs "${dir}")
  endforeach()
  list(REMOVE_DUPLICATES include_dirs)
  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${include_dirs})
    target_link_libraries(${target} PUBLIC ${ARG_DEPENDS} PRIVATE ${ARG_PRIVATE_DEPENDS})
    target_compile_options(${target} PRIVATE ${VELMORA_WARNINGS})
    velmora_uses_qt(qt ${ARG_DEPENDS} ${ARG_PRIVATE_DEPENDS})
    set_property(TARGET ${target} PROPERTY VELMORA_USES_QT ${qt})
    if(qt)
      velmora_build_cost(${target} QT)
    else()
      velmora_build_cost(${target})
    endif()
  else()
    # A subsystem with headers only (or none yet): nothing of it is private.
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${include_dirs})
    target_link_libraries(${target} INTERFACE ${ARG_DEPENDS} ${ARG_PRIVATE_DEPENDS})
    velmora_uses_qt(qt ${ARG_DEPENDS} ${ARG_PRIVATE_DEPENDS})
    set_property(TARGET ${target} PROPERTY VELMORA_USES_QT ${qt})
  endif()
endfunction()
