# Writes intro.html: the page template with the page script, the module (base64), the version and
# the licence texts put in.
# cmake -DWASM=intro.wasm -DTEMPLATE=intro.html.in -DSCRIPT=intro_page.js -DVERSION=1.0.0
#       -DLICENSE=LICENSE -DNOTICES=THIRD-PARTY.txt -DOUT=intro.html -P
execute_process(COMMAND base64 -w0 ${WASM} OUTPUT_VARIABLE encoded RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "cannot encode ${WASM}")
endif()
file(READ ${TEMPLATE} page)
file(READ ${SCRIPT} script)
# The page carries its script without the comment lines and the indentation (the source keeps
# them): a few KB that the one-file page, at most 300 KB, needs for its module.
string(REGEX REPLACE "(^|\n)[ \t]*//[^\n]*" "" script "${script}")
string(REGEX REPLACE "\n[ \t]+" "\n" script "${script}")
file(READ ${LICENSE} licence)
file(READ ${NOTICES} notices)
string(REPLACE "@INTRO_SCRIPT@" "${script}" page "${page}")
string(REPLACE "@INTRO_VERSION@" "${VERSION}" page "${page}")
string(REPLACE "@INTRO_LICENSE@" "${licence}" page "${page}")
string(REPLACE "@INTRO_NOTICES@" "${notices}" page "${page}")
string(REPLACE "@INTRO_WASM_BASE64@" "${encoded}" page "${page}")
file(WRITE ${OUT} "${page}")
