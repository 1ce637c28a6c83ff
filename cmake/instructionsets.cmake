# Code built for one instruction set, kept apart from code that runs
# everywhere. Such files go into an object library of their own, built with
# the set's options, whose objects join a library of the portable code. Every
# symbol they define for other files to link to must be one of their entry
# points, strong functions that the portable code calls only where the
# processor runs that set: anything else (an inline function or template
# instance of external linkage, emitted as a weak copy) the linker could
# merge with the portable copy and run where the set is missing. The check
# is a test of the unit group, KernelObjects.LIBRARY, which runs
# cmake/checkentrypoints.cmake over the objects with nm.
#
# zoomqt_instruction_set(LIBRARY INTO target SOURCES file... OPTIONS option...
#                        ENTRIES name...)
# ENTRIES are the entry points' qualified names (zoomqt::advanceorbitsavx2).
include_guard(GLOBAL)
function(zoomqt_instruction_set library)
  cmake_parse_arguments(PARSE_ARGV 1 set "" "INTO" "SOURCES;OPTIONS;ENTRIES")
  add_library(${library} OBJECT ${set_SOURCES})
  target_compile_options(${library} PRIVATE ${set_OPTIONS})
  target_compile_features(${library} PRIVATE cxx_std_20)
  target_include_directories(${library} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR})
  target_sources(${set_INTO} PRIVATE $<TARGET_OBJECTS:${library}>)
  set_property(TARGET ${library} PROPERTY ZOOMQT_ENTRIES ${set_ENTRIES})
  set_property(GLOBAL APPEND PROPERTY ZOOMQT_INSTRUCTION_SET_LIBRARIES ${library})
endfunction()
