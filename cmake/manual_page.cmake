# SPDX-License-Identifier: GPL-3.0-or-later
# add_manual_page(NAME COMPONENT)
#
# NAME.1.in beside the calling CMakeLists.txt, filled in by configure_file
# (@VAR@ only, from the caller's variables), compressed as Debian wants it
# and installed to man1 in COMPONENT. gzip -n keeps the name and time out
# of the archive, so a rebuild gives the same bytes.
include(GNUInstallDirs)

function(add_manual_page name component)
  configure_file(${name}.1.in ${name}.1 @ONLY)
  add_custom_command(OUTPUT ${name}.1.gz
    COMMAND gzip -9nkf ${name}.1
    DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/${name}.1
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  add_custom_target(${name}_man ALL DEPENDS ${name}.1.gz)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${name}.1.gz
    DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${component})
endfunction()
