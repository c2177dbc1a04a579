# Install rules of the program, included from src/app. The game reads and writes
# everything in its current directory, so on Unix the installed bin/quintaro is a
# launcher that starts the real program in a per-user data folder; the program itself
# lives in libexec/quintaro, its pictures and cues in share/quintaro.
include(GNUInstallDirs)

set(QUINTARO_DATA_FILES face1.bmp face2.bmp face3.bmp face4.bmp face5.bmp face6.bmp
    dice.wav ding.wav)
set(packaging_dir "${PROJECT_SOURCE_DIR}/packaging")

if(WIN32)
    install(TARGETS quintaro RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
    list(TRANSFORM QUINTARO_DATA_FILES PREPEND "${QUINTARO_RUNTIME_DIR}/")
    install(FILES ${QUINTARO_DATA_FILES} DESTINATION "${CMAKE_INSTALL_BINDIR}")
    return()
endif()

set(game_dir "${CMAKE_INSTALL_LIBEXECDIR}/quintaro")
set(data_dir "${CMAKE_INSTALL_DATADIR}/quintaro")
install(TARGETS quintaro RUNTIME DESTINATION "${game_dir}")

# The launcher finds the program and the data relative to itself, so an installed tree
# can be moved (or staged with DESTDIR) as a whole.
file(RELATIVE_PATH QUINTARO_LAUNCHER_TO_GAME "${CMAKE_INSTALL_FULL_BINDIR}"
     "${CMAKE_INSTALL_FULL_LIBEXECDIR}/quintaro/quintaro")
file(RELATIVE_PATH QUINTARO_LAUNCHER_TO_DATA "${CMAKE_INSTALL_FULL_BINDIR}"
     "${CMAKE_INSTALL_FULL_DATADIR}/quintaro")
list(JOIN QUINTARO_DATA_FILES " " QUINTARO_LAUNCHER_FILES)
configure_file("${packaging_dir}/quintaro.sh.in" "${CMAKE_CURRENT_BINARY_DIR}/quintaro.sh" @ONLY)
install(PROGRAMS "${CMAKE_CURRENT_BINARY_DIR}/quintaro.sh" DESTINATION "${CMAKE_INSTALL_BINDIR}"
        RENAME quintaro)

list(TRANSFORM QUINTARO_DATA_FILES PREPEND "${QUINTARO_RUNTIME_DIR}/" OUTPUT_VARIABLE data_paths)
install(FILES ${data_paths} DESTINATION "${data_dir}")

install(FILES "${packaging_dir}/org.example.quintaro.desktop" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${packaging_dir}/org.example.quintaro.metainfo.xml" DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
foreach(size 16 32)
    install(FILES "${PROJECT_SOURCE_DIR}/data/icon${size}.png"
            DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps"
            RENAME quintaro.png)
endforeach()
