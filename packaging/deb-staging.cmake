# Runs inside CPack once the package's files are staged and before the
# package is made: what only the Debian package needs, not an install.
#  - Every program loses the compiler's .comment section, as the strip of
#    distributions' package builds does (CPack's strip keeps it).
#  - Lintian's overrides, each with its reason, go where lintian reads them
#    (the web page's only when the page is in the package).
#  - Every file and folder gets the mode a package's must have, whatever the
#    umask of the build (folders and programs rwxr-xr-x, the rest rw-r--r--),
#    and no time later than the sources' (SOURCE_DATE_EPOCH), so that the same
#    sources give the same package.
set(root "${CPACK_TEMPORARY_DIRECTORY}")
file(GLOB programs "${root}/usr/bin/*")
if(NOT programs)
  message(FATAL_ERROR "no program staged in ${root}/usr/bin")
endif()
foreach(program IN LISTS programs)
  execute_process(COMMAND "${CPACK_KELVARO_OBJCOPY}" --remove-section=.comment "${program}"
                  COMMAND_ERROR_IS_FATAL ANY)
endforeach()
set(overrides "${root}/usr/share/lintian/overrides/kelvaro")
file(READ "${CPACK_KELVARO_SOURCE_DIR}/packaging/lintian-overrides" text)
# The web page's, only when the package has it (an unused override is a tag).
if(EXISTS "${root}/usr/share/kelvaro/web")
  file(READ "${CPACK_KELVARO_SOURCE_DIR}/packaging/lintian-overrides-web" web_text)
  string(APPEND text "${web_text}")
endif()
file(WRITE "${overrides}" "${text}")
file(CHMOD "${overrides}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

execute_process(COMMAND find "${root}" -type d -exec chmod 0755 {} +
                COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND find "${root}" -type f -perm /u+x -exec chmod 0755 {} +
                COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND find "${root}" -type f ! -perm /u+x -exec chmod 0644 {} +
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
  execute_process(COMMAND find "${root}" -newermt "@${epoch}" -exec touch --no-dereference --date=@${epoch} {} +
                  COMMAND_ERROR_IS_FATAL ANY)
endif()
