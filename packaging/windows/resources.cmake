# resources.cmake -- gives intro.exe and introtool.exe their icon and version resource. The
# resource script is compiled on its own (windres, to a COFF object linked in), so none of the
# C++ compile options reach the resource compiler.

# intro_windows_resource(TARGET DESCRIPTION)
function(intro_windows_resource target description)
  set(RC_NAME ${target})
  set(RC_DESCRIPTION "${description}")
  set(RC_ICON ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../icon/intro.ico)
  set(script ${CMAKE_BINARY_DIR}/resources/${target}.rc)
  set(object ${CMAKE_BINARY_DIR}/resources/${target}_rc.o)
  configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/version.rc.in ${script} @ONLY)
  add_custom_command(OUTPUT ${object}
    COMMAND ${CMAKE_RC_COMPILER} --preprocessor=${CMAKE_C_COMPILER} --preprocessor-arg=-E
            --preprocessor-arg=-xc --preprocessor-arg=-DRC_INVOKED -O coff -i ${script} -o ${object}
    DEPENDS ${script} ${RC_ICON}
    VERBATIM)
  # The rule belongs to this folder's target; the program, made in another folder, waits for it.
  add_custom_target(${target}_resource DEPENDS ${object})
  add_dependencies(${target} ${target}_resource)
  set_source_files_properties(${object} PROPERTIES EXTERNAL_OBJECT TRUE GENERATED TRUE)
  target_sources(${target} PRIVATE ${object})
endfunction()

intro_windows_resource(intro "KESTRAN trainer intro")
intro_windows_resource(introtool "KESTRAN intro: the show headless, and the maker's release commands")
