# Layers.cmake -- the one table of which layer may use which: includes (checked by
# cmake/CheckLayers.cmake at build time) and links (checked by intro_check_links at configure
# time) run one way, from the programs down to the ground floor:
#   programs -> app -> scene, menu, music -> gfx -> platform seams -> core
# The platform backends sit beside the seams and are seen only by the programs' entry files and
# the tools that run the show.

# The layer of a path: the longest of these prefixes it starts with.
set(INTRO_LAYERS
  platform/soft platform/sdl platform/headless platform/win32 platform/threads platform/web platform
  core data gfx scene menu music app
  tools/common tools/releasekit tools/introtool tools/makeart tools/makesong tools/reductioncheck tools/makerpage testing
  tests bench fuzz)
set(INTRO_BACKENDS platform/soft platform/sdl platform/headless platform/win32 platform/threads platform/web)

# What each layer may use besides itself: exactly what it uses today, nothing held in reserve.
set(allow_core "")
set(allow_platform core)
set(allow_data core)
set(allow_gfx platform core data)
set(allow_scene gfx platform core)
set(allow_menu gfx platform core)
set(allow_music platform core)
set(allow_app scene menu music gfx platform core data)
# The programs' entry files (app/main_*.cpp) pick their backends.
set(allow_app_main app platform platform/sdl platform/soft platform/web platform/win32)
set(allow_platform/soft platform core)
set(allow_platform/headless platform)
set(allow_platform/threads "")
set(allow_platform/sdl platform/soft platform/threads platform)
set(allow_platform/win32 platform/threads platform)
set(allow_platform/web platform/soft platform)
set(allow_tools/common platform core)
set(allow_tools/releasekit tools/common app scene menu music gfx platform core data)
set(allow_tools/makesong tools/common music)
set(allow_tools/reductioncheck tools/common core)
set(allow_tools/makerpage tools/releasekit)
set(allow_tools/makeart tools/common tools/releasekit scene gfx core)
set(allow_tools/introtool tools/common tools/releasekit app scene menu music gfx platform data
  platform/headless platform/soft platform/win32)
set(allow_testing tools/common gfx music platform platform/soft core)
set(allow_tests testing tools/common tools/releasekit tools/introtool tools/makeart tools/makesong app scene menu
  music gfx platform platform/headless platform/soft core data)
set(allow_bench testing app music gfx platform platform/headless platform/soft core data)
set(allow_fuzz testing tools/common tools/releasekit app scene menu music gfx platform/soft core data)

# Sets `out` to the layer of a folder path relative to the repository root ("" for none).
function(intro_layer_of path out)
  set(best "")
  foreach(layer ${INTRO_LAYERS})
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
