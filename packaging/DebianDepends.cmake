# Run by CPack on the package it made: a package whose Depends do not name the C library
# was packed without its computed dependencies, and would install and then fail to start.
find_program(quintaro_dpkg_deb dpkg-deb)
if(NOT quintaro_dpkg_deb)
    message(FATAL_ERROR "DebianDepends.cmake: dpkg-deb is not installed (Debian package dpkg)")
endif()
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
    execute_process(COMMAND "${quintaro_dpkg_deb}" -f "${deb}" Depends OUTPUT_VARIABLE depends
                    RESULT_VARIABLE failed ERROR_VARIABLE error)
    if(failed)
        file(REMOVE "${deb}")
        message(FATAL_ERROR "DebianDepends.cmake: cannot read ${deb}: ${error}")
    endif()
    if(NOT depends MATCHES "(^|, )libc6( |,|\n|$)")
        file(REMOVE "${deb}")
        message(FATAL_ERROR "DebianDepends.cmake: ${deb} was packed without its library "
                "dependencies (Depends: \"${depends}\"); it is removed")
    endif()
endforeach()
