# Writes the manual page OUTPUT (roff, section 6) from the --help text of PROGRAM.
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND ${PROGRAM} --help OUTPUT_VARIABLE help RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --help failed (${rc})")
endif()
string(REPLACE "\\" "\\\\" help "${help}")
# CMake lists split on ';' and group within brackets: keep both out of the way while splitting.
string(REPLACE ";" "<semicolon>" help "${help}")
string(REPLACE "[" "<open>" help "${help}")
string(REPLACE "]" "<close>" help "${help}")
string(REPLACE "\n" ";" lines "${help}")
set(description "")
set(options "")
set(section "")
foreach(line IN LISTS lines)
  string(REPLACE "<semicolon>" ";" line "${line}")
  string(REPLACE "<open>" "[" line "${line}")
  string(REPLACE "<close>" "]" line "${line}")
  if(line MATCHES "^Usage:")
    continue()
  elseif(line MATCHES "^Options:" OR line MATCHES "^OPTIONS:")
    set(section options)
    continue()
  endif()
  if(section STREQUAL "options")
    # "  -h,--help   Print this help message and exit": the flags, then the text.
    string(REGEX REPLACE " (Excludes|Needs): [^ ]+" "" line "${line}")
    if(line MATCHES "^  (-[^ ]+)( [A-Z][A-Za-z:]*)? *(.*)$")
      set(flags "${CMAKE_MATCH_1}")
      set(type "${CMAKE_MATCH_2}")
      set(text "${CMAKE_MATCH_3}")
      string(REPLACE "-" "\\-" flags "${flags}")
      string(REPLACE "," ", " flags "${flags}")
      string(STRIP "${type}" type)
      string(REGEX REPLACE ":.*" "" type "${type}")
      if(NOT type STREQUAL "")
        string(APPEND options ".TP\n.BI \"${flags} \" ${type}\n")
      else()
        string(APPEND options ".TP\n.B ${flags}\n")
      endif()
      if(NOT text STREQUAL "")
        string(APPEND options "${text}\n")
      endif()
    elseif(line MATCHES "^  +(.+)$")
      string(APPEND options "${CMAKE_MATCH_1}\n")
    endif()
  elseif(NOT line STREQUAL "")
    string(APPEND description "${line}\n")
  endif()
endforeach()
string(REPLACE "-" "\\-" description "${description}")
file(WRITE ${OUTPUT} ".TH QUARTERTURN 6 \"\" \"quarterturn ${VERSION}\" \"Games\"
.SH NAME
quarterturn \\- a puzzle platformer where tilting turns the level by a quarter turn
.SH SYNOPSIS
.B quarterturn
[\\fIOPTIONS\\fR]
.SH DESCRIPTION
${description}.PP
Keys: arrows or A and D walk; Space, Up or W jump; Q and E tilt the level; Escape pauses;
F11 or Alt+Enter switches between a window and the full screen.
.SH OPTIONS
${options}.SH FILES
.TP
.I $XDG_DATA_HOME/quarterturn
the save file, the settings and an optional gamecontrollerdb.txt of extra controller mappings
(else ~/.local/share/quarterturn)
")
