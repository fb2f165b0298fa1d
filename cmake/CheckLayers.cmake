# CheckLayers.cmake -- fails when a source file includes a layer it may not see, so includes
# run one way: programs -> app -> scene, menu, music -> gfx -> core -> the platform seams, and
# the platform backends beside the core, seen only by the programs' entry files.
# Run as: cmake -DSOURCE_DIR=<repo> -P cmake/CheckLayers.cmake

# The layer of a path: the longest of these prefixes it starts with.
set(layers
  platform/soft platform/sdl platform/headless platform/win32 platform/threads platform/web platform
  core data gfx scene menu music app
  tools/common tools/textkit tools/introtool tools/makeart tools/makesong tools/reductioncheck testing tests bench fuzz)
set(backends platform/soft platform/sdl platform/headless platform/win32 platform/threads platform/web)

# What each layer may include besides itself.
set(allow_platform "")
set(allow_core platform)
set(allow_data "")
set(allow_gfx core platform data)
set(allow_scene gfx core platform)
set(allow_menu gfx core platform)
set(allow_music core platform)
set(allow_app scene menu music gfx core platform data)
set(allow_app_main app scene menu music gfx core platform data ${backends})
set(allow_platform/soft platform core)
set(allow_platform/headless platform core)
set(allow_platform/threads "")
set(allow_platform/sdl platform/soft platform/threads platform core)
set(allow_platform/win32 platform/threads platform core)
set(allow_platform/web platform/soft platform core app)
set(allow_tools/common platform core)
set(allow_tools/textkit tools/common menu gfx core platform)
set(allow_tools/makesong tools/common music core platform)
set(allow_tools/reductioncheck tools/common)
set(allow_tools/makeart tools/common scene gfx core platform data)
set(allow_tools/introtool tools/common tools/textkit app scene menu music gfx core platform data ${backends})
set(allow_testing tools/common tools/textkit tools/makeart tools/makesong app scene menu music gfx core platform data ${backends})
set(allow_tests testing ${allow_testing} tools/introtool)
set(allow_bench testing ${allow_testing})
set(allow_fuzz testing ${allow_testing} tools/introtool)

function(layer_of path out)
  set(best "")
  foreach(layer ${layers})
    string(LENGTH "${layer}" n)
    string(FIND "${path}/" "${layer}/" at)
    if(at EQUAL 0)
      string(LENGTH "${best}" bn)
      if(n GREATER bn)
        set(best ${layer})
      endif()
    endif()
  endforeach()
  set(${out} "${best}" PARENT_SCOPE)
endfunction()

file(STRINGS ${SOURCE_DIR}/cmake/layer_exceptions.txt exceptions REGEX "^[^#]")
file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR}
  ${SOURCE_DIR}/platform/*.cpp ${SOURCE_DIR}/platform/*.h ${SOURCE_DIR}/core/*.cpp ${SOURCE_DIR}/core/*.h
  ${SOURCE_DIR}/data/*.cpp ${SOURCE_DIR}/data/*.h ${SOURCE_DIR}/gfx/*.cpp ${SOURCE_DIR}/gfx/*.h
  ${SOURCE_DIR}/scene/*.cpp ${SOURCE_DIR}/scene/*.h ${SOURCE_DIR}/menu/*.cpp ${SOURCE_DIR}/menu/*.h
  ${SOURCE_DIR}/music/*.cpp ${SOURCE_DIR}/music/*.h ${SOURCE_DIR}/app/*.cpp ${SOURCE_DIR}/app/*.h
  ${SOURCE_DIR}/tools/*.cpp ${SOURCE_DIR}/tools/*.h ${SOURCE_DIR}/testing/*.cpp ${SOURCE_DIR}/testing/*.h
  ${SOURCE_DIR}/tests/*.cpp ${SOURCE_DIR}/tests/*.h ${SOURCE_DIR}/bench/*.cpp ${SOURCE_DIR}/bench/*.h
  ${SOURCE_DIR}/fuzz/*.cpp ${SOURCE_DIR}/fuzz/*.h)

set(violations "")
foreach(source ${sources})
  get_filename_component(folder ${source} DIRECTORY)
  layer_of(${folder} from)
  if(from STREQUAL "")
    continue()
  endif()
  set(allowed ${from} ${allow_${from}})
  get_filename_component(name ${source} NAME)
  if(from STREQUAL "app" AND name MATCHES "^main_")
    set(allowed ${from} ${allow_app_main})
  endif()
  file(STRINGS ${SOURCE_DIR}/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"")
  foreach(line ${includes})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]+\"([^\"]+)\".*" "\\1" target "${line}")
    get_filename_component(target_folder ${target} DIRECTORY)
    layer_of("${target_folder}" to)
    if(to STREQUAL "")
      continue()
    endif()
    list(FIND allowed ${to} found)
    if(found EQUAL -1)
      list(FIND exceptions "${source} -> ${target}" excused)
      if(excused EQUAL -1)
        string(APPEND violations "  ${source} (${from}) includes ${target} (${to})\n")
      endif()
    endif()
  endforeach()
endforeach()

if(violations)
  message(FATAL_ERROR "Includes against the layer direction:\n${violations}")
endif()
