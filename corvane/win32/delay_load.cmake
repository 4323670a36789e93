# SPDX-License-Identifier: GPL-3.0-or-later
# Makes delay-import libraries for the window's system DLLs: corvane.exe
# then loads user32, gdi32, comctl32 and comdlg32 at the first call into
# them, which --print never makes. Each library holds exactly the functions that
# LIBRARY (the window code) imports from that DLL.
#   cmake -DNM=... -DDLLTOOL=... -DLIBRARY=... -DMINGW_LIB=... -DOUT=...
#         -DDLLS="user32;gdi32;comctl32;comdlg32" -P delay_load.cmake
execute_process(COMMAND ${NM} -u ${LIBRARY} OUTPUT_VARIABLE undefined
  COMMAND_ERROR_IS_FATAL ANY)
string(REGEX MATCHALL "__imp_[A-Za-z0-9_]+" wanted "${undefined}")
list(REMOVE_DUPLICATES wanted)
file(MAKE_DIRECTORY ${OUT})
foreach(dll ${DLLS})
  execute_process(COMMAND ${NM} -g --defined-only ${MINGW_LIB}/lib${dll}.a
    OUTPUT_VARIABLE defined COMMAND_ERROR_IS_FATAL ANY)
  set(def "LIBRARY ${dll}.dll\nEXPORTS\n")
  foreach(symbol ${wanted})
    string(REGEX MATCH " I ${symbol}\n" found "${defined}")
    if(found)
      string(REPLACE "__imp_" "" name ${symbol})
      string(APPEND def "${name}\n")
    endif()
  endforeach()
  file(WRITE ${OUT}/${dll}.def "${def}")
  execute_process(COMMAND ${DLLTOOL} --input-def ${OUT}/${dll}.def
    --dllname ${dll}.dll --output-delaylib ${OUT}/lib${dll}_delay.a
    COMMAND_ERROR_IS_FATAL ANY)
endforeach()
