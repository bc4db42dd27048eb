# One static library per source folder: every .cpp/.h in the folder belongs to it, and every
# definition file (*.json) and picture (*.png, *.bmp) below the folder is compiled in as a
# resource under the prefix ":/<resource_prefix>".
function(qurdex_library name)
  cmake_parse_arguments(ARG "" "RESOURCE_PREFIX" "DEPENDS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(NOT sources)
    # A folder whose windows have not been written yet still takes its place in the chain.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARG_DEPENDS})
    return()
  endif()
  add_library(${name} STATIC ${sources})
  # A file that a new glob brings in must be scanned for Q_OBJECT, but the moc step only
  # re-runs for files it already knew. When the folder's file list changes, its output stamp
  # is removed so that it runs again.
  string(SHA1 list_hash "${sources}")
  if(NOT "${list_hash}" STREQUAL "${QURDEX_SOURCES_${name}}")
    file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/timestamp)
    set(QURDEX_SOURCES_${name} "${list_hash}" CACHE INTERNAL "")
  endif()
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
  if(ARG_RESOURCE_PREFIX)
    file(GLOB_RECURSE resources CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
         ${CMAKE_CURRENT_SOURCE_DIR}/*.json ${CMAKE_CURRENT_SOURCE_DIR}/*.png ${CMAKE_CURRENT_SOURCE_DIR}/*.bmp)
    if(resources)
      qt_add_resources(${name} "${name}_resources" PREFIX "/${ARG_RESOURCE_PREFIX}" FILES ${resources})
    endif()
  endif()
endfunction()
