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

# Stripped as Debian strips: the compiler's version notes go too.
if(CPACK_QUINTARO_STRIP)
    file(GLOB_RECURSE staged_files LIST_DIRECTORIES false "${staged}/*")
    foreach(f IN LISTS staged_files)
        file(READ "${f}" magic LIMIT 4 HEX)
        if(magic STREQUAL "7f454c46" AND NOT IS_SYMLINK "${f}")
            execute_process(COMMAND "${CPACK_QUINTARO_STRIP}" --remove-section=.comment
                                    --remove-section=.note "${f}"
                            RESULT_VARIABLE failed ERROR_VARIABLE error)
            if(failed)
                message(FATAL_ERROR "DebianLayout.cmake: cannot strip ${f}: ${error}")
            endif()
        endif()
    endforeach()
endif()
