# The change log in the repository's CHANGELOG.md, turned into the Debian change log and
# the AppStream releases. The file's form, newest entry first:
#
#   ## 2.0.0.0-2 (2027-01-03)
#
#   - One change, which may go on
#     over lines indented by two blanks.
#   - Another change.
#
#   ## 2.0.0.0 (2026-12-20)
#
#   - The first release.
#
# A version is the program's own, and after a dash the package's revision when a
# release changes what is installed but not the program's version; none counts as 0, as
# in Debian's order. Each entry is newer than the one below it. Lines before the first
# entry are an introduction and are skipped.
#
# quintaro_read_changelog(FILE <path> PACKAGE <name> MAINTAINER "<name> <address>")
# sets in the caller's scope:
#   QUINTARO_CHANGELOG_ERROR     empty, or what is wrong with the file (and where)
#   QUINTARO_DEBIAN_CHANGELOG    the whole Debian change log
#   QUINTARO_APPSTREAM_RELEASES  the <release> elements, newest first
#   QUINTARO_CHANGELOG_VERSION   the newest entry's version
#   QUINTARO_CHANGELOG_DATE      the newest entry's day, YYYY-MM-DD
#   QUINTARO_CHANGELOG_EPOCH     noon (UTC) of the newest entry's day, in seconds since 1970

# Whether the change log version `newer` comes after `older`: the program's versions
# compared part by part, then the revisions as numbers.
function(_quintaro_version_after out newer older)
    foreach(which newer older)
        if(${which} MATCHES "^([^-]+)-([0-9]+)$")
            set(${which}_upstream "${CMAKE_MATCH_1}")
            set(${which}_revision "${CMAKE_MATCH_2}")
        else()
            set(${which}_upstream "${${which}}")
            set(${which}_revision 0)
        endif()
    endforeach()
    if(newer_upstream VERSION_GREATER older_upstream)
        set(${out} TRUE PARENT_SCOPE)
    elseif(newer_upstream VERSION_EQUAL older_upstream AND newer_revision GREATER older_revision)
        set(${out} TRUE PARENT_SCOPE)
    else()
        set(${out} FALSE PARENT_SCOPE)
    endif()
endfunction()

# Days from 1970-01-01 to the given day of the proleptic Gregorian calendar.
function(_quintaro_days_since_1970 out year month day)
    # Months counted from March, so that the leap day ends a year.
    if(month LESS_EQUAL 2)
        math(EXPR year "${year} - 1")
        math(EXPR month "${month} + 9")
    else()
        math(EXPR month "${month} - 3")
    endif()
    math(EXPR era "${year} / 400")
    math(EXPR yoe "${year} - ${era} * 400")
    math(EXPR doy "(153 * ${month} + 2) / 5 + ${day} - 1")
    math(EXPR doe "${yoe} * 365 + ${yoe} / 4 - ${yoe} / 100 + ${doy}")
    math(EXPR days "${era} * 146097 + ${doe} - 719468")
    set(${out} ${days} PARENT_SCOPE)
endfunction()

function(quintaro_xml_escape out text)
    string(REPLACE "&" "&amp;" text "${text}")
    string(REPLACE "<" "&lt;" text "${text}")
    string(REPLACE ">" "&gt;" text "${text}")
    string(REPLACE "\"" "&quot;" text "${text}")
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Writes the file only when its content changes, so that what is made from it is not
# remade at every configure.
function(quintaro_write_if_changed path content)
    if(EXISTS "${path}")
        file(READ "${path}" old)
        if(old STREQUAL content)
            return()
        endif()
    endif()
    file(WRITE "${path}" "${content}")
endfunction()

function(quintaro_read_changelog)
    cmake_parse_arguments(ARG "" "FILE;PACKAGE;MAINTAINER" "" ${ARGN})
    set(deb "")
    set(rel "")
    set(error "")
    set(newest_version "")
    set(newest_epoch "")
    set(newest_date "")
    set(version "") # of the entry being read
    set(trailer "")
    set(items 0)
    set(item "") # the item being read, on one line
    set(in_item FALSE)
    set(prev_version "")
    set(prev_date "")
    set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
    set(weekdays Thu Fri Sat Sun Mon Tue Wed) # 1970-01-01 was a Thursday

    file(READ "${ARG_FILE}" text)
    string(REPLACE "\r" "" text "${text}")
    # One sentinel heading closes the last entry like any other.
    string(APPEND text "\n## end (0000-00-00)\n")
    set(number 0)
    # Line by line without CMake lists, so that semicolons and brackets in the text stay.
    while(NOT text STREQUAL "" AND error STREQUAL "")
        string(FIND "${text}" "\n" nl)
        string(SUBSTRING "${text}" 0 ${nl} line)
        math(EXPR nl "${nl} + 1")
        string(SUBSTRING "${text}" ${nl} -1 text)
        math(EXPR number "${number} + 1")
        set(where "${ARG_FILE}:${number}")

        if(in_item AND NOT line MATCHES "^  +[^ ]")
            quintaro_xml_escape(escaped "${item}")
            string(APPEND rel "          <li>${escaped}</li>\n")
            set(in_item FALSE)
        endif()

        if(line MATCHES "^## ")
            if(NOT version STREQUAL "")
                if(items EQUAL 0)
                    set(error "${where}: the entry for ${version} lists no change")
                    break()
                endif()
                string(APPEND deb "\n -- ${ARG_MAINTAINER}  ${trailer}\n")
                string(APPEND rel "        </ul>\n      </description>\n    </release>\n")
            endif()
            if(text STREQUAL "")
                break() # the sentinel
            endif()
            if(NOT line MATCHES "^## ([0-9]+(\\.[0-9]+)*(-[0-9]+)?) \\(([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])\\)$")
                set(error "${where}: an entry starts \"## <version>[-<revision>] (<YYYY-MM-DD>)\", not \"${line}\"")
                break()
            endif()
            set(version "${CMAKE_MATCH_1}")
            set(yyyy "${CMAKE_MATCH_4}")
            set(mm "${CMAKE_MATCH_5}")
            set(dd "${CMAKE_MATCH_6}")
            set(date "${yyyy}-${mm}-${dd}")
            # Without leading zeros, which math() could read as octal.
            string(REGEX REPLACE "^0+(.)" "\\1" year "${yyyy}")
            string(REGEX REPLACE "^0(.)" "\\1" month "${mm}")
            string(REGEX REPLACE "^0(.)" "\\1" day "${dd}")
            set(month_days 31 28 31 30 31 30 31 31 30 31 30 31)
            math(EXPR by4 "${year} % 4")
            math(EXPR by100 "${year} % 100")
            math(EXPR by400 "${year} % 400")
            if((by4 EQUAL 0 AND NOT by100 EQUAL 0) OR by400 EQUAL 0)
                list(REMOVE_AT month_days 1)
                list(INSERT month_days 1 29)
            endif()
            if(month LESS 1 OR month GREATER 12)
                set(error "${where}: ${date} is no day")
                break()
            endif()
            math(EXPR m0 "${month} - 1")
            list(GET month_days ${m0} last_day)
            if(day LESS 1 OR day GREATER last_day)
                set(error "${where}: ${date} is no day")
                break()
            endif()
            if(NOT prev_version STREQUAL "")
                _quintaro_version_after(older "${prev_version}" "${version}")
                if(NOT older)
                    set(error "${where}: ${version} is not older than ${prev_version} above it; the newest entry stands first")
                    break()
                endif()
                if(date STRGREATER prev_date)
                    set(error "${where}: ${version} is dated ${date}, after ${prev_version} of ${prev_date}")
                    break()
                endif()
            endif()
            set(prev_version "${version}")
            set(prev_date "${date}")

            _quintaro_days_since_1970(days "${year}" "${month}" "${day}")
            math(EXPR wd "${days} % 7")
            list(GET weekdays ${wd} weekday)
            list(GET months ${m0} month_name)
            set(trailer "${weekday}, ${dd} ${month_name} ${yyyy} 12:00:00 +0000")
            if(newest_version STREQUAL "")
                set(newest_version "${version}")
                set(newest_date "${date}")
                math(EXPR newest_epoch "${days} * 86400 + 43200")
            else()
                string(APPEND deb "\n")
            endif()
            string(APPEND deb "${ARG_PACKAGE} (${version}) unstable; urgency=medium\n\n")
            string(APPEND rel "    <release version=\"${version}\" date=\"${date}\">\n"
                              "      <description>\n        <ul>\n")
            set(items 0)
        elseif(line MATCHES "^- +([^ ].*)$")
            if(version STREQUAL "")
                set(error "${where}: a change before the first entry's heading")
                break()
            endif()
            set(item "${CMAKE_MATCH_1}")
            set(in_item TRUE)
            math(EXPR items "${items} + 1")
            string(APPEND deb "  * ${CMAKE_MATCH_1}\n")
        elseif(line MATCHES "^  +([^ ].*)$" AND in_item)
            string(APPEND item " ${CMAKE_MATCH_1}")
            string(APPEND deb "    ${CMAKE_MATCH_1}\n")
        elseif(NOT version STREQUAL "" AND NOT line STREQUAL "")
            set(error "${where}: an entry holds only \"- \" items and their indented lines, not \"${line}\"")
            break()
        endif()
        string(REGEX MATCH "[^\n]*\n$" last "${deb}")
        string(LENGTH "${last}" length)
        # Debian's tools read change log lines of up to 80 characters.
        if(length GREATER 81)
            set(error "${where}: this line would be longer than 80 characters in the Debian change log")
            break()
        endif()
    endwhile()

    if(error STREQUAL "" AND newest_version STREQUAL "")
        set(error "${ARG_FILE}: no entry")
    endif()
    string(REGEX REPLACE "\n$" "" rel "${rel}")
    set(QUINTARO_CHANGELOG_ERROR "${error}" PARENT_SCOPE)
    set(QUINTARO_DEBIAN_CHANGELOG "${deb}" PARENT_SCOPE)
    set(QUINTARO_APPSTREAM_RELEASES "${rel}" PARENT_SCOPE)
    set(QUINTARO_CHANGELOG_VERSION "${newest_version}" PARENT_SCOPE)
    set(QUINTARO_CHANGELOG_DATE "${newest_date}" PARENT_SCOPE)
    set(QUINTARO_CHANGELOG_EPOCH "${newest_epoch}" PARENT_SCOPE)
endfunction()
