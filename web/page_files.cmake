# SPDX-License-Identifier: GPL-3.0-or-later
# The web edition's files for the packages that ship it beside the
# programs (the Debian package's docs, the Windows zip): the folder
# ./dev web builds, which a native or cross build cannot make itself.
# Sets web_page_files to the files' paths, empty when the page is not
# built; ./dev package and ./dev windows build it first.
set(WEB_PAGE_DIR ${PROJECT_SOURCE_DIR}/build-web CACHE PATH
  "The built web edition (./dev web) that the packages ship")
set(web_page_names index.html page.js page.css beacon_tools.js)
set(web_page_files)
if(EXISTS ${WEB_PAGE_DIR}/index.html)
  foreach(name IN LISTS web_page_names)
    list(APPEND web_page_files ${WEB_PAGE_DIR}/${name})
  endforeach()
else()
  message(STATUS "The web edition is not in the packages: no ${WEB_PAGE_DIR}/index.html (./dev web builds it)")
endif()
