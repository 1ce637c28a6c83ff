# CLI11, the tools' command-line parser. It is headers only, so a cross build
# may take the host's (Debian's libcli11-dev) when the target has none; the
# headers are seen through a folder of their own, so that no other host
# header can shadow the target's.
find_package(CLI11 CONFIG QUIET)
if(NOT CLI11_FOUND AND CMAKE_CROSSCOMPILING AND NOT TARGET CLI11::CLI11)
  find_path(ZOOMQT_HOST_CLI11 CLI/CLI.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH NO_DEFAULT_PATH)
  if(ZOOMQT_HOST_CLI11)
    set(hostcli11 ${CMAKE_BINARY_DIR}/hostheaders/cli11)
    file(MAKE_DIRECTORY ${hostcli11})
    file(CREATE_LINK ${ZOOMQT_HOST_CLI11}/CLI ${hostcli11}/CLI SYMBOLIC)
    add_library(CLI11::CLI11 INTERFACE IMPORTED)
    target_include_directories(CLI11::CLI11 INTERFACE ${hostcli11})
    set(CLI11_FOUND TRUE)
  endif()
endif()
if(NOT TARGET CLI11::CLI11)
  message(FATAL_ERROR "CLI11 not found: install libcli11-dev")
endif()
