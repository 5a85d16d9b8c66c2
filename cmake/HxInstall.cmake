# Installing on a Linux desktop (`cmake --install`, `make install`) and the
# Debian package (`make package`, CPack's DEB generator).
#
# Layout under the prefix: the program in bin/, its picture decoder in
# libexec/hoardex/, its data in
# share/hoardex/hxdata/ (found from the program's own place, so the tree can
# be moved), the desktop entry, file types, icons, AppStream metadata, manual
# page and package documents where the desktop looks for them. The icon font
# and jQuery are not installed: the program reads them from Debian's
# fonts-font-awesome and libjs-jquery, which the package depends on.
include(GNUInstallDirs)

set(HX_APP_ID org.hoardex.hoardex)
set(HX_PACKAGE_MAINTAINER "Hoardex developers <maintainers@hoardex.invalid>" CACHE STRING
    "The Debian package's maintainer, \"Name <address>\"")
set(desktop ${PROJECT_SOURCE_DIR}/resources/desktop)
set(generated ${CMAKE_BINARY_DIR}/desktop)

# The icon theme's PNG sizes, drawn from the SVG drawings at build time.
set(HX_ICON_SIZES 16 22 24 32 48 64 128 256 512)
set(icons ${generated}/hicolor)
set(icons_stamp ${generated}/icons.stamp)
add_custom_command(OUTPUT ${icons_stamp}
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen $<TARGET_FILE:hx_iconpainter>
        ${desktop}/${HX_APP_ID}.svg ${icons} apps ${HX_APP_ID} ${HX_ICON_SIZES}
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen $<TARGET_FILE:hx_iconpainter>
        ${desktop}/application-x-hoardex-database.svg ${icons} mimetypes application-x-hoardex-database
        ${HX_ICON_SIZES}
    COMMAND ${CMAKE_COMMAND} -E touch ${icons_stamp}
    DEPENDS hx_iconpainter ${desktop}/${HX_APP_ID}.svg ${desktop}/application-x-hoardex-database.svg
    COMMENT "Drawing the desktop icons")

configure_file(${desktop}/${HX_APP_ID}.metainfo.xml.in ${generated}/${HX_APP_ID}.metainfo.xml @ONLY)
configure_file(${desktop}/hoardex.1.in ${generated}/hoardex.1 @ONLY)
configure_file(${desktop}/changelog.in ${generated}/changelog @ONLY)
# Debian keeps manual pages and changelogs compressed, without a time stamp.
set(compressed_stamp ${generated}/compressed.stamp)
add_custom_command(OUTPUT ${compressed_stamp}
    COMMAND gzip -9nkf ${generated}/hoardex.1 ${generated}/changelog
    COMMAND ${CMAKE_COMMAND} -E touch ${compressed_stamp}
    DEPENDS ${generated}/hoardex.1 ${generated}/changelog
    COMMENT "Compressing the manual page and changelog")
add_custom_target(hx_desktop_files ALL DEPENDS ${icons_stamp} ${compressed_stamp})

install(TARGETS hoardex RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The picture decoder, found from the program's own place.
install(TARGETS hoardex-picture-decoder RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/hoardex)
install(DIRECTORY ${HX_RESOURCES_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/hoardex/hxdata
    PATTERN fonts EXCLUDE
    PATTERN jquery EXCLUDE
    PATTERN .keep EXCLUDE)
install(FILES ${desktop}/${HX_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${desktop}/${HX_APP_ID}.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
install(FILES ${generated}/${HX_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${icons}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES ${desktop}/${HX_APP_ID}.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${desktop}/application-x-hoardex-database.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/mimetypes)
install(FILES ${generated}/hoardex.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${desktop}/copyright ${generated}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/hoardex)

target_compile_definitions(hoardex PRIVATE HX_APP_ID="${HX_APP_ID}")
# The program's link refuses writes to its relocation tables once loaded.
target_link_options(hoardex PRIVATE -Wl,-z,relro -Wl,-z,now)
target_link_options(hoardex-picture-decoder PRIVATE -Wl,-z,relro -Wl,-z,now)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME hoardex)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${HX_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${HX_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "catalogue collections of stamps, coins, books and more")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Hoardex catalogues collections: stamps, coins, books and more than forty
other kinds, or a kind the user defines. One collection is one database
file with a folder of images beside it. Items are entered in a form,
browsed in a grid, list or thumbnails beside a category tree, previewed
as pages, searched, filtered, printed as reports and cards, exchanged as
CSV files and kept in backups.")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Data and plugins the program reads at run time from other packages: the icon
# font, jQuery, and Qt's SVG icon engine for the icons of database fields.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-font-awesome, libjs-jquery, libqt5svg5")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
