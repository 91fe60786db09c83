# Installation of the library for hosts: the header, the shared library with
# its SONAME links, a pkg-config file and a CMake package that gives the
# imported target ZD_Word2::ZD_Word2.
#
# Both descriptions are relocatable: they find the installation from their own
# place, so `cmake --install <build> --prefix <anywhere>` gives a working tree.
include(CMakePackageConfigHelpers)

set(ZD_WORD2_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/ZD_Word2)
set(ZD_WORD2_PKGCONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

install(TARGETS ZD_Word2 EXPORT ZD_Word2Targets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT development
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development
  PUBLIC_HEADER DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT development)

# pkg-config: the paths are written relative to the file's own folder
# (${pcfiledir}) unless the install directories were given as absolute paths.
function(word2_pc_path out dir)
  if(IS_ABSOLUTE "${dir}")
    set(${out} "${dir}" PARENT_SCOPE)
  else()
    set(${out} "\${prefix}/${dir}" PARENT_SCOPE)
  endif()
endfunction()
if(IS_ABSOLUTE "${ZD_WORD2_PKGCONFIG_DIR}")
  set(ZD_WORD2_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
else()
  file(RELATIVE_PATH ZD_WORD2_PC_UP "/${ZD_WORD2_PKGCONFIG_DIR}" "/")
  string(REGEX REPLACE "/$" "" ZD_WORD2_PC_UP "${ZD_WORD2_PC_UP}")
  set(ZD_WORD2_PC_PREFIX "\${pcfiledir}/${ZD_WORD2_PC_UP}")
endif()
word2_pc_path(ZD_WORD2_PC_LIBDIR "${CMAKE_INSTALL_LIBDIR}")
word2_pc_path(ZD_WORD2_PC_INCLUDEDIR "${CMAKE_INSTALL_INCLUDEDIR}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/ZD_Word2.pc.in ${CMAKE_BINARY_DIR}/ZD_Word2.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/ZD_Word2.pc
  DESTINATION ${ZD_WORD2_PKGCONFIG_DIR} COMPONENT development)

# CMake package. The library's own dependencies are private to the shared
# library, so the package needs none of them.
install(EXPORT ZD_Word2Targets NAMESPACE ZD_Word2:: FILE ZD_Word2Targets.cmake
  DESTINATION ${ZD_WORD2_CMAKE_DIR} COMPONENT development)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/ZD_Word2Config.cmake.in
  ${CMAKE_BINARY_DIR}/ZD_Word2Config.cmake
  INSTALL_DESTINATION ${ZD_WORD2_CMAKE_DIR}
  NO_SET_AND_CHECK_MACRO NO_CHECK_REQUIRED_COMPONENTS_MACRO)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/ZD_Word2ConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/ZD_Word2Config.cmake ${CMAKE_BINARY_DIR}/ZD_Word2ConfigVersion.cmake
  DESTINATION ${ZD_WORD2_CMAKE_DIR} COMPONENT development)

# Windows: beside the MinGW import library (libZD_Word2.dll.a), the .def file
# of the two entry points and the import library MSVC links (ZD_Word2.lib).
if(WIN32)
  install(FILES ${WORD2_DEF} ${WORD2_MSVC_IMPORT_LIBRARY}
    DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development)
endif()
