# Our own sound synthesis tool and the game's sounds it makes.
#
# The synthesis engine and the recipes are the `sfx` library (plain C++, no
# engine), which the `sfxgen` tool and the engine tests link. The `sounds`
# target runs the tool into the build folder's generated-assets/audio/gen/,
# where the game's Assets look up every path under audio/gen/; so each build
# folder has its own and none writes into the sources. It runs again only when
# the tool is rebuilt, that is when the engine or a recipe changed. The game
# library waits for it, so anything that runs the game or its tests has the
# sounds.

file(GLOB SFX_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/sfx/*.cpp)
list(FILTER SFX_SOURCES EXCLUDE REGEX ".*/tools/sfx/main\\.cpp$")
add_library(sfx STATIC ${SFX_SOURCES})
target_include_directories(sfx PUBLIC ${CMAKE_SOURCE_DIR})
# No fused multiply-adds: every build type renders the very same samples, so
# a sound does not change with the build it came from.
target_compile_options(sfx PRIVATE -ffp-contract=off)

add_executable(sfxgen ${CMAKE_SOURCE_DIR}/tools/sfx/main.cpp)
target_link_libraries(sfxgen PRIVATE sfx)

# The sounds the game loads; `sfxgen --out` refuses a name it cannot make.
set(SFX_SOUNDS Jump Step Roll GetCoin HitOBJ GetItem Click Music
  PlayerGunShot PlayerHurt PlayerDeath EnemyHurt ZombieDeath BruteDeath CrawlerDeath ShooterMusic)
set(SFX_OUT_DIR ${LR_GENERATED_ASSETS_DIR}/audio/gen)
set(SFX_FILES ${SFX_SOUNDS})
list(TRANSFORM SFX_FILES PREPEND ${SFX_OUT_DIR}/)
list(TRANSFORM SFX_FILES APPEND .wav)

add_custom_command(
  OUTPUT ${SFX_FILES}
  COMMAND sfxgen --out ${SFX_OUT_DIR} ${SFX_SOUNDS}
  DEPENDS sfxgen
  COMMENT "Synthesizing the game's sounds into generated-assets/audio/gen"
  VERBATIM)
add_custom_target(sounds DEPENDS ${SFX_FILES})

add_dependencies(game sounds)
if(TARGET engine_tests)
  target_link_libraries(engine_tests PRIVATE sfx)
  # The tests run the tool itself too.
  add_dependencies(engine_tests sfxgen)
  target_compile_definitions(engine_tests PRIVATE LR_SFXGEN="$<TARGET_FILE:sfxgen>")
endif()
