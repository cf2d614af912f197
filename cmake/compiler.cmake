# Language levels and flags, alike for every target of the project.

set(CMAKE_C_STANDARD 99)
set(CMAKE_C_EXTENSIONS OFF)
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})

find_program(KOB_CCACHE ccache)
if(KOB_CCACHE)
  set(CMAKE_C_COMPILER_LAUNCHER ${KOB_CCACHE})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${KOB_CCACHE})
endif()

add_compile_options(-Wall -Wextra $<$<COMPILE_LANGUAGE:C,CXX>:-Wpedantic>
                    -Wno-missing-field-initializers -Wno-psabi -Wno-ignored-attributes)

# Floating point gives the same bits everywhere: no fused operations, no x87.
add_compile_options(-ffp-contract=off)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "x86|i686|AMD64")
  add_compile_options(-msse4.2 -mfpmath=sse)
endif()

if(MINGW)
  add_link_options(-static)
  # GCC counts on the registers that its own copy of a template leaves alone, although the linker
  # may pick the copy of another file.
  add_compile_options(-fno-ipa-ra)
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    add_compile_options(-mstackrealign)  # callers align the stack to 4 bytes only
  endif()
endif()

if(KOB_SANITIZERS)
  add_compile_options(-fsanitize=${KOB_SANITIZERS} -fno-sanitize-recover=all -g1)
  add_link_options(-fsanitize=${KOB_SANITIZERS})
endif()
