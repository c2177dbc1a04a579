# Install rules of the program, included from src/app. The game keeps its roster in its
# current directory, so on Unix the installed bin/quintaro is a launcher
# (src/app/launcher) that starts the real program in a per-user data folder; the program
# itself lives in libexec/quintaro, its pictures and cues in share/quintaro, where it
# reads them unless its folder holds a file of the same name.
include(GNUInstallDirs)

set(packaging_dir "${PROJECT_SOURCE_DIR}/packaging")
set(media_dir "${PROJECT_SOURCE_DIR}/data")
set(game_dir "${CMAKE_INSTALL_LIBEXECDIR}/quintaro")
set(data_dir "${CMAKE_INSTALL_DATADIR}/quintaro")
install(TARGETS quintaro quintaro_failure_box RUNTIME DESTINATION "${game_dir}")

# The launcher finds the program, and the program its data, relative to itself, so an
# installed tree can be moved (or staged with DESTDIR, or unpacked from the package
# anywhere) as a whole.
file(RELATIVE_PATH launcher_to_game "${CMAKE_INSTALL_FULL_BINDIR}"
     "${CMAKE_INSTALL_FULL_LIBEXECDIR}/quintaro/quintaro")
file(RELATIVE_PATH launcher_to_box "${CMAKE_INSTALL_FULL_BINDIR}"
     "${CMAKE_INSTALL_FULL_LIBEXECDIR}/quintaro/quintaro-failure-box")
file(RELATIVE_PATH launcher_to_data "${CMAKE_INSTALL_FULL_BINDIR}"
     "${CMAKE_INSTALL_FULL_DATADIR}/quintaro")
file(RELATIVE_PATH game_to_data "${CMAKE_INSTALL_FULL_LIBEXECDIR}/quintaro"
     "${CMAKE_INSTALL_FULL_DATADIR}/quintaro")
target_compile_definitions(quintaro_launcher_program PRIVATE
    "QUINTARO_LAUNCHER_TO_GAME=\"${launcher_to_game}\""
    "QUINTARO_LAUNCHER_TO_BOX=\"${launcher_to_box}\""
    "QUINTARO_LAUNCHER_TO_DATA=\"${launcher_to_data}\"")
target_compile_definitions(quintaro PRIVATE "QUINTARO_GAME_TO_DATA=\"${game_to_data}\"")
install(TARGETS quintaro_launcher_program RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")

list(TRANSFORM QUINTARO_DATA_FILES PREPEND "${QUINTARO_RUNTIME_DIR}/" OUTPUT_VARIABLE data_paths)
install(FILES ${data_paths} DESTINATION "${data_dir}")

# Desktop menu, software centres and icon themes. The desktop entry is named by the
# AppStream ID, which the program also gives the window system.
install(FILES "${packaging_dir}/quintaro.desktop" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications"
        RENAME "${QUINTARO_APP_ID}.desktop")
function(quintaro_configure_metainfo out)
    # The settings go into XML, so they are escaped there (only in this function's scope).
    foreach(setting QUINTARO_MAKER QUINTARO_HOMEPAGE)
        quintaro_xml_escape(${setting} "${${setting}}")
    endforeach()
    configure_file("${packaging_dir}/quintaro.metainfo.xml.in" "${out}" @ONLY)
endfunction()
set(metainfo "${CMAKE_CURRENT_BINARY_DIR}/${QUINTARO_APP_ID}.metainfo.xml")
quintaro_configure_metainfo("${metainfo}")
install(FILES "${metainfo}" DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
foreach(size 16 22 24 32 48 64 128 256)
    if(EXISTS "${media_dir}/icon${size}.png")
        install(FILES "${media_dir}/icon${size}.png"
                DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps"
                RENAME quintaro.png)
    endif()
endforeach()
if(EXISTS "${media_dir}/icon.svg")
    install(FILES "${media_dir}/icon.svg"
            DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps" RENAME quintaro.svg)
endif()

# What Debian asks of every package: the licence, a change log and a manual page, the
# last two compressed as its tools would.
configure_file("${packaging_dir}/copyright.in" "${CMAKE_CURRENT_BINARY_DIR}/copyright" @ONLY)
install(FILES "${CMAKE_CURRENT_BINARY_DIR}/copyright" DESTINATION "${CMAKE_INSTALL_DOCDIR}")
quintaro_write_if_changed("${CMAKE_CURRENT_BINARY_DIR}/changelog" "${QUINTARO_DEBIAN_CHANGELOG}")
# The manual page is dated by the newest change log entry.
configure_file("${packaging_dir}/quintaro.6" "${CMAKE_CURRENT_BINARY_DIR}/quintaro.6" @ONLY)
set(compressed)
foreach(page changelog quintaro.6)
    add_custom_command(OUTPUT "${CMAKE_CURRENT_BINARY_DIR}/${page}.gz"
        COMMAND gzip -9n -c "${CMAKE_CURRENT_BINARY_DIR}/${page}" > "${CMAKE_CURRENT_BINARY_DIR}/${page}.gz"
        DEPENDS "${CMAKE_CURRENT_BINARY_DIR}/${page}" VERBATIM)
    list(APPEND compressed "${CMAKE_CURRENT_BINARY_DIR}/${page}.gz")
endforeach()
add_custom_target(quintaro_package_docs ALL DEPENDS ${compressed})
# A package whose version carries a revision of its own keeps the change log under the
# name Debian gives the log of its packaging.
install(FILES "${CMAKE_CURRENT_BINARY_DIR}/changelog.gz" DESTINATION "${CMAKE_INSTALL_DOCDIR}"
        RENAME changelog.Debian.gz)
install(FILES "${CMAKE_CURRENT_BINARY_DIR}/quintaro.6.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man6")
