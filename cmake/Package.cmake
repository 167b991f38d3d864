# The Debian package: `cpack -G DEB` (or the `package` target) in a build
# folder makes zvkinstallplugin_<version>_amd64.deb, which puts the plug-in
# library and zvk-installer side by side into /usr/lib/mozilla/plugins, the
# folder NPAPI browsers scan for every user, with the package's copyright and
# changelog in /usr/share/doc/zvkinstallplugin. It holds the `plugin`
# component and its own `debian` component (left out of `cmake --install`
# without --component).

set(ZVK_DOC_FOLDER /usr/share/doc/zvkinstallplugin)
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in ${PROJECT_BINARY_DIR}/packaging/changelog @ONLY)
# Debian keeps changelogs gzip-compressed, without a time stamp in the header
# (-n), so the same changelog always gives the same bytes.
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/packaging/changelog.gz
                   COMMAND gzip -9nc ${PROJECT_BINARY_DIR}/packaging/changelog > changelog.gz
                   DEPENDS ${PROJECT_BINARY_DIR}/packaging/changelog
                   WORKING_DIRECTORY ${PROJECT_BINARY_DIR}/packaging VERBATIM)
add_custom_target(zvk_package_files ALL DEPENDS ${PROJECT_BINARY_DIR}/packaging/changelog.gz)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${PROJECT_BINARY_DIR}/packaging/changelog.gz
        DESTINATION ${ZVK_DOC_FOLDER} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
        COMPONENT debian EXCLUDE_FROM_ALL)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zvkinstallplugin)
set(CPACK_PACKAGE_VENDOR "Fenno Lark")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Fenno Lark <packages@fennolark.com>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr/lib/mozilla/plugins)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL plugin debian)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION web)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The synopsis, then the long description; CPack puts the leading space in
# front of every further line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "browser plug-in that installs the vendor's main plug-in
An NPAPI plug-in (MIME type application/x-zvkinstallplugin) for the vendor's
web pages on their own domains. It reports its own version and the version
of the vendor's main plug-in installed for the user, and downloads an
installer package through the browser and installs it into the user's
~/.mozilla/plugins with zvk-installer, reporting progress to the page.

On Debian 12, qutebrowser with its QtWebKit backend loads it when started
with plug-ins on: qutebrowser --backend webkit -s content.plugins true.")
include(CPack)
