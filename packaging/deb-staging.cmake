# Runs inside CPack once the packages' files are staged (a folder per install
# component) and before the packages are made: what only the Debian packages
# need, not an install.
#  - Every program loses the compiler's .comment section, as the strip of
#    distributions' package builds does (CPack's strip keeps it).
#  - kelvaro-cli and kelvaro-web get the copyright file and changelog in
#    their own documentation folders, as every package must have them; the
#    install puts them in the window's (share/doc/kelvaro).
#  - Lintian's overrides, each with its reason, go where lintian reads them,
#    under each package's name (the web page's only in the page's package).
#  - Every file and folder gets the mode a package's must have, whatever the
#    umask of the build (folders and programs rwxr-xr-x, the rest rw-r--r--),
#    and no time later than the sources' (SOURCE_DATE_EPOCH), so that the same
#    sources give the same packages.
set(top "${CPACK_TEMPORARY_DIRECTORY}")
set(window_doc "${top}/window/usr/share/doc/kelvaro")
foreach(file copyright changelog.gz)
  if(NOT EXISTS "${window_doc}/${file}")
    message(FATAL_ERROR "${window_doc}/${file} not staged: the packages need KELVARO_INSTALL_DEBIAN_DOCS=ON")
  endif()
endforeach()
file(READ "${CPACK_KELVARO_SOURCE_DIR}/packaging/lintian-overrides" common_overrides)
file(READ "${CPACK_KELVARO_SOURCE_DIR}/packaging/lintian-overrides-web" web_overrides)
file(READ "${CPACK_KELVARO_SOURCE_DIR}/packaging/lintian-overrides-cli" cli_overrides)

foreach(component IN LISTS CPACK_COMPONENTS_ALL)
  string(TOUPPER "${component}" upper)
  set(package "${CPACK_DEBIAN_${upper}_PACKAGE_NAME}")
  set(root "${top}/${component}")
  if(NOT IS_DIRECTORY "${root}/usr")
    message(FATAL_ERROR "nothing staged for ${package} in ${root}")
  endif()

  file(GLOB programs "${root}/usr/bin/*")
  foreach(program IN LISTS programs)
    execute_process(COMMAND "${CPACK_KELVARO_OBJCOPY}" --remove-section=.comment "${program}"
                    COMMAND_ERROR_IS_FATAL ANY)
  endforeach()

  if(NOT package STREQUAL "kelvaro")
    file(COPY "${window_doc}/copyright" "${window_doc}/changelog.gz"
         DESTINATION "${root}/usr/share/doc/${package}")
  endif()

  # The overrides are written for the package kelvaro; each package's name
  # and documentation folder take its place.
  set(text "${common_overrides}")
  if(component STREQUAL "web")
    string(APPEND text "${web_overrides}")
  elseif(component STREQUAL "cli")
    string(APPEND text "${cli_overrides}")
  endif()
  string(REGEX REPLACE "(^|\n)kelvaro: " "\\1${package}: " text "${text}")
  string(REPLACE "usr/share/doc/kelvaro/" "usr/share/doc/${package}/" text "${text}")
  set(overrides "${root}/usr/share/lintian/overrides/${package}")
  file(WRITE "${overrides}" "${text}")
endforeach()

execute_process(COMMAND find "${top}" -type d -exec chmod 0755 {} +
                COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND find "${top}" -type f -perm /u+x -exec chmod 0755 {} +
                COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND find "${top}" -type f ! -perm /u+x -exec chmod 0644 {} +
                COMMAND_ERROR_IS_FATAL ANY)
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(epoch "$ENV{SOURCE_DATE_EPOCH}")
else()
  set(epoch "${CPACK_KELVARO_COMMIT_TIME}")
  # CPack dates the archive's members and the control files it writes from
  # this variable too, when it is set, once this script has run.
  if(epoch)
    set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
  endif()
endif()
if(epoch)
  execute_process(COMMAND find "${top}" -newermt "@${epoch}" -exec touch --no-dereference --date=@${epoch} {} +
                  COMMAND_ERROR_IS_FATAL ANY)
endif()
