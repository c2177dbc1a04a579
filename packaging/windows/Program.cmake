# The Windows program, included from src/app: a GUI program (no console window) with the
# icon and the version record in its resources, and the target that packs the zip a
# household unzips and plays (packaging/windows/PackZip.cmake).
set_target_properties(quintaro PROPERTIES WIN32_EXECUTABLE ON)
target_compile_definitions(quintaro PRIVATE QUINTARO_VERSION="${PROJECT_VERSION}")
# The data folder is found and made through the shell's known folders.
target_link_libraries(quintaro PRIVATE shell32 ole32 uuid)

enable_language(RC)
configure_file("${CMAKE_CURRENT_LIST_DIR}/quintaro.rc.in" "${CMAKE_CURRENT_BINARY_DIR}/quintaro.rc"
               @ONLY)
target_sources(quintaro PRIVATE "${CMAKE_CURRENT_BINARY_DIR}/quintaro.rc")
target_include_directories(quintaro PRIVATE "$<$<COMPILE_LANGUAGE:RC>:${PROJECT_SOURCE_DIR}/data>")

# The folders of Qt's and MinGW's DLLs, for the zip and for running the tests under wine.
get_target_property(qt_core_dll Qt6::Core IMPORTED_LOCATION_RELEASE)
if(NOT qt_core_dll)
    get_target_property(qt_core_dll Qt6::Core IMPORTED_LOCATION)
endif()
get_filename_component(QUINTARO_QT_BIN_DIR "${qt_core_dll}" DIRECTORY)
get_filename_component(QUINTARO_QT_PLUGIN_DIR "${QUINTARO_QT_BIN_DIR}/../plugins" ABSOLUTE)
execute_process(COMMAND "${CMAKE_CXX_COMPILER}" -print-file-name=libstdc++-6.dll
                OUTPUT_VARIABLE libstdcxx OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND "${CMAKE_CXX_COMPILER}" -print-file-name=libwinpthread-1.dll
                OUTPUT_VARIABLE winpthread OUTPUT_STRIP_TRAILING_WHITESPACE)
get_filename_component(QUINTARO_GCC_DLL_DIR "${libstdcxx}" DIRECTORY)
# Debian keeps libwinpthread-1.dll in the MinGW tree's lib folder, where the compiler
# does not look for DLLs.
if(NOT IS_ABSOLUTE "${winpthread}")
    set(winpthread "/usr/${QUINTARO_MINGW_TRIPLE}/lib/libwinpthread-1.dll")
endif()
get_filename_component(winpthread "${winpthread}" ABSOLUTE)
get_filename_component(QUINTARO_WINPTHREAD_DLL_DIR "${winpthread}" DIRECTORY)
set(QUINTARO_WINDOWS_DLL_DIRS "${QUINTARO_QT_BIN_DIR}" "${QUINTARO_GCC_DLL_DIR}"
    "${QUINTARO_WINPTHREAD_DLL_DIR}" CACHE INTERNAL "Folders of the DLLs the Windows programs load")

find_program(QUINTARO_MINGW_OBJDUMP NAMES ${QUINTARO_MINGW_TRIPLE}-objdump REQUIRED)
set(zip_name "quintaro-${PROJECT_VERSION}-windows-x86_64")
add_custom_target(windows_zip
    COMMAND "${CMAKE_COMMAND}"
        "-DNAME=${zip_name}"
        "-DOUT_DIR=${CMAKE_BINARY_DIR}"
        "-DSOURCE_DIR=${PROJECT_SOURCE_DIR}"
        "-DPROGRAM=$<TARGET_FILE:quintaro>"
        "-DAUDIO_MODULE=$<TARGET_FILE:quintaro_audio>"
        "-DDATA_DIR=${PROJECT_SOURCE_DIR}/data"
        "-DDATA_FILES=${QUINTARO_DATA_FILES}"
        -DFONT_DIR=/usr/share/fonts/truetype/dejavu
        "-DQT_BIN_DIR=${QUINTARO_QT_BIN_DIR}"
        "-DQT_PLUGIN_DIR=${QUINTARO_QT_PLUGIN_DIR}"
        "-DDLL_DIRS=${QUINTARO_WINDOWS_DLL_DIRS}"
        "-DOBJDUMP=${QUINTARO_MINGW_OBJDUMP}"
        "-DSTRIP=${CMAKE_STRIP}"
        "-DVERSION=${PROJECT_VERSION}"
        "-DMAKER=${QUINTARO_MAKER}"
        "-DHOMEPAGE=${QUINTARO_HOMEPAGE}"
        "-DEPOCH=${QUINTARO_CHANGELOG_EPOCH}"
        -P "${CMAKE_CURRENT_LIST_DIR}/PackZip.cmake"
    DEPENDS quintaro quintaro_audio
    COMMENT "Packing ${zip_name}.zip"
    VERBATIM)
