# The Debian package, made by CPack from what `cmake --install` puts under
# /usr (scripts/package.sh, or: cmake --preset package && cmake --build
# build/package && cpack --preset package). Its dependencies are the
# libraries dpkg-shlibdeps finds the programs linked against.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kvx)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The KVX font toolkit developers")
set(CPACK_PACKAGE_CONTACT "KVX font toolkit developers <kvx@example.org>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "bitmap-font toolkit for the 320x200, 256-colour VGA mode")
# The extended description; CPack puts the summary before it, a space before
# each line and " ." for the empty one.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "KVX is for people who draw fonts for retro games and demos that run in the
PC's VGA mode 13h. It holds the font editor kvxmaker (paint glyphs on a
magnified grid, 1- and 8-bit fonts, five spacing options, glyphs and
palettes from PCX pictures), the demo kvxtest and the converter kvxconv
(.kvx to and from BDF, PSF, yaff, PNG sheets, BMFont, C source and more).

The font core (the Lettra class, .kvx files) and the mode-13h graphics
library come as static libraries with their headers, a pkg-config file
(kvx) and a CMake package (find_package(kvx)), for programs of one's own.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
# Nothing but what the install rules name; no source package.
set(CPACK_SOURCE_GENERATOR "")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
include(CPack)
