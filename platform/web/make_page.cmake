# Writes intro.html: the page template with the page's scripts (joined in order, minified), the module (its raw
# deflate stream from deflate_module.py, as base64), the
# version, the licence texts and the icon (the first ball of the show's starfield, as PNG) put in. TEST_PAGE=ON makes the page built for the tests, which reads
# its address's parameters (intro_page.js); the shipped page is made with TEST_PAGE=OFF.
# cmake -DWASM=intro.wasm.deflate -DTEMPLATE=intro.html.in -DSCRIPTS="show_driver.js;intro_page.js" -DVERSION=1.0.0
#       -DLICENSE=LICENSE -DNOTICES=THIRD-PARTY.txt -DESBUILD=esbuild -DTEST_PAGE=OFF
#       -DBALLS=balls.gif -DCONVERT=convert -DOUT=intro.html -P
execute_process(COMMAND base64 -w0 ${WASM} OUTPUT_VARIABLE encoded RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "cannot encode ${WASM}")
endif()
if(TEST_PAGE)
  set(test_page true)
else()
  set(test_page false)
endif()
# The minifier drops the comments, shortens the names and, in the shipped page, the test-only
# code that INTRO_TEST_PAGE guards. Its output depends on nothing but the scripts.
set(joined ${OUT}.js)
file(WRITE ${joined} "")
foreach(part ${SCRIPTS})
  file(READ ${part} text)
  file(APPEND ${joined} "${text}")
endforeach()
execute_process(COMMAND ${ESBUILD} ${joined} --minify --define:INTRO_TEST_PAGE=${test_page} --log-level=warning
                OUTPUT_VARIABLE script RESULT_VARIABLE failed)
file(REMOVE ${joined})
if(failed)
  message(FATAL_ERROR "cannot minify ${SCRIPTS}")
endif()
# No date or time in the PNG: the same balls give the same page.
execute_process(COMMAND ${CONVERT} ${BALLS} -crop 64x64+0+0 +repage -strip -define png:exclude-chunks=date,time png:-
                COMMAND base64 -w0 OUTPUT_VARIABLE icon RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "cannot make the icon from ${BALLS}")
endif()
file(READ ${TEMPLATE} page)
file(READ ${LICENSE} licence)
file(READ ${NOTICES} notices)
string(REPLACE "@INTRO_SCRIPT@" "${script}" page "${page}")
string(REPLACE "@INTRO_VERSION@" "${VERSION}" page "${page}")
string(REPLACE "@INTRO_LICENSE@" "${licence}" page "${page}")
string(REPLACE "@INTRO_NOTICES@" "${notices}" page "${page}")
string(REPLACE "@INTRO_ICON_BASE64@" "${icon}" page "${page}")
string(REPLACE "@INTRO_WASM_BASE64@" "${encoded}" page "${page}")
file(WRITE ${OUT} "${page}")
