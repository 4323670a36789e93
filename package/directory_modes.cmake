# SPDX-License-Identifier: GPL-3.0-or-later
# Run by CPack between installing into its staging folder and packing it:
# folders made on the way got the umask of whoever builds the package;
# in the package they are rwxr-xr-x.
file(GLOB_RECURSE entries LIST_DIRECTORIES true
  "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
foreach(entry IN LISTS entries)
  if(IS_DIRECTORY "${entry}" AND NOT IS_SYMLINK "${entry}")
    file(CHMOD "${entry}" PERMISSIONS
      OWNER_READ OWNER_WRITE OWNER_EXECUTE
      GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  endif()
endforeach()
