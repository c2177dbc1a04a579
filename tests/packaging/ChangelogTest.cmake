# The change log reader on files made here: what it makes of a good one (days of the
# week, leap days, text that CMake lists and XML would mangle), and what it refuses.
#   cmake -DMODULE=<cmake/QuintaroChangelog.cmake> -DWORK_DIR=<dir> -P ChangelogTest.cmake
include("${MODULE}")
file(MAKE_DIRECTORY "${WORK_DIR}")
set(failures 0)

function(expect_equal what actual expected)
    if(NOT actual STREQUAL expected)
        message(SEND_ERROR "${what}:\n--- made:\n${actual}\n--- expected:\n${expected}")
    endif()
endfunction()

# Reads `text` as a change log; the results are left in the caller's scope.
macro(read_text name text)
    file(WRITE "${WORK_DIR}/${name}.md" "${text}")
    quintaro_read_changelog(FILE "${WORK_DIR}/${name}.md" PACKAGE quintaro
                            MAINTAINER "A Maker <maker@example.org>")
endmacro()

read_text(good [=[
# Changes

Introduction, with an example that is not an entry:

  ## 9.9 (2000-01-01)

## 2.1.0.0 (2028-02-29)

- Leap day.

## 2.0.1.0 (2027-01-01)

- Costs 5; was 4 [then] & <more>,
  said "he".
- Second.

## 2.0.0.0 (2026-12-20)

- First.
]=])
expect_equal("error" "${QUINTARO_CHANGELOG_ERROR}" "")
expect_equal("newest version" "${QUINTARO_CHANGELOG_VERSION}" "2.1.0.0")
expect_equal("newest day" "${QUINTARO_CHANGELOG_DATE}" "2028-02-29")
expect_equal("newest noon" "${QUINTARO_CHANGELOG_EPOCH}" "1835438400")
expect_equal("Debian change log" "${QUINTARO_DEBIAN_CHANGELOG}" [=[
quintaro (2.1.0.0) unstable; urgency=medium

  * Leap day.

 -- A Maker <maker@example.org>  Tue, 29 Feb 2028 12:00:00 +0000

quintaro (2.0.1.0) unstable; urgency=medium

  * Costs 5; was 4 [then] & <more>,
    said "he".
  * Second.

 -- A Maker <maker@example.org>  Fri, 01 Jan 2027 12:00:00 +0000

quintaro (2.0.0.0) unstable; urgency=medium

  * First.

 -- A Maker <maker@example.org>  Sun, 20 Dec 2026 12:00:00 +0000
]=])
expect_equal("AppStream releases" "${QUINTARO_APPSTREAM_RELEASES}" [=[
    <release version="2.1.0.0" date="2028-02-29">
      <description>
        <ul>
          <li>Leap day.</li>
        </ul>
      </description>
    </release>
    <release version="2.0.1.0" date="2027-01-01">
      <description>
        <ul>
          <li>Costs 5; was 4 [then] &amp; &lt;more&gt;, said &quot;he&quot;.</li>
          <li>Second.</li>
        </ul>
      </description>
    </release>
    <release version="2.0.0.0" date="2026-12-20">
      <description>
        <ul>
          <li>First.</li>
        </ul>
      </description>
    </release>]=])

# A release that changes the package but not the program: the package's revision
# after the program's version, newer than the same version without one.
read_text(revision [=[
## 2.0.0.0-10 (2027-02-01)

- Tenth packing.

## 2.0.0.0-2 (2027-01-03)

- Second packing.

## 2.0.0.0 (2026-12-20)

- First.
]=])
expect_equal("error" "${QUINTARO_CHANGELOG_ERROR}" "")
expect_equal("newest version" "${QUINTARO_CHANGELOG_VERSION}" "2.0.0.0-10")
expect_equal("Debian change log" "${QUINTARO_DEBIAN_CHANGELOG}" [=[
quintaro (2.0.0.0-10) unstable; urgency=medium

  * Tenth packing.

 -- A Maker <maker@example.org>  Mon, 01 Feb 2027 12:00:00 +0000

quintaro (2.0.0.0-2) unstable; urgency=medium

  * Second packing.

 -- A Maker <maker@example.org>  Sun, 03 Jan 2027 12:00:00 +0000

quintaro (2.0.0.0) unstable; urgency=medium

  * First.

 -- A Maker <maker@example.org>  Sun, 20 Dec 2026 12:00:00 +0000
]=])

# Each refused file, with what the refusal says.
set(refused
    "older first|## 2.0.0.0 (2026-12-20)\n\n- A.\n\n## 2.0.1.0 (2026-12-21)\n\n- B.\n|the newest entry stands first"
    "one version twice|## 2.0.0.0 (2026-12-21)\n\n- A.\n\n## 2.0.0.0 (2026-12-20)\n\n- B.\n|2.0.0.0 is not older than 2.0.0.0"
    "a revision over a newer version|## 2.0.0.0-5 (2026-12-21)\n\n- A.\n\n## 2.0.1.0 (2026-12-20)\n\n- B.\n|2.0.1.0 is not older than 2.0.0.0-5"
    "the revision going down|## 2.0.0.0-2 (2026-12-21)\n\n- A.\n\n## 2.0.0.0-3 (2026-12-20)\n\n- B.\n|the newest entry stands first"
    "no revision over one|## 2.0.0.0 (2026-12-21)\n\n- A.\n\n## 2.0.0.0-1 (2026-12-20)\n\n- B.\n|the newest entry stands first"
    "a revision that is no number|## 2.0.0.0-b (2026-12-20)\n\n- A.\n|an entry starts"
    "dated after a newer one|## 2.0.1.0 (2026-12-20)\n\n- A.\n\n## 2.0.0.0 (2026-12-21)\n\n- B.\n|is dated 2026-12-21, after"
    "no such day|## 2.0.0.0 (2027-02-29)\n\n- A.\n|2027-02-29 is no day"
    "no month 13|## 2.0.0.0 (2027-13-01)\n\n- A.\n|2027-13-01 is no day"
    "entry without a change|## 2.0.1.0 (2026-12-21)\n\n## 2.0.0.0 (2026-12-20)\n\n- A.\n|the entry for 2.0.1.0 lists no change"
    "heading without a day|## 2.0.0.0\n\n- A.\n|an entry starts"
    "text that is no item|## 2.0.0.0 (2026-12-20)\n\nA change.\n|holds only"
    "line too long|## 2.0.0.0 (2026-12-20)\n\n- 0123456789012345678901234567890123456789012345678901234567890123456789012345678\n|longer than 80 characters"
    "no entry at all|# Changes\n|no entry")
foreach(case IN LISTS refused)
    string(REPLACE "|" ";" parts "${case}")
    list(GET parts 0 name)
    list(GET parts 1 text)
    list(GET parts 2 said)
    string(REPLACE "\\n" "\n" text "${text}")
    string(REPLACE " " "_" file_name "${name}")
    read_text("${file_name}" "${text}")
    string(FIND "${QUINTARO_CHANGELOG_ERROR}" "${said}" at)
    if(at EQUAL -1)
        message(SEND_ERROR "${name}: expected an error with \"${said}\", got \"${QUINTARO_CHANGELOG_ERROR}\"")
    endif()
endforeach()
