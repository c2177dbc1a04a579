# Read by cpack before it packs. A Debian package names the libraries it needs, which
# dpkg-shlibdeps computes from the programs, after CPack has found them with `file`;
# without either tool CPack would pack a package that installs but cannot start, so
# packing stops here instead.
if(CPACK_GENERATOR STREQUAL "DEB")
    foreach(tool file dpkg-shlibdeps)
        # As dpkg-shlibdeps runs its own helpers: from the PATH.
        find_program(quintaro_${tool} ${tool} NO_DEFAULT_PATH PATHS ENV PATH)
        if(NOT quintaro_${tool})
            message(FATAL_ERROR "${tool} is not installed, so the package's dependencies cannot "
                    "be computed. Install it (Debian packages dpkg-dev and file: `sudo apt-get "
                    "install dpkg-dev file`, or `scripts/setup.sh package`) and pack again.")
        endif()
    endforeach()
endif()

# Two packings of one commit give the same bytes: every time stamp in the package is the
# time of the commit (or of the newest change log entry outside a git checkout), unless
# the one who packs sets SOURCE_DATE_EPOCH.
if("$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
    execute_process(COMMAND git -C "${CPACK_QUINTARO_SOURCE_DIR}" log -1 --format=%ct
                    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE failed ERROR_QUIET)
    if(failed OR NOT epoch MATCHES "^[0-9]+$")
        set(epoch "${CPACK_QUINTARO_CHANGELOG_EPOCH}")
    endif()
    set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
endif()
