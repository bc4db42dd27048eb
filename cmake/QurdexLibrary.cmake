# One static library per source folder, its files listed by name. PUBLIC names the libraries
# whose headers the folder's own headers include (a user of the folder needs them too);
# PRIVATE names those only its .cpp files use. RESOURCES are definition files and pictures,
# compiled in under the prefix ":/<RESOURCE_PREFIX>".
# A library hands on to its users only its own folder, under its path below src/ (a user of
# runtime_dw finds "runtime/dw/datastore.h" and no other folder's headers): the build makes an
# include root per library that holds a link to the folder. A header of a library that a target
# does not name then fails to compile.
function(qurdex_library name)
  cmake_parse_arguments(ARG "" "RESOURCE_PREFIX" "SOURCES;RESOURCES;PUBLIC;PRIVATE" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
  set(root ${CMAKE_BINARY_DIR}/include/${name})
  get_filename_component(parent ${root}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${folder} SYMBOLIC)
  target_include_directories(${name} PUBLIC ${root})
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
  if(ARG_RESOURCES)
    qt_add_resources(${name} "${name}_resources" PREFIX "/${ARG_RESOURCE_PREFIX}" FILES ${ARG_RESOURCES})
  endif()
endfunction()
