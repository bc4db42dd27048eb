# One static library per source folder, its files listed by name. PUBLIC names the libraries
# whose headers the folder's own headers include (a user of the folder needs them too);
# PRIVATE names those only its .cpp files use. RESOURCES are definition files and pictures,
# compiled in under the prefix ":/<RESOURCE_PREFIX>".
function(qurdex_library name)
  cmake_parse_arguments(ARG "" "RESOURCE_PREFIX" "SOURCES;RESOURCES;PUBLIC;PRIVATE" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
  if(ARG_RESOURCES)
    qt_add_resources(${name} "${name}_resources" PREFIX "/${ARG_RESOURCE_PREFIX}" FILES ${ARG_RESOURCES})
  endif()
endfunction()
