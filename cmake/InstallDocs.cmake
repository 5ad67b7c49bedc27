# Helpers that install documents the way distributions ship them: gzipped
# with `gzip -9n`, which stores no file name or time stamp, so that the same
# sources always give the same package.
include(GNUInstallDirs)

# The path of <file> (relative to the current source folder) as the build uses
# it: a file kept as <file>.in is configured into the current build folder
# first, so that it carries the project's version (@PROJECT_VERSION@).
function(kelvaro_configured file out_var)
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${file}.in)
    configure_file(${CMAKE_CURRENT_SOURCE_DIR}/${file}.in ${CMAKE_CURRENT_BINARY_DIR}/${file} @ONLY)
    set(${out_var} ${CMAKE_CURRENT_BINARY_DIR}/${file} PARENT_SCOPE)
  else()
    set(${out_var} ${CMAKE_CURRENT_SOURCE_DIR}/${file} PARENT_SCOPE)
  endif()
endfunction()

# Gzips <source> (relative to the current source folder, configured if it is
# kept as <source>.in) into the current build folder as gzip/<name>.gz at build
# time; the path of the result goes to <out_var>.
function(kelvaro_gzip source name out_var)
  kelvaro_configured(${source} input)
  set(copy ${CMAKE_CURRENT_BINARY_DIR}/gzip/${name})
  add_custom_command(OUTPUT ${copy}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${input} ${copy}
    COMMAND gzip -9nf ${copy}
    DEPENDS ${input}
    COMMENT "Compressing ${source}"
    VERBATIM)
  add_custom_target(gzip_${name} ALL DEPENDS ${copy}.gz)
  set(${out_var} ${copy}.gz PARENT_SCOPE)
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/ManPage.cmake)

# Installs a roff manual page, e.g. kelvaro.1 (from kelvaro.1.in), into the
# section its name ends in, written for the install's prefix when installing
# (cmake/ManPage.cmake). The build's own copy, for the default prefix, is
# <current build folder>/<page>. It is part of the install component given (the
# package that carries it).
function(kelvaro_install_man_page page)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "COMPONENT" "")
  if(NOT arg_COMPONENT)
    set(arg_COMPONENT Unspecified)
  endif()
  get_filename_component(name ${page} NAME)
  string(REGEX MATCH "[1-9]$" section "${name}")
  if(NOT section)
    message(FATAL_ERROR "${page}: a manual page's name ends in its section")
  endif()
  set(in ${CMAKE_CURRENT_SOURCE_DIR}/${page}.in)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${in})
  set(web OFF)
  if(KELVARO_WEB_DIR)
    set(web ON)
  endif()
  kelvaro_write_man_page(${in} ${CMAKE_CURRENT_BINARY_DIR}/${name} ${PROJECT_VERSION} ${CMAKE_INSTALL_FULL_DATADIR} ${web})
  set(staged ${CMAKE_CURRENT_BINARY_DIR}/man-install/${name})
  install(CODE "
    include(\"${CMAKE_CURRENT_FUNCTION_LIST_DIR}/ManPage.cmake\")
    if(IS_ABSOLUTE \"${CMAKE_INSTALL_DATADIR}\")
      set(datadir \"${CMAKE_INSTALL_DATADIR}\")
    else()
      set(datadir \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}\")
    endif()
    file(MAKE_DIRECTORY \"${CMAKE_CURRENT_BINARY_DIR}/man-install\")
    kelvaro_write_man_page(\"${in}\" \"${staged}\" \"${PROJECT_VERSION}\" \"\${datadir}\" ${web})
    if(IS_ABSOLUTE \"${CMAKE_INSTALL_MANDIR}\")
      set(mandir \"${CMAKE_INSTALL_MANDIR}\")
    else()
      set(mandir \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_MANDIR}\")
    endif()
    file(INSTALL DESTINATION \"\${mandir}/man${section}\" TYPE FILE FILES \"${staged}.gz\")
  " COMPONENT ${arg_COMPONENT})
endfunction()
