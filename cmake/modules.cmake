# Each folder of the library is a module: an object library that names what it stands on.

# The .cpp files in and below the current folder.
macro(kob_find_sources variable)
  file(GLOB_RECURSE ${variable} CONFIGURE_DEPENDS *.cpp)
endmacro()

# Adds each folder in `parent` that has a CMakeLists.txt.
function(kob_add_subdirectories parent)
  file(GLOB lists CONFIGURE_DEPENDS ${parent}/*/CMakeLists.txt)
  foreach(list IN LISTS lists)
    cmake_path(GET list PARENT_PATH folder)
    add_subdirectory(${folder})
  endforeach()
endfunction()

# kob_add_module(<name> [DEPENDS <target>...]) makes kob_<name> from the current folder.
function(kob_add_module name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" DEPENDS)
  kob_find_sources(sources)
  add_library(kob_${name} OBJECT ${sources})
  target_include_directories(kob_${name} PUBLIC ${PROJECT_SOURCE_DIR}
                             ${PROJECT_SOURCE_DIR}/api/include ${PROJECT_BINARY_DIR}/generated)
  target_compile_definitions(kob_${name} PRIVATE KOB_BUILDING_LIBRARY)
  target_link_libraries(kob_${name} PUBLIC ${arg_DEPENDS})
  if(KOB_FUZZERS)
    # Tracing every comparison of a pixel loop slows a fuzzer many times and teaches it nothing.
    target_compile_options(kob_${name} PRIVATE -fsanitize=fuzzer-no-link
                           $<$<NOT:$<STREQUAL:${name},api>>:-fno-sanitize-coverage=trace-cmp>)
  endif()
  set_property(GLOBAL APPEND PROPERTY KOB_MODULES kob_${name})
endfunction()

# kob_embed(<target> <name> <file>) puts a file into the target's read-only data. The generated
# header "embedded/<name>.h" gives its bytes as kob::embedded::<name>().
function(kob_embed target name file)
  cmake_path(ABSOLUTE_PATH file)
  set(stem ${PROJECT_BINARY_DIR}/generated/embedded/${name})
  configure_file(${PROJECT_SOURCE_DIR}/cmake/embedded.S.in ${stem}.S @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/embedded.h.in ${stem}.h @ONLY)
  set_source_files_properties(${stem}.S PROPERTIES OBJECT_DEPENDS ${file})
  target_sources(${target} PRIVATE ${stem}.S)
endfunction()

# kob_embed_program(<target> <name> <file>...) joins OpenCL C files, in the order given, into one
# program for the GPU runtime and embeds it likewise.
function(kob_embed_program target name)
  list(TRANSFORM ARGN PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/ OUTPUT_VARIABLE files)
  set(program ${CMAKE_CURRENT_BINARY_DIR}/${name}.cl)
  add_custom_command(OUTPUT ${program} COMMAND ${CMAKE_COMMAND} -E cat ${files} > ${program}
                     DEPENDS ${files})
  kob_embed(${target} ${name} ${program})
endfunction()

# Joins the modules twice: `kob` is what ships, `kob_internals` opens everything to the project's
# own programs.
function(kob_link_libraries)
  get_property(modules GLOBAL PROPERTY KOB_MODULES)

  add_library(kob_internals STATIC)
  target_link_libraries(kob_internals PUBLIC ${modules})

  add_library(kob SHARED)
  add_library(kob::kob ALIAS kob)
  target_link_libraries(kob PRIVATE ${modules})
  target_include_directories(kob PUBLIC $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/api/include>
                             $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
  if(WIN32)
    set_target_properties(kob PROPERTIES PREFIX "")
  else()
    set_target_properties(kob PROPERTIES VERSION ${PROJECT_VERSION}
                          SOVERSION ${PROJECT_VERSION_MAJOR})
    target_link_options(kob PRIVATE LINKER:--version-script=${PROJECT_SOURCE_DIR}/cmake/kob.map)
  endif()
endfunction()
