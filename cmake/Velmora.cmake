# Shared build settings and the helpers that define Velmora's libraries and tests.

set(VELMORA_WARNINGS -Wall -Wextra)
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  # Classes set themselves up through Initialize overloads of their own
  # parameters, which hide their base's on purpose.
  list(APPEND VELMORA_WARNINGS -Wno-overloaded-virtual)
endif()
if(VELMORA_WERROR AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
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
  else()
    # A subsystem with headers only (or none yet): nothing of it is private.
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${include_dirs})
    target_link_libraries(${target} INTERFACE ${ARG_DEPENDS} ${ARG_PRIVATE_DEPENDS})
  endif()
endfunction()
