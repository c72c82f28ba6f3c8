# The Debian package (cpack -G DEB, or scripts/package.sh from a clean build). Dependencies come from the
# binaries; the ones no binary links (Qt's platform plugins, Qt's own translations, an icon theme for the
# tool bars) are named.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvex)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Quorvex developers")
set(CPACK_PACKAGE_CONTACT "Quorvex developers <quorvex@quorvex.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "measure, crawl and audit web sites")
set(CPACK_PACKAGE_DESCRIPTION
    "Quorvex is a desktop tool for site owners and SEO specialists. It keeps lists\n\
of your sites and measures them on the web (pages in the index, back links,\n\
ranks, whois, positions for queries), crawls sites into link databases and\n\
publishes sitemaps, audits sites, checks back links, tests proxies, works on\n\
texts and runs your own Pascal Script scripts.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-translations-l10n, adwaita-icon-theme | breeze-icon-theme")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://quorvex.org/")
include(CPack)
