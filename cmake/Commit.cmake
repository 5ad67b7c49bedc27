# The commit a build is made from, which every artefact names (`--version`,
# the package's description, the web page) so that anyone can rebuild it and
# compare: git's HEAD when the sources are a git checkout of their own, else
# the full id in the file .commit beside them (a release tarball writes it),
# else "unknown". Also the commit's time, for the dates a build embeds.
#
# Included by the build: sets KELVARO_COMMIT and KELVARO_COMMIT_TIME (empty
# when unknown) and reconfigures when HEAD moves. Run as a script, it prints
# the commit (scripts/build-web.sh names the page's with it):
#   cmake -DKELVARO_SOURCE_DIR=<sources> -P cmake/Commit.cmake

function(kelvaro_find_commit source_dir out_commit out_time)
  set(commit "")
  set(time "")
  find_program(KELVARO_GIT git)
  if(KELVARO_GIT)
    # Only a checkout of these sources: not a tarball unpacked inside some
    # other repository.
    execute_process(COMMAND ${KELVARO_GIT} rev-parse --show-toplevel WORKING_DIRECTORY ${source_dir}
                    OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE failed)
    if(NOT failed)
      file(REAL_PATH "${top}" top)
      file(REAL_PATH "${source_dir}" real_source)
    endif()
    if(NOT failed AND top STREQUAL real_source)
      execute_process(COMMAND ${KELVARO_GIT} log -1 --format=%H%n%ct WORKING_DIRECTORY ${source_dir}
                      OUTPUT_VARIABLE lines OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE failed)
      if(NOT failed AND lines MATCHES "^([0-9a-f]+)\n([0-9]+)$")
        set(commit ${CMAKE_MATCH_1})
        set(time ${CMAKE_MATCH_2})
      endif()
    endif()
  endif()
  if(NOT commit AND EXISTS ${source_dir}/.commit)
    file(STRINGS ${source_dir}/.commit line LIMIT_COUNT 1)
    string(STRIP "${line}" line)
    if(line MATCHES "^[0-9a-f]+$")
      set(commit ${line})
    endif()
  endif()
  if(NOT commit)
    set(commit unknown)
  endif()
  set(${out_commit} ${commit} PARENT_SCOPE)
  set(${out_time} "${time}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE)
  kelvaro_find_commit(${KELVARO_SOURCE_DIR} commit time)
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo ${commit})
  return()
endif()

kelvaro_find_commit(${PROJECT_SOURCE_DIR} KELVARO_COMMIT KELVARO_COMMIT_TIME)
message(STATUS "Commit: ${KELVARO_COMMIT}")
# A commit, checkout or reset writes HEAD's log: configure again then, so that
# no build names a commit it was not made from.
if(KELVARO_GIT AND NOT KELVARO_COMMIT STREQUAL unknown)
  execute_process(COMMAND ${KELVARO_GIT} rev-parse --path-format=absolute --git-path logs/HEAD --git-path HEAD
                  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE git_files
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  string(REPLACE "\n" ";" git_files "${git_files}")
  foreach(git_file IN LISTS git_files)
    if(EXISTS ${git_file})
      set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${git_file})
    endif()
  endforeach()
elseif(EXISTS ${PROJECT_SOURCE_DIR}/.commit)
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/.commit)
endif()
# The time a build dates what it embeds with (the English catalogue in the
# window's resources): SOURCE_DATE_EPOCH as configured, else the commit's, so
# that a build made by run.sh, by the tests or by package.sh is the same.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(KELVARO_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
else()
  set(KELVARO_SOURCE_DATE_EPOCH "${KELVARO_COMMIT_TIME}")
endif()
# What a build embeds of it, rewritten only when it changes.
configure_file(${CMAKE_CURRENT_LIST_DIR}/build_commit.h.in ${PROJECT_BINARY_DIR}/generated/kelvaro/build_commit.h @ONLY)
