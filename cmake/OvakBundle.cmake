# ovak_pack_bundle(<target> PROJECT <package folder> EXE <name> [OUTPUT <folder>])
# Packs a project package into the bundle of a built application:
#   <out>/bin/<exe>              a copy of the 8z executable
#   <out>/Info.plist             from cmake/Info.plist.in
#   <out>/Database/<exe>.8ZZ     the package's "Project" folder as a ZIP
#   <out>/Database/Settings      the package's settings, when it has some
#   <out>/Resources             the application's resources (app_resources)
#   <out>/Components, Extensions
# <out> defaults to ${CMAKE_BINARY_DIR}/samples/<exe>.
function(ovak_pack_bundle target)
  cmake_parse_arguments(ARG "" "PROJECT;EXE;OUTPUT" "" ${ARGN})
  if(NOT ARG_OUTPUT)
    set(ARG_OUTPUT ${CMAKE_BINARY_DIR}/samples/${ARG_EXE})
  endif()
  file(GLOB_RECURSE project_files CONFIGURE_DEPENDS ${ARG_PROJECT}/*)
  file(GLOB_RECURSE resource_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/app_resources/*)
  set(plist ${CMAKE_CURRENT_BINARY_DIR}/${target}_Info.plist)
  set(OVAK_BUNDLE_EXE ${ARG_EXE})
  configure_file(${CMAKE_SOURCE_DIR}/cmake/Info.plist.in ${plist} @ONLY)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}.stamp)
  set(settings_copy)
  if(EXISTS ${ARG_PROJECT}/Settings)
    set(settings_copy COMMAND ${CMAKE_COMMAND} -E copy_directory ${ARG_PROJECT}/Settings ${ARG_OUTPUT}/Database/Settings)
  endif()
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ARG_OUTPUT}/bin ${ARG_OUTPUT}/Database
            ${ARG_OUTPUT}/Resources ${ARG_OUTPUT}/Components ${ARG_OUTPUT}/Extensions
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:8z> ${ARG_OUTPUT}/bin/${ARG_EXE}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/platform/graphics/fonts/fonts.conf
            ${ARG_OUTPUT}/bin/fonts/fonts.conf
    COMMAND ${CMAKE_COMMAND} -E copy ${plist} ${ARG_OUTPUT}/Info.plist
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/app_resources ${ARG_OUTPUT}/Resources
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${OVAK_GENERATED_RESOURCES} ${ARG_OUTPUT}/Resources
    COMMAND $<TARGET_FILE:8zpack> ${ARG_PROJECT}/Project ${ARG_OUTPUT}/Database/${ARG_EXE}.8ZZ
    ${settings_copy}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS 8z 8zpack control_images ${project_files} ${resource_files} ${plist}
            ${CMAKE_SOURCE_DIR}/platform/graphics/fonts/fonts.conf
    COMMENT "Packing the bundle ${ARG_OUTPUT}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${stamp})
endfunction()
