find_package(ZLIB REQUIRED)

# Header-only packages are reached through a folder of links, so that a cross compiler sees them
# without seeing the rest of the host's headers.
function(kob_add_header_package target folder header)
  find_path(KOB_${folder}_DIR ${folder}/${header} PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH ${ARGN})
  if(KOB_${folder}_DIR)
    set(links ${PROJECT_BINARY_DIR}/packages)
    file(MAKE_DIRECTORY ${links})
    file(CREATE_LINK ${KOB_${folder}_DIR}/${folder} ${links}/${folder} SYMBOLIC)
    add_library(${target} INTERFACE)
    target_include_directories(${target} SYSTEM INTERFACE ${links})
  endif()
endfunction()

kob_add_header_package(kob_stb stb stb_image.h)
kob_add_header_package(kob_opencl CL cl.h)

# A native build picks its instruction set at run time; a cross build has its baseline alone.
kob_add_header_package(kob_highway hwy highway.h REQUIRED)
# Under a sanitizer Highway would turn on assertions that need its library.
target_compile_definitions(kob_highway INTERFACE HWY_DISABLE_PCLMUL_AES HWY_IS_DEBUG_BUILD=0)
if(CMAKE_CROSSCOMPILING OR NOT CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64")
  target_compile_definitions(kob_highway INTERFACE HWY_COMPILE_ONLY_STATIC)
else()
  set(KOB_SIMD_DISPATCH ON)
endif()
