# Checks the shipped plug-in: at most MAX_BYTES bytes, and only system DLLs imported (a user
# copies the one file into the editor's folder; no runtime DLL travels with it).
#   cmake -DDLL=... -DMAX_BYTES=... -DOBJDUMP=... -P check-plugin-dll.cmake
cmake_minimum_required(VERSION 3.20)
file(SIZE "${DLL}" bytes)
message(STATUS "${DLL}: ${bytes} bytes (limit ${MAX_BYTES})")
if(bytes GREATER MAX_BYTES)
  message(FATAL_ERROR "the plug-in is ${bytes} bytes, more than ${MAX_BYTES}")
endif()

execute_process(COMMAND "${OBJDUMP}" -p "${DLL}" OUTPUT_VARIABLE headers RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${OBJDUMP} could not read ${DLL}")
endif()
string(REGEX MATCHALL "DLL Name: [^\r\n]+" imports "${headers}")
if(NOT imports)
  message(FATAL_ERROR "no imports found in ${DLL}")
endif()
set(system kernel32.dll user32.dll advapi32.dll gdi32.dll comctl32.dll comdlg32.dll shell32.dll
  ole32.dll msvcrt.dll)
foreach(line IN LISTS imports)
  string(REGEX REPLACE "DLL Name: " "" name "${line}")
  string(STRIP "${name}" name)
  string(TOLOWER "${name}" lower)
  message(STATUS "imports ${name}")
  if(NOT lower IN_LIST system)
    message(FATAL_ERROR "the plug-in imports ${name}, which is no system DLL")
  endif()
endforeach()
