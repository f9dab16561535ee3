# `cmake --install`: the public headers, the runtime libraries, the pack
# builder, a CMake package and a pkg-config file, so that user programs build
# outside this tree:
#
#   find_package(Vexlang REQUIRED)
#   target_link_libraries(game PRIVATE Vexlang::main)   # main() and the runtime
#   vexlang_append_pack(game FILES player.png)
#
#   c++ -std=c++20 game.cpp $(pkg-config --cflags --libs vexlang)
#
# Included at the end of the root CMakeLists.txt, once every folder has added
# its sources and libraries to `vexlang`: the runtime is a static library, so
# its users link its dependencies too, and they are read from the target here
# rather than listed twice.

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(VXL_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Vexlang)

# The public headers need C++20; programs that link the runtime get it too.
target_compile_features(vexlang PUBLIC cxx_std_20)

set_target_properties(vexlang_main PROPERTIES EXPORT_NAME main)
install(TARGETS vexlang vexlang_main EXPORT VexlangTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(TARGETS vxlpack EXPORT VexlangTargets RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/vxl DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
  FILES_MATCHING PATTERN "*.h")
install(EXPORT VexlangTargets NAMESPACE Vexlang:: DESTINATION ${VXL_CMAKE_DIR})

# The dependencies, as the package must find them again and as pkg-config
# names them.
set(dependency_lookups "")
set(pc_requires "")
set(pc_libs "")
get_target_property(runtime_links vexlang LINK_LIBRARIES)
foreach(item IN LISTS runtime_links)
  if(item MATCHES "^PkgConfig::(.+)$")
    set(prefix ${CMAKE_MATCH_1})
    set(module ${${prefix}_MODULE_NAME})
    if(NOT module)
      # pkg-config names no module for a lookup of several; the folder that
      # made it names them in VXL_PKG_MODULES_<prefix>.
      set(module ${VXL_PKG_MODULES_${prefix}})
    endif()
    if(NOT module)
      message(WARNING "The runtime links ${item}, whose pkg-config module is unknown")
      continue()
    endif()
    list(JOIN module " " module_words)
    string(APPEND dependency_lookups "pkg_check_modules(${prefix} REQUIRED QUIET IMPORTED_TARGET ${module_words})\n")
    list(APPEND pc_requires ${module})
  elseif(item STREQUAL "OpenGL::GL")
    string(APPEND dependency_lookups "find_dependency(OpenGL COMPONENTS OpenGL)\n")
    list(APPEND pc_requires gl)
  elseif(item STREQUAL "Threads::Threads")
    string(APPEND dependency_lookups "find_dependency(Threads)\n")
    list(APPEND pc_libs -pthread)
  elseif(item MATCHES "^([A-Za-z0-9_]+)::")
    set(package ${CMAKE_MATCH_1})
    string(APPEND dependency_lookups "find_dependency(${package})\n")
    set(modules_PNG libpng)
    set(modules_ZLIB zlib)
    set(modules_JPEG libjpeg)
    if(DEFINED modules_${package})
      list(APPEND pc_requires ${modules_${package}})
    else()
      message(WARNING "vexlang.pc lacks ${item}: name its pkg-config module in ${CMAKE_CURRENT_LIST_FILE}")
    endif()
  elseif(NOT item MATCHES "^(\\$<|::@)")
    list(APPEND pc_libs -l${item})
  endif()
endforeach()
list(REMOVE_DUPLICATES pc_requires)
list(JOIN pc_requires " " VXL_PC_REQUIRES)
list(JOIN pc_libs " " VXL_PC_LIBS)
set(VXL_DEPENDENCY_LOOKUPS "${dependency_lookups}")

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/VexlangConfig.cmake.in
  ${PROJECT_BINARY_DIR}/VexlangConfig.cmake
  INSTALL_DESTINATION ${VXL_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/VexlangConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/VexlangConfig.cmake ${PROJECT_BINARY_DIR}/VexlangConfigVersion.cmake
  ${PROJECT_SOURCE_DIR}/cmake/VexlangPack.cmake
  DESTINATION ${VXL_CMAKE_DIR})

# The prefix is taken from the .pc file's own place, so that an installed
# tree can be moved.
string(REGEX REPLACE "[^/]+" ".." VXL_PC_PREFIX_FROM_PCDIR "${CMAKE_INSTALL_LIBDIR}/pkgconfig")
configure_file(${PROJECT_SOURCE_DIR}/cmake/vexlang.pc.in ${PROJECT_BINARY_DIR}/vexlang.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/vexlang.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
