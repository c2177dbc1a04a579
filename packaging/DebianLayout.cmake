# Run by CPack on the staged files before it packs them: Debian keeps the commands of
# games in /usr/games, while an install from source (`cmake --install`) keeps bin/.
# The launcher finds the game and its data relative to itself, and games/ lies at the
# same depth as bin/, so the move needs nothing else.
set(staged "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr")
if(NOT EXISTS "${staged}/bin/quintaro")
    message(FATAL_ERROR "DebianLayout.cmake: no staged ${staged}/bin/quintaro")
endif()
file(MAKE_DIRECTORY "${staged}/games")
file(RENAME "${staged}/bin/quintaro" "${staged}/games/quintaro")
file(GLOB left "${staged}/bin/*")
if(NOT left)
    file(REMOVE_RECURSE "${staged}/bin")
endif()
