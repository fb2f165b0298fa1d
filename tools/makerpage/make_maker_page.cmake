# Writes maker.html: the page template with its style, its scripts, the kit's worker, the fonts
# sheet (base64 PNG), and the kit's module and the three pristine programs (each gzip -9n, then
# base64) put in; fails when the page comes out larger than MAX_BYTES.
# cmake -DTEMPLATE=maker.html.in -DSTYLE=maker.css -DSCRIPTS="a.js;b.js" -DWORKER=kit_worker.js
#       -DKIT=maker_kit.wasm -DPROGRAM_EXE=intro.exe -DPROGRAM_LINUX=intro -DPROGRAM_PAGE=intro.html
#       -DFONTS=fonts.png -DVERSION=1.0.0 -DLICENSE=LICENSE -DNOTICES=THIRD-PARTY.txt
#       -DMAX_BYTES=1500000 -DOUT=maker.html -P make_maker_page.cmake

# gzip without a name or a time in its header, so the same input gives the same bytes.
function(packed file out)
  execute_process(COMMAND gzip -9nc ${file} COMMAND base64 -w0 OUTPUT_VARIABLE encoded RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "cannot pack ${file}")
  endif()
  set(${out} "${encoded}" PARENT_SCOPE)
endfunction()

file(READ ${TEMPLATE} page)
file(READ ${STYLE} style)
file(READ ${WORKER} worker)
file(READ ${LICENSE} licence)
file(READ ${NOTICES} notices)
set(script "")
foreach(part ${SCRIPTS})
  file(READ ${part} text)
  string(APPEND script "${text}")
endforeach()
execute_process(COMMAND base64 -w0 ${FONTS} OUTPUT_VARIABLE fonts RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "cannot encode ${FONTS}")
endif()
packed(${KIT} kit)
packed(${PROGRAM_EXE} exe)
packed(${PROGRAM_LINUX} linux)
packed(${PROGRAM_PAGE} web)

string(REPLACE "@MAKER_STYLE@" "${style}" page "${page}")
string(REPLACE "@MAKER_WORKER@" "${worker}" page "${page}")
string(REPLACE "@MAKER_SCRIPT@" "${script}" page "${page}")
string(REPLACE "@MAKER_VERSION@" "${VERSION}" page "${page}")
string(REPLACE "@MAKER_LICENSE@" "${licence}" page "${page}")
string(REPLACE "@MAKER_NOTICES@" "${notices}" page "${page}")
string(REPLACE "@MAKER_FONTS_BASE64@" "${fonts}" page "${page}")
string(REPLACE "@MAKER_KIT@" "${kit}" page "${page}")
string(REPLACE "@MAKER_PROGRAM_EXE@" "${exe}" page "${page}")
string(REPLACE "@MAKER_PROGRAM_LINUX@" "${linux}" page "${page}")
string(REPLACE "@MAKER_PROGRAM_PAGE@" "${web}" page "${page}")
string(LENGTH "${page}" size)
if(size GREATER MAX_BYTES)
  message(FATAL_ERROR "maker.html would be ${size} bytes, over its limit of ${MAX_BYTES}")
endif()
file(WRITE ${OUT} "${page}")
message(STATUS "maker.html: ${size} bytes (limit ${MAX_BYTES})")
