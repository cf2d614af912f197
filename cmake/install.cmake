include(CMakePackageConfigHelpers)

set(package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/kob)
install(TARGETS kob EXPORT kob)
install(DIRECTORY api/include/kob TYPE INCLUDE)
install(EXPORT kob NAMESPACE kob:: FILE kob-config.cmake DESTINATION ${package_dir})
write_basic_package_version_file(kob-config-version.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/kob-config-version.cmake DESTINATION ${package_dir})

# The pkg-config file finds everything from its own place, so any --prefix works.
file(RELATIVE_PATH include_from_lib ${CMAKE_INSTALL_FULL_LIBDIR} ${CMAKE_INSTALL_FULL_INCLUDEDIR})
configure_file(cmake/kob.pc.in kob.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/kob.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
