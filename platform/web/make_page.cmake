# Writes intro.html: the page template with the page script and the module (base64) put in.
# cmake -DWASM=intro.wasm -DTEMPLATE=intro.html.in -DSCRIPT=intro_page.js -DOUT=intro.html -P
execute_process(COMMAND base64 -w0 ${WASM} OUTPUT_VARIABLE encoded RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "cannot encode ${WASM}")
endif()
file(READ ${TEMPLATE} page)
file(READ ${SCRIPT} script)
string(REPLACE "@INTRO_SCRIPT@" "${script}" page "${page}")
string(REPLACE "@INTRO_WASM_BASE64@" "${encoded}" page "${page}")
file(WRITE ${OUT} "${page}")
