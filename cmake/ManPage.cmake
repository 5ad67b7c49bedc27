# A manual page as it is installed: its FILES name the folders of the install
# it is part of (/usr/share for the package, the prefix's share for an install
# without one), and the web page only where the install has it. Used when
# configuring (the build's copy, for `man -l` before anything is installed and
# for the tests) and again when installing, where the prefix is known.

# Writes <out> and <out>.gz (gzip -9n: no name, no time stamp) from the page
# source <in>: @PROJECT_VERSION@ is <version>, @KELVARO_DATADIR@ is <datadir>,
# and the lines between @KELVARO_WEB_BEGIN@ and @KELVARO_WEB_END@ are kept
# only when <web> is true.
function(kelvaro_write_man_page in out version datadir web)
  file(READ "${in}" text)
  string(FIND "${text}" "@KELVARO_WEB_BEGIN@\n" begin)
  string(FIND "${text}" "@KELVARO_WEB_END@\n" end)
  if(begin GREATER_EQUAL 0 AND end GREATER begin)
    if(web)
      string(REPLACE "@KELVARO_WEB_BEGIN@\n" "" text "${text}")
      string(REPLACE "@KELVARO_WEB_END@\n" "" text "${text}")
    else()
      string(LENGTH "@KELVARO_WEB_END@\n" marker)
      math(EXPR after "${end} + ${marker}")
      string(SUBSTRING "${text}" 0 ${begin} head)
      string(SUBSTRING "${text}" ${after} -1 tail)
      set(text "${head}${tail}")
    endif()
  endif()
  # A folder longer than /usr/local/share (a scratch install's) may break
  # after any of its slashes, in lines not justified, as a line of the page
  # cannot hold it whole.
  string(LENGTH "${datadir}" length)
  if(length GREATER 16)
    string(REPLACE "/" "/\\:" datadir "${datadir}")
    string(REPLACE ".SH FILES\n" ".SH FILES\n.ad l\n" text "${text}")
  endif()
  string(REPLACE "@PROJECT_VERSION@" "${version}" text "${text}")
  string(REPLACE "@KELVARO_DATADIR@" "${datadir}" text "${text}")
  file(WRITE "${out}" "${text}")
  execute_process(COMMAND gzip -9n -c "${out}" OUTPUT_FILE "${out}.gz" COMMAND_ERROR_IS_FATAL ANY)
endfunction()
