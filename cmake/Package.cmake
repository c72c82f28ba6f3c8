# The Debian package (cpack -G DEB, or scripts/package.sh from a clean build). Dependencies come from the
# binaries; the ones no binary links are named: xdg-utils (links and files open through xdg-open and
# xdg-mime), Qt's SVG icon engine (loaded at run time for the theme's tool-bar icons), Qt's own translations
# (message-box buttons, file dialogs in the interface's language) and an icon theme. The X11 platform plugin is
# part of libqt6gui6, which the binaries link.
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
set(CPACK_DEBIAN_PACKAGE_DEPENDS "xdg-utils, libqt6svg6, qt6-translations-l10n, adwaita-icon-theme | breeze-icon-theme")
# Wayland sessions without XWayland; the open dictionaries the dictionary window can build its morphology and
# synonym bases from.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "qt6-wayland, lttoolbox, apertium-rus-ukr, apertium-eng-spa, mythes-ru, mythes-en-us")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://quorvex.org/")
include(CPack)
