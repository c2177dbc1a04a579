# Cross build for 64-bit Windows with Debian's MinGW-w64 compilers (the posix thread
# model, which std::thread and Qt need). Used for Qt itself and, through Qt's qt-cmake,
# for the game.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(QUINTARO_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${QUINTARO_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUINTARO_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${QUINTARO_MINGW_TRIPLE}-windres)

# Libraries and headers come from the MinGW tree (and from the prefixes named in
# CMAKE_PREFIX_PATH, such as Qt's); programs run during the build come from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${QUINTARO_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
