# SPDX-License-Identifier: GPL-3.0-or-later
# A test of the normal suite, where Emscripten is installed: the web
# edition still builds from the cores as they stand (in build/web-check/,
# apart from the page ./dev web makes). A change to a core's functions,
# or a C++ library feature that Emscripten's libc++ lacks, fails here and
# not only in the page's own tests, which ./dev test runs later.
# The sanitizer build has nothing to add to it.
find_program(WEB_EMCMAKE emcmake)
if(WEB_EMCMAKE AND NOT SANITIZE)
  set(web_check ${CMAKE_BINARY_DIR}/web-check)
  add_test(NAME web.build
    COMMAND ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs
      sh -c "${WEB_EMCMAKE} ${CMAKE_COMMAND} -S '${PROJECT_SOURCE_DIR}' -B '${web_check}' -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null && ${CMAKE_COMMAND} --build '${web_check}' --parallel 2")
endif()
