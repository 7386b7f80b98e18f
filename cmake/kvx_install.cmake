# What `cmake --install` puts where, under the prefix (CMAKE_INSTALL_PREFIX):
#   bin/                          kvxmaker, kvxtest, kvxconv
#   share/kvx/                    naples.kvx (and its guides), kvxfont.pcx, conclude.txt
#   include/kvx/                  GRAPH.h, KVX_USE.h and what they include,
#                                 with the platform headers programs use
#   lib/                          libkvx_font.a, libkvx_graph.a, libkvx_platform.a
#   lib/pkgconfig/kvx.pc          pkg-config --cflags --libs kvx
#   lib/cmake/kvx/                find_package(kvx): kvx::font, kvx::graph,
#                                 kvx::platform, kvx::kvxconv
#   share/man/man1/               the three programs' manual pages
#   share/applications/, share/icons/hicolor/48x48/apps/
#                                 the editor's menu entry and icon
#   share/doc/kvx/                copyright (the MIT license), changelog
# (lib/ is lib/<triplet> under /usr on Debian, as GNUInstallDirs has it.)
# tests/install checks the installed tree against its table of paths.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(KVX_INSTALL_DATA ${CMAKE_INSTALL_DATADIR}/kvx)
set(KVX_INSTALL_INCLUDE ${CMAKE_INSTALL_INCLUDEDIR}/kvx)
set(KVX_INSTALL_CMAKE ${CMAKE_INSTALL_LIBDIR}/cmake/kvx)
set(KVX_INSTALL_DOC ${CMAKE_INSTALL_DATADIR}/doc/kvx)

# The programs.
set(kvx_programs kvxconv)
if(TARGET kvxmaker)
  list(APPEND kvx_programs kvxmaker kvxtest)
endif()
install(TARGETS ${kvx_programs} EXPORT kvx_targets RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The files they ship with, as the build makes them.
install(FILES ${KVX_SHARE_DIR}/naples.kvx ${KVX_SHARE_DIR}/naples.kvx.guides ${KVX_SHARE_DIR}/kvxfont.pcx
  ${KVX_SHARE_DIR}/conclude.txt
  DESTINATION ${KVX_INSTALL_DATA})

# The libraries for programs of one's own, as kvx::font, kvx::graph and
# kvx::platform, in the build tree too.
foreach(part font graph platform)
  add_library(kvx::${part} ALIAS kvx_${part})
  set_target_properties(kvx_${part} PROPERTIES EXPORT_NAME ${part})
  target_include_directories(kvx_${part} INTERFACE $<INSTALL_INTERFACE:${KVX_INSTALL_INCLUDE}>)
endforeach()
install(TARGETS kvx_font kvx_graph kvx_platform EXPORT kvx_targets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES
  font/KVX_USE.h
  graph/GRAPH.h graph/graph_cursor.h graph/graph_draw.h graph/graph_effects.h graph/graph_palette.h
  graph/graph_pcx.h
  platform/pc_console.h platform/pc_dac.h platform/pc_data.h platform/pc_files.h platform/pc_keyboard.h
  platform/pc_memory.h platform/pc_mouse.h platform/pc_session.h platform/pc_video.h
  DESTINATION ${KVX_INSTALL_INCLUDE})
install(EXPORT kvx_targets NAMESPACE kvx:: FILE kvx-targets.cmake DESTINATION ${KVX_INSTALL_CMAKE})
configure_package_config_file(data/install/kvx-config.cmake.in ${CMAKE_BINARY_DIR}/install/kvx-config.cmake
  INSTALL_DESTINATION ${KVX_INSTALL_CMAKE} PATH_VARS KVX_INSTALL_DATA)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/install/kvx-config-version.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/install/kvx-config.cmake ${CMAKE_BINARY_DIR}/install/kvx-config-version.cmake
  DESTINATION ${KVX_INSTALL_CMAKE})
# pkg-config: the prefix found from where the file lies, so that an install
# under another prefix (cmake --install --prefix) holds.
file(RELATIVE_PATH KVX_PC_TO_PREFIX /root/${CMAKE_INSTALL_LIBDIR}/pkgconfig /root)
configure_file(data/install/kvx.pc.in ${CMAKE_BINARY_DIR}/install/kvx.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/install/kvx.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# The manual pages, compressed (without a time stamp), and the changelog.
configure_file(data/install/changelog.in ${CMAKE_BINARY_DIR}/install/changelog @ONLY)
set(kvx_compressed)
foreach(source ${CMAKE_SOURCE_DIR}/docs/man/kvxmaker.1 ${CMAKE_SOURCE_DIR}/docs/man/kvxtest.1
    ${CMAKE_SOURCE_DIR}/docs/man/kvxconv.1 ${CMAKE_BINARY_DIR}/install/changelog)
  get_filename_component(name ${source} NAME)
  set(packed ${CMAKE_BINARY_DIR}/install/${name}.gz)
  add_custom_command(OUTPUT ${packed}
    COMMAND sh -c "gzip -9nc \"$0\" > \"$1\"" ${source} ${packed}
    DEPENDS ${source} VERBATIM)
  list(APPEND kvx_compressed ${packed})
endforeach()
add_custom_target(kvx_install_files ALL DEPENDS ${kvx_compressed})
install(FILES ${CMAKE_BINARY_DIR}/install/kvxconv.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
if(TARGET kvxmaker)
  install(FILES ${CMAKE_BINARY_DIR}/install/kvxmaker.1.gz ${CMAKE_BINARY_DIR}/install/kvxtest.1.gz
    DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  # The editor in the desktop's menu, with its icon (tools/kvxicon).
  install(FILES data/install/kvxmaker.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${CMAKE_BINARY_DIR}/install/kvxmaker.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/48x48/apps)
endif()
install(FILES data/install/copyright ${CMAKE_BINARY_DIR}/install/changelog.gz DESTINATION ${KVX_INSTALL_DOC})
