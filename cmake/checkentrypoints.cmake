# Fails unless the object files OBJECTS (separated by |) define, among the
# symbols other files can link to, exactly the strong functions ENTRIES
# (qualified names, separated by |): see cmake/instructionsets.cmake.
#   cmake -DNM=nm -DOBJECTS=a.o|b.o -DENTRIES=zoomqt::f|zoomqt::g -P checkentrypoints.cmake
cmake_minimum_required(VERSION 3.25)
string(REPLACE "|" ";" objects "${OBJECTS}")
string(REPLACE "|" ";" entries "${ENTRIES}")
set(found "")
set(wrong "")
foreach(object IN LISTS objects)
  execute_process(COMMAND ${NM} --defined-only --extern-only --demangle ${object}
                  OUTPUT_VARIABLE listing RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${NM} failed on ${object}")
  endif()
  string(REPLACE "\n" ";" lines "${listing}")
  foreach(line IN LISTS lines)
    # "address type name", the address left out for some types.
    if(NOT line MATCHES "^([0-9a-fA-F]+ )?([A-Za-z]) (.+)$")
      continue()
    endif()
    set(type ${CMAKE_MATCH_2})
    set(name ${CMAKE_MATCH_3})
    string(REGEX REPLACE "\\(.*$" "" function "${name}")
    # The type descriptions the undefined-behaviour sanitizer emits for the
    # functions it checks calls to are data, the same in every object that
    # has them, never code: no instruction of this set can run through them.
    if(type MATCHES "^[VR]$" AND name MATCHES "^typeinfo (name )?for ")
      continue()
    endif()
    if(type STREQUAL "T" AND function IN_LIST entries)
      list(APPEND found ${function})
    else()
      list(APPEND wrong "${object}: ${type} ${name}")
    endif()
  endforeach()
endforeach()
foreach(entry IN LISTS entries)
  if(NOT entry IN_LIST found)
    list(APPEND wrong "no strong definition of the entry point ${entry}")
  endif()
endforeach()
list(LENGTH objects count)
if(wrong)
  list(JOIN wrong "\n  " text)
  message(FATAL_ERROR "Symbols that code built for another instruction set could link to:\n  ${text}")
endif()
message(STATUS "${count} object files define their entry points and nothing else: ${ENTRIES}")
