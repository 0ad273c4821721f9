# Run by CPack after the files are staged and before they are packed: every staged file and
# folder gets the time of SOURCE_DATE_EPOCH (the commit's time, set by cmake/package.sh) and a
# fixed mode, so the archive's entries do not carry the time or umask of the build.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  message(FATAL_ERROR "SOURCE_DATE_EPOCH is not set (cmake/package.sh sets it)")
endif()
foreach(dir IN LISTS CPACK_TEMPORARY_INSTALL_DIRECTORY CPACK_TEMPORARY_DIRECTORY)
  if(dir AND IS_DIRECTORY "${dir}")
    execute_process(COMMAND find "${dir}" -type d -exec chmod 0755 {} +
                    COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND find "${dir}" -type f -exec chmod 0644 {} +
                    COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND find "${dir}" -exec touch -h -d "@$ENV{SOURCE_DATE_EPOCH}" {} +
                    COMMAND_ERROR_IS_FATAL ANY)
  endif()
endforeach()
