# quintaro_add_qtest(NAME SOURCES file... LIBS lib... [LABELS label...] [TIMEOUT s] [ENV VAR=value...])
#
# One Qt Test program under CTest. Widget tests run on the offscreen platform so that
# no display is needed; a test that needs a real X server or a sound server starts its
# own (see tests/app and the sound test).
if(WIN32)
    include(QuintaroWindowsTests)
endif()

function(quintaro_add_qtest name)
    if(WIN32 AND name IN_LIST QUINTARO_TESTS_NOT_ON_WINDOWS)
        return()
    endif()
    cmake_parse_arguments(QT "" "TIMEOUT" "SOURCES;LIBS;LABELS;ENV" ${ARGN})
    add_executable(${name} ${QT_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test ${QT_LIBS})
    if(WIN32)
        # Qt Test finds a program's BLACKLIST in the folder its main's source file names;
        # under wine that is a path with its drive, and not the checkout's relative one
        # that the build's own prefix map would give (this map comes last, so it wins).
        target_compile_options(${name} PRIVATE
            "-ffile-prefix-map=${PROJECT_SOURCE_DIR}/tests=Z:${PROJECT_SOURCE_DIR}/tests")
    endif()
    set(timeout)
    if(QT_TIMEOUT)
        set(timeout TIMEOUT ${QT_TIMEOUT})
    endif()
    quintaro_add_qtest_run(${name} ${name} ${timeout} LABELS ${QT_LABELS} ENV ${QT_ENV})
endfunction()

# Another run of a Qt Test program, under another name and environment (say, another
# QT_SCALE_FACTOR), with the same settings as quintaro_add_qtest gives.
function(quintaro_add_qtest_run name program)
    if(WIN32 AND program IN_LIST QUINTARO_TESTS_NOT_ON_WINDOWS)
        return()
    endif()
    cmake_parse_arguments(QT "" "TIMEOUT" "LABELS;ENV" ${ARGN})
    set(data_dir "${QUINTARO_RUNTIME_DIR}")
    if(WIN32)
        quintaro_wine_path(wine_path)
        list(APPEND QT_ENV "WINEPATH=${wine_path}")
        # A path that names its drive, whatever folder the test makes current.
        set(data_dir "Z:${QUINTARO_RUNTIME_DIR}")
    endif()
    add_test(NAME ${name} COMMAND ${program})
    if(NOT QT_TIMEOUT)
        set(QT_TIMEOUT 300)
    endif()
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QUINTARO_DATA_DIR=${data_dir};${QT_ENV}"
        TIMEOUT ${QT_TIMEOUT}
        LABELS "${QT_LABELS}")
endfunction()
