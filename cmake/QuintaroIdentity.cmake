# Checks the identity settings made in the top-level CMakeLists.txt, and offers them to
# C++ as string literals through the target quintaro_identity.
foreach(setting QUINTARO_MAKER QUINTARO_MAINTAINER QUINTARO_HOMEPAGE QUINTARO_APP_ID)
    if("${${setting}}" STREQUAL "" OR "${${setting}}" MATCHES "[\"\\\\\n]")
        message(FATAL_ERROR "${setting} must be set, without quotes, backslashes or line breaks")
    endif()
endforeach()
if(NOT QUINTARO_MAINTAINER MATCHES "^[^<>]+ <[^<> ]+@[^<> ]+>$")
    message(FATAL_ERROR "QUINTARO_MAINTAINER is written \"Name <address>\", not \"${QUINTARO_MAINTAINER}\"")
endif()
if(NOT QUINTARO_HOMEPAGE MATCHES "^https?://[^ ]+$")
    message(FATAL_ERROR "QUINTARO_HOMEPAGE is a web address, not \"${QUINTARO_HOMEPAGE}\"")
endif()
# A desktop entry's file name and an AppStream ID: at least two parts, each starting with
# a letter.
if(NOT QUINTARO_APP_ID MATCHES "^[A-Za-z][A-Za-z0-9_-]*(\\.[A-Za-z][A-Za-z0-9_-]*)+$")
    message(FATAL_ERROR "QUINTARO_APP_ID is a reverse domain name such as org.example.quintaro, not \"${QUINTARO_APP_ID}\"")
endif()

set(QUINTARO_IDENTITY_DEFINITIONS
    "QUINTARO_MAKER=\"${QUINTARO_MAKER}\""
    "QUINTARO_MAINTAINER=\"${QUINTARO_MAINTAINER}\""
    "QUINTARO_HOMEPAGE=\"${QUINTARO_HOMEPAGE}\""
    "QUINTARO_APP_ID=\"${QUINTARO_APP_ID}\"")
add_library(quintaro_identity INTERFACE)
target_compile_definitions(quintaro_identity INTERFACE ${QUINTARO_IDENTITY_DEFINITIONS})
