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

# What lintian is told about the package, with the reasons, in the package alone.
file(READ "${CPACK_QUINTARO_SOURCE_DIR}/packaging/lintian-overrides" overrides)
file(MAKE_DIRECTORY "${staged}/share/lintian/overrides")
file(WRITE "${staged}/share/lintian/overrides/quintaro" "${overrides}")
file(CHMOD "${staged}/share/lintian/overrides/quintaro"
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
