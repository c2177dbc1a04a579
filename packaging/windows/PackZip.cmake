# Packs the Windows build as NAME.zip in OUT_DIR: one folder, NAME, that runs where it is
# unpacked. It holds the program and its sound module, the pictures and sounds, the Qt
# and MinGW DLLs the program loads and nothing more, Qt's platform and style plug-ins, the
# fonts of its windows,
# the licence texts and a README for players. Every DLL a shipped file imports must be
# shipped too or be part of Windows; packing stops otherwise. Run by the windows_zip
# target (packaging/windows/Program.cmake), which passes the variables used below.
cmake_minimum_required(VERSION 3.25)

set(stage "${OUT_DIR}/${NAME}")
file(REMOVE_RECURSE "${stage}" "${OUT_DIR}/${NAME}.zip")
file(MAKE_DIRECTORY "${stage}/platforms" "${stage}/styles" "${stage}/licences" "${stage}/fonts")

file(COPY_FILE "${PROGRAM}" "${stage}/quintaro.exe")
get_filename_component(module_name "${AUDIO_MODULE}" NAME)
file(COPY_FILE "${AUDIO_MODULE}" "${stage}/${module_name}")
foreach(f IN LISTS DATA_FILES)
    file(COPY_FILE "${DATA_DIR}/${f}" "${stage}/${f}")
endforeach()
# The faces the windows are drawn in, which Windows does not have; the game makes them
# its own at its start (src/app/mainWin.cpp).
foreach(font DejaVuSans.ttf DejaVuSans-Bold.ttf DejaVuSansCondensed.ttf DejaVuSansCondensed-Bold.ttf)
    if(NOT EXISTS "${FONT_DIR}/${font}")
        message(FATAL_ERROR "${FONT_DIR}/${font} is missing (Debian packages fonts-dejavu-core and fonts-dejavu-extra)")
    endif()
    file(COPY_FILE "${FONT_DIR}/${font}" "${stage}/fonts/${font}")
endforeach()
file(COPY_FILE "${QT_PLUGIN_DIR}/platforms/qwindows.dll" "${stage}/platforms/qwindows.dll")
file(COPY_FILE "${QT_PLUGIN_DIR}/styles/qwindowsvistastyle.dll"
     "${stage}/styles/qwindowsvistastyle.dll")

# DLLs that come with every Windows the game runs on (Windows 10 and later).
set(windows_dlls
    advapi32 authz bcrypt comctl32 comdlg32 crypt32 d3d9 d3d11 d3d12 dcomp dwmapi dwrite dxgi
    gdi32 imm32 kernel32 mpr msvcrt netapi32 ntdll ole32 oleaut32 setupapi shcore shell32 shlwapi
    user32 userenv uxtheme version winmm winspool.drv ws2_32 wtsapi32)

# Follows the imports of every shipped file, copying in the DLLs found in DLL_DIRS.
file(GLOB_RECURSE queue "${stage}/*.exe" "${stage}/*.dll")
set(seen)
while(queue)
    list(POP_FRONT queue file)
    execute_process(COMMAND "${OBJDUMP}" -p "${file}" OUTPUT_VARIABLE dump
                    RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "${OBJDUMP} cannot read ${file}")
    endif()
    string(REGEX MATCHALL "DLL Name: [^\r\n]+" imports "${dump}")
    foreach(line IN LISTS imports)
        string(REGEX REPLACE "DLL Name: " "" dll "${line}")
        string(STRIP "${dll}" dll)
        string(TOLOWER "${dll}" lower)
        string(REGEX REPLACE "\\.dll$" "" base "${lower}")
        if(lower IN_LIST seen)
            continue()
        endif()
        list(APPEND seen "${lower}")
        if(base IN_LIST windows_dlls OR lower IN_LIST windows_dlls
           OR lower MATCHES "^api-ms-win-")
            continue()
        endif()
        if(EXISTS "${stage}/${dll}")
            continue()
        endif()
        set(found)
        foreach(dir IN LISTS DLL_DIRS)
            if(EXISTS "${dir}/${dll}")
                set(found "${dir}/${dll}")
                break()
            endif()
        endforeach()
        if(NOT found)
            message(FATAL_ERROR "${file} imports ${dll}, which is neither shipped nor part of Windows")
        endif()
        file(COPY_FILE "${found}" "${stage}/${dll}")
        list(APPEND queue "${stage}/${dll}")
    endforeach()
endwhile()

# Debug symbols stay behind.
if(STRIP)
    file(GLOB_RECURSE binaries "${stage}/*.exe" "${stage}/*.dll")
    foreach(b IN LISTS binaries)
        execute_process(COMMAND "${STRIP}" --strip-unneeded "${b}" RESULT_VARIABLE failed)
        if(failed)
            message(FATAL_ERROR "${STRIP} cannot strip ${b}")
        endif()
    endforeach()
endif()

# Text files in Windows' line ends, so that Notepad of any age shows them as written.
function(windows_text from to)
    file(READ "${from}" text)
    string(REPLACE "\r\n" "\n" text "${text}")
    string(REPLACE "\n" "\r\n" text "${text}")
    file(WRITE "${to}" "${text}")
endfunction()

string(TIMESTAMP year "%Y" UTC)
if(EPOCH)
    set(ENV{SOURCE_DATE_EPOCH} "${EPOCH}")
    string(TIMESTAMP year "%Y" UTC)
endif()
configure_file("${SOURCE_DIR}/packaging/windows/README.txt.in" "${stage}/README.in.txt" @ONLY)
windows_text("${stage}/README.in.txt" "${stage}/README.txt")
file(REMOVE "${stage}/README.in.txt")
windows_text("${SOURCE_DIR}/LICENSE" "${stage}/LICENSE.txt")

# Qt: the LGPL's text (with the GPL it builds on) and where this build's source is.
get_filename_component(qt_source "${QT_BIN_DIR}/../share/quintaro-qt-source" ABSOLUTE)
file(STRINGS "${qt_source}/SOURCE" qt_origin)
list(GET qt_origin 0 qt_package)
list(GET qt_origin 1 qt_archive)
string(REGEX REPLACE "^[^ ]+ " "" qt_version "${qt_package}")
configure_file("${SOURCE_DIR}/packaging/windows/Qt.txt.in" "${stage}/licences/Qt.in.txt" @ONLY)
windows_text("${stage}/licences/Qt.in.txt" "${stage}/licences/Qt.txt")
file(REMOVE "${stage}/licences/Qt.in.txt")
windows_text("${qt_source}/LGPL-3.0-only.txt" "${stage}/licences/LGPL-3.0.txt")
windows_text("${qt_source}/GPL-3.0-only.txt" "${stage}/licences/GPL-3.0.txt")
# MinGW's run-time DLLs: GCC's (libstdc++, libgcc) under the GPL with the GCC Runtime
# Library Exception, and MinGW-w64's winpthreads, as Debian states their terms.
windows_text("/usr/share/doc/gcc-mingw-w64-base/copyright" "${stage}/licences/MinGW-GCC-runtime.txt")
windows_text("/usr/share/doc/mingw-w64-x86-64-dev/copyright" "${stage}/licences/MinGW-w64-runtime.txt")

# The DejaVu fonts, as Debian states their terms.
windows_text("/usr/share/doc/fonts-dejavu-core/copyright" "${stage}/licences/DejaVu-fonts.txt")

# The archive: the folder's files in a fixed order, each with the version's time.
file(GLOB_RECURSE members RELATIVE "${OUT_DIR}" "${stage}/*")
list(SORT members)
set(mtime)
if(EPOCH)
    string(TIMESTAMP when "%Y-%m-%d %H:%M:%S UTC" UTC)
    set(mtime "--mtime=${when}")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -E tar cf "${NAME}.zip" --format=zip ${mtime} ${members}
                WORKING_DIRECTORY "${OUT_DIR}" RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "cannot write ${OUT_DIR}/${NAME}.zip")
endif()
message(STATUS "Packed ${OUT_DIR}/${NAME}.zip")
