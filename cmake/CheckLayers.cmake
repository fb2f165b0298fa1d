# CheckLayers.cmake -- fails when a source file includes a layer it may not see (the table is in
# cmake/Layers.cmake), so includes run one way.
# Run as: cmake -DSOURCE_DIR=<repo> -P cmake/CheckLayers.cmake

include(${CMAKE_CURRENT_LIST_DIR}/Layers.cmake)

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
  intro_layer_of(${folder} from)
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
    intro_layer_of("${target_folder}" to)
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
