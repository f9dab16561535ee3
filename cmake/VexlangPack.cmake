# vexlang_append_pack(<target> [BEST] FILES <file>...)
#
# After <target> (an executable) is linked, appends a pack holding the given
# files to it, so that the program finds them by their bare names from any
# working directory. BEST compresses with LZO1X-999 instead of LZO1X-1.
# The executable is relinked, and the pack rebuilt, whenever a packed file
# changes.
function(vexlang_append_pack target)
  cmake_parse_arguments(PARSE_ARGV 1 PACK "BEST" "" "FILES")
  if(NOT PACK_FILES)
    message(FATAL_ERROR "vexlang_append_pack(${target}): no FILES given")
  endif()
  set(files "")
  foreach(file IN LISTS PACK_FILES)
    get_filename_component(file "${file}" ABSOLUTE)
    list(APPEND files "${file}")
  endforeach()
  set(level "")
  if(PACK_BEST)
    set(level "--best")
  endif()
  # In the runtime's own tree the pack builder is built first; an installed
  # runtime brings it as Vexlang::vxlpack.
  if(TARGET Vexlang::vxlpack)
    set(tool Vexlang::vxlpack)
  else()
    set(tool vxlpack)
    add_dependencies(${target} vxlpack)
  endif()
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${files})
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND $<TARGET_FILE:${tool}> append ${level} $<TARGET_FILE:${target}> ${files}
    COMMENT "Appending a pack of ${PACK_FILES} to ${target}"
    VERBATIM)
endfunction()
