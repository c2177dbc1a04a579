# The tests of the Windows build: the test programs run under wine (the windows preset
# names it as CMAKE_CROSSCOMPILING_EMULATOR) on Qt's offscreen platform, and find the Qt
# and MinGW DLLs through WINEPATH. The test programs below cannot run there; the README
# (Windows) says why for each. The folders tests/app (start-ups on a private X server,
# the Linux launcher, the ELF files and the Debian package) and tests/packaging (the
# Debian change log) are not built for Windows at all.
set(QUINTARO_TESTS_NOT_ON_WINDOWS
    # They play through a private PulseAudio sound server.
    tst_soundaudio tst_soundidle
    # It kills a child process that rewrites the roster, with fork and SIGKILL.
    tst_rostercrash
    # The system's limits it sets up are POSIX ones: /dev/full, RLIMIT_FSIZE with SIGXFSZ,
    # RLIMIT_NOFILE in a forked child.
    tst_rosterlimits
    # It sees which files the face loader opens through inotify.
    tst_facebitmaps
    # It plays through ALSA into a pipe (mkfifo) that is never read.
    tst_soundstall
    # They start children on a private X server (tests/common/XSession.h).
    tst_listselection tst_gridlines
)

# WINEPATH for the DLL folders that packaging/windows/Program.cmake found: Windows paths
# (wine's drive Z: is the root of the host), separated by ";", which CTest's ENVIRONMENT
# property takes as its own separator unless escaped.
function(quintaro_wine_path out)
    set(dirs)
    foreach(dir IN LISTS QUINTARO_WINDOWS_DLL_DIRS)
        string(REPLACE "/" "\\" dir "Z:${dir}")
        list(APPEND dirs "${dir}")
    endforeach()
    list(JOIN dirs "\\;" joined)
    set(${out} "${joined}" PARENT_SCOPE)
endfunction()
