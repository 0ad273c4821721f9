# The texts that travel with the plug-in (dist/: the help notebook, the two example templates,
# the read-me), written into <build>/release/ as the user gets them: code page 932, CR LF.
# The help notebook's test reads them there; the release archive takes them from there.
set(QIRO_RELEASE_TEXTS QiroOrvel.stk title.template body.template "お読みください.txt")
set(QIRO_RELEASE_DIR ${PROJECT_BINARY_DIR}/release)
set(release_outputs)
foreach(name IN LISTS QIRO_RELEASE_TEXTS)
  add_custom_command(OUTPUT "${QIRO_RELEASE_DIR}/${name}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${QIRO_RELEASE_DIR}"
    COMMAND bash "${PROJECT_SOURCE_DIR}/cmake/cp932-crlf.sh" "${PROJECT_SOURCE_DIR}/dist/${name}"
      "${QIRO_RELEASE_DIR}/${name}"
    DEPENDS "${PROJECT_SOURCE_DIR}/dist/${name}" "${PROJECT_SOURCE_DIR}/cmake/cp932-crlf.sh"
    VERBATIM)
  list(APPEND release_outputs "${QIRO_RELEASE_DIR}/${name}")
endforeach()
add_custom_target(release_texts ALL DEPENDS ${release_outputs})
