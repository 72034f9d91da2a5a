# The operator's manual: its pages (Markdown, shown by the program's help window) and the
# screenshots they show, which the pages name as ../screens/NAME.png. The program finds the
# manual in docs/manual beside its executable: the build copies it there, and the package
# installs it there.
file(GLOB CAP_MANUAL_PAGES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.md)
set(CAP_MANUAL_IMAGES)
foreach(_page IN LISTS CAP_MANUAL_PAGES)
  file(READ ${_page} _text)
  string(REGEX MATCHALL "\\.\\./screens/[A-Za-z0-9._-]+\\.png" _found "${_text}")
  foreach(_image IN LISTS _found)
    string(REPLACE "../screens/" "${CMAKE_CURRENT_LIST_DIR}/../screens/" _image ${_image})
    get_filename_component(_image ${_image} ABSOLUTE)
    list(APPEND CAP_MANUAL_IMAGES ${_image})
  endforeach()
endforeach()
list(REMOVE_DUPLICATES CAP_MANUAL_IMAGES)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CAP_MANUAL_PAGES})
