# Proves the layer order holds: compiles one-include probes with the include
# path each layer's sources really get (written by engine/CMakeLists.txt) and
# checks that every include below or beside the layer is taken and every
# include above it is refused as a missing file.
#   cmake -DCXX=<compiler> -DPATHS=<layer include paths> -DWORK=<dir> -P LayerProbe.cmake
include(${PATHS})

# layer | header | taken or refused
set(cases
  "core|engine/core/World.h|taken"
  "core|engine/scene/Assets.h|refused"
  "core|engine/input/Input.h|refused"
  "physics|engine/prefs/PrefStore.h|taken"
  "physics|engine/scene/SceneLoader.h|refused"
  "physics|engine/nav/NavMesh.h|refused"
  "nav|engine/physics/Physics.h|taken"
  "nav|engine/nav/Crowd.h|taken"
  "nav|engine/scene/Assets.h|refused"
  "scene|engine/nav/NavMesh.h|taken"
  "scene|engine/physics/Physics.h|taken"
  "scene|engine/anim/Animator.h|refused"
  "audio|engine/ui/Canvas.h|refused"
  "ui|engine/audio/AudioSource.h|taken"
  "ui|engine/render/UiOverlay.h|refused"
  "render|engine/ui/Canvas.h|taken"
  "render|engine/app/App.h|refused"
  "render|engine/services/Advertising.h|refused"
  "services|engine/render/Renderer.h|taken"
  "services|engine/app/App.h|refused"
  "app|engine/services/TamperResistantClock.h|taken"
  "app|engine/render/RenderWorld.h|taken")

file(MAKE_DIRECTORY ${WORK})
set(failures "")
foreach(case ${cases})
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 layer)
  list(GET parts 1 header)
  list(GET parts 2 expected)
  string(MAKE_C_IDENTIFIER "${layer}_${header}" stem)
  set(probe ${WORK}/${stem}.cpp)
  file(WRITE ${probe} "#include \"${header}\"\n")
  # Preprocessing is where an include is found or missed.
  set(flags -std=c++20 -E -o ${WORK}/${stem}.ii)
  foreach(dir ${LR_LAYER_INCLUDES_${layer}})
    list(APPEND flags -I${dir})
  endforeach()
  execute_process(COMMAND ${CXX} ${flags} ${probe}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  # GCC says "HEADER: No such file or directory", clang "'HEADER' file not found".
  string(FIND "${out}" "${header}: No such file or directory" missing)
  if(missing EQUAL -1)
    string(FIND "${out}" "'${header}' file not found" missing)
  endif()
  if(expected STREQUAL "taken" AND NOT rc EQUAL 0)
    string(APPEND failures "${layer} should include ${header}:\n${out}\n")
  elseif(expected STREQUAL "refused" AND (rc EQUAL 0 OR missing EQUAL -1))
    string(APPEND failures "${layer} should not see ${header} (exit ${rc}):\n${out}\n")
  else()
    message(STATUS "${layer}: ${header} ${expected}")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
