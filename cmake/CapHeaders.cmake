# cap_headers(target): lets the target's own sources, and every target that links it, include
# its headers as "<folder>/X.h", the folder taken under src/ (e.g. "platform/data/Dataset.h").
#
# Each library gets an include root of its own in the build tree, holding only a link to its
# folder, and publishes that root. A library therefore reaches exactly the headers of the
# libraries it links (directly, or through their PUBLIC links): including a header of any other
# library fails to compile.
function(cap_headers target)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
  set(root ${PROJECT_BINARY_DIR}/include/${target})
  get_filename_component(parent ${root}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${folder} SYMBOLIC)
  target_include_directories(${target} PUBLIC ${root})
endfunction()
