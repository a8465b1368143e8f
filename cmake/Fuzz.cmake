# The fuzz targets (LR_FUZZ, clang only) and the soak program.
#
# With LR_FUZZ every target of the build is compiled with ASan, UBSan (float
# casts included) and libFuzzer's coverage, so the loaders and the parser are
# measured where they live; only the fuzzers link libFuzzer's main. Use a build
# folder of its own: `make fuzz` does (build-fuzz).
#
# The soak program is plain (no sanitizer unless the build has one) and out of
# the default build: `make soak` builds it in a release folder of its own.

set(LR_FUZZ_DIR ${CMAKE_SOURCE_DIR}/fuzz)

if(LR_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "LR_FUZZ needs clang (CC=clang CXX=clang++); found ${CMAKE_CXX_COMPILER_ID}")
  endif()
  if(LR_SANITIZE)
    message(FATAL_ERROR "LR_FUZZ brings its own sanitizers; leave LR_SANITIZE off")
  endif()
  set(LR_FUZZ_FLAGS -fsanitize=fuzzer-no-link,address,undefined,float-cast-overflow
                    -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_compile_options(${LR_FUZZ_FLAGS})
  add_link_options(-fsanitize=address,undefined,float-cast-overflow)

  # Targets are named by their link name; `game` is defined later in the tree.
  foreach(target content script)
    add_executable(lr_fuzz_${target} EXCLUDE_FROM_ALL ${LR_FUZZ_DIR}/${target}_fuzzer.cpp
                                                      ${LR_FUZZ_DIR}/FuzzSupport.cpp)
    target_link_libraries(lr_fuzz_${target} PRIVATE game)
    target_link_options(lr_fuzz_${target} PRIVATE -fsanitize=fuzzer)
  endforeach()
  add_custom_target(lr_fuzzers DEPENDS lr_fuzz_content lr_fuzz_script)
endif()

add_executable(lr_soak EXCLUDE_FROM_ALL ${LR_FUZZ_DIR}/soak.cpp)
target_link_libraries(lr_soak PRIVATE game)
