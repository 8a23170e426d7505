# ovak_pack_bundle(<target> PROJECT <package folder> EXE <name> [OUTPUT <folder>])
# Packs a project package into the bundle of a built application:
#   <out>/bin/<exe>              a copy of the 8z executable
#   <out>/Info.plist             from cmake/Info.plist.in
#   <out>/Database/<exe>.8ZZ     the package's "Project" folder as a ZIP
#   <out>/Database/Settings      the package's settings, when it has some
#   <out>/Resources             the application's resources (app_resources)
#   <out>/Components, Extensions
#   <out>/Components/8Z Compiler.bundle/8Z Compiler.so   the compiler library
# <out> defaults to ${CMAKE_BINARY_DIR}/samples/<exe>.
# The application's files beside its executable, as every layout of it lays
# them out: <out>/bin/fonts/fonts.conf, <out>/Info.plist (from
# cmake/Info.plist.in, named after <exe>), <out>/Resources (app_resources and
# the generated images, with the self-tests' files in Resources/SelfTests),
# <out>/Components and <out>/Extensions. The program
# finds each of them from its own executable, <out>/bin/<exe>.
# The English spell-checking dictionary of the system (hunspell-en-us),
# linked into the resources' "SpellCheck/Hunspell/" folder.
set(OVAK_HUNSPELL_EN_US /usr/share/hunspell/en_US)

# The build folders of a source folder and of all its subfolders.
function(ovak_binary_folders_under dir out)
  get_property(bin DIRECTORY ${dir} PROPERTY BINARY_DIR)
  set(found ${bin})
  get_property(subs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subs)
    ovak_binary_folders_under(${sub} more)
    list(APPEND found ${more})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

function(ovak_application_files_commands out_var)
  cmake_parse_arguments(ARG "" "EXE;OUTPUT;PLIST" "" ${ARGN})
  set(dictionary_commands)
  if(EXISTS ${OVAK_HUNSPELL_EN_US}.aff AND EXISTS ${OVAK_HUNSPELL_EN_US}.dic)
    set(dictionaries ${ARG_OUTPUT}/Resources/SpellCheck/Hunspell)
    set(dictionary_commands
      COMMAND ${CMAKE_COMMAND} -E make_directory ${dictionaries}
      COMMAND ${CMAKE_COMMAND} -E create_symlink ${OVAK_HUNSPELL_EN_US}.aff ${dictionaries}/en_US.aff
      COMMAND ${CMAKE_COMMAND} -E create_symlink ${OVAK_HUNSPELL_EN_US}.dic ${dictionaries}/en_US.dic)
  endif()
  set(OVAK_BUNDLE_EXE ${ARG_EXE})
  configure_file(${CMAKE_SOURCE_DIR}/cmake/Info.plist.in ${ARG_PLIST} @ONLY)
  set(${out_var}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ARG_OUTPUT}/bin ${ARG_OUTPUT}/Resources
            ${ARG_OUTPUT}/Components ${ARG_OUTPUT}/Extensions
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/platform/graphics/fonts/fonts.conf
            ${ARG_OUTPUT}/bin/fonts/fonts.conf
    COMMAND ${CMAKE_COMMAND} -E copy ${ARG_PLIST} ${ARG_OUTPUT}/Info.plist
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/app_resources ${ARG_OUTPUT}/Resources
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${OVAK_GENERATED_RESOURCES} ${ARG_OUTPUT}/Resources
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/selfcheck/files
            ${ARG_OUTPUT}/Resources/SelfTests
    ${dictionary_commands}
    PARENT_SCOPE)
endfunction()

function(ovak_pack_bundle target)
  cmake_parse_arguments(ARG "" "PROJECT;EXE;OUTPUT" "" ${ARGN})
  if(NOT ARG_OUTPUT)
    set(ARG_OUTPUT ${CMAKE_BINARY_DIR}/samples/${ARG_EXE})
  endif()
  file(GLOB_RECURSE project_files CONFIGURE_DEPENDS ${ARG_PROJECT}/*)
  file(GLOB_RECURSE resource_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/app_resources/*
       ${CMAKE_SOURCE_DIR}/selfcheck/files/*)
  set(plist ${CMAKE_CURRENT_BINARY_DIR}/${target}_Info.plist)
  ovak_application_files_commands(files_commands EXE ${ARG_EXE} OUTPUT ${ARG_OUTPUT} PLIST ${plist})
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}.stamp)
  set(settings_copy)
  if(EXISTS ${ARG_PROJECT}/Settings)
    set(settings_copy COMMAND ${CMAKE_COMMAND} -E copy_directory ${ARG_PROJECT}/Settings ${ARG_OUTPUT}/Database/Settings)
  endif()
  add_custom_command(
    OUTPUT ${stamp}
    ${files_commands}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ARG_OUTPUT}/Database
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:8z> ${ARG_OUTPUT}/bin/${ARG_EXE}
    COMMAND $<TARGET_FILE:8zpack> ${ARG_PROJECT}/Project ${ARG_OUTPUT}/Database/${ARG_EXE}.8ZZ
    ${settings_copy}
    COMMAND ${CMAKE_COMMAND} -E make_directory "${ARG_OUTPUT}/Components/8Z Compiler.bundle"
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:ovak_compiler_library>
            "${ARG_OUTPUT}/Components/8Z Compiler.bundle/8Z Compiler.so"
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS 8z 8zpack ovak_compiler_library control_images ${project_files} ${resource_files} ${plist}
            ${CMAKE_SOURCE_DIR}/platform/graphics/fonts/fonts.conf
    COMMENT "Packing the bundle ${ARG_OUTPUT}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${stamp})
endfunction()

# ovak_development_application(<target>)
# The development application where it is built: the executable 8z goes to
# <build>/app/bin/8z (with the link <build>/app/8z to it) and its files are
# laid out around it as in a bundle, without an embedded database: it opens
# the project or structure given on its command line. The compiler library
# is built with it, into <build>/app/Components/8Z Compiler.bundle. `cmake
# --install` lays out the same files under the prefix: bin/8z, bin/8zpack,
# bin/fonts/fonts.conf, Info.plist, Resources, Components (with the compiler
# library), Extensions.
function(ovak_development_application target)
  set(out ${CMAKE_BINARY_DIR}/app)
  set(plist ${CMAKE_CURRENT_BINARY_DIR}/${target}_Info.plist)
  ovak_application_files_commands(files_commands EXE 8z OUTPUT ${out} PLIST ${plist})
  file(GLOB_RECURSE resource_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/app_resources/*
       ${CMAKE_SOURCE_DIR}/selfcheck/files/*)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}.stamp)
  add_custom_command(
    OUTPUT ${stamp}
    ${files_commands}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS control_images ${resource_files} ${plist} ${CMAKE_SOURCE_DIR}/platform/graphics/fonts/fonts.conf
    COMMENT "Laying out the development application's files in ${out}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${stamp})
  # (a syntax check build links no programs, and so lays out no files)
  if(NOT OVAK_SYNTAX_CHECK)
    add_dependencies(8z ${target})
  endif()
  # The development application compiles with its own compiler library:
  # every build of it builds the library.
  add_dependencies(${target} ovak_compiler_library)

  if(OVAK_LIBRARY_KIND STREQUAL "SHARED")
    # The sanitized builds' libraries are shared objects of the build tree:
    # the installed programs keep finding them there, in every folder that
    # makes one (subfolders such as areas/gridora included).
    set(library_folders)
    foreach(folder IN LISTS OVAK_FOLDERS)
      if(IS_DIRECTORY ${CMAKE_SOURCE_DIR}/${folder} AND EXISTS ${CMAKE_SOURCE_DIR}/${folder}/CMakeLists.txt)
        ovak_binary_folders_under(${CMAKE_SOURCE_DIR}/${folder} found)
        list(APPEND library_folders ${found})
      endif()
    endforeach()
    set_target_properties(8z 8zpack PROPERTIES INSTALL_RPATH "${library_folders}")
  endif()
  install(TARGETS 8z 8zpack RUNTIME DESTINATION bin)
  install(FILES ${CMAKE_SOURCE_DIR}/platform/graphics/fonts/fonts.conf DESTINATION bin/fonts)
  install(FILES ${plist} DESTINATION . RENAME Info.plist)
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/app_resources/ DESTINATION Resources
          PATTERN CMakeLists.txt EXCLUDE PATTERN generator EXCLUDE)
  install(DIRECTORY ${OVAK_GENERATED_RESOURCES}/ DESTINATION Resources)
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/selfcheck/files/ DESTINATION Resources/SelfTests)
  if(EXISTS ${OVAK_HUNSPELL_EN_US}.aff AND EXISTS ${OVAK_HUNSPELL_EN_US}.dic)
    install(FILES ${OVAK_HUNSPELL_EN_US}.aff ${OVAK_HUNSPELL_EN_US}.dic DESTINATION Resources/SpellCheck/Hunspell)
  endif()
  install(DIRECTORY DESTINATION Components)
  install(DIRECTORY DESTINATION Extensions)
endfunction()
