# The hardening flags distributions build their packages with: stack
# protector, stack clash protection, control-flow protection (-fcf-protection
# on x86, branch protection on arm64), fortified C library calls,
# position-independent executables and full RELRO with immediate binding.
# Each flag is used only where the compiler and the target accept it, so the
# same default build works on every architecture. For Windows (PE, not ELF):
# the stack protector at link time too (its runtime is a library there), no
# stack clash protection (Windows programs probe every page of a large frame
# already, and GCC 12 for mingw fails on it in GoogleTest), no RELRO, which is
# ELF's; ASLR, high-entropy ASLR and NX are the linker's defaults. Left out under the
# sanitizers and for the fuzz targets, whose own instrumentation they would
# only get in the way of.
include(CheckCXXCompilerFlag)
include(CheckLinkerFlag)
include(CheckPIESupported)

if(KELVARO_SANITIZE OR KELVARO_FUZZ)
  message(STATUS "Hardening flags: off (sanitizer or fuzz build)")
  return()
endif()

set(kelvaro_hardening_used "")

check_pie_supported(OUTPUT_VARIABLE kelvaro_pie_message LANGUAGES CXX)
if(CMAKE_CXX_LINK_PIE_SUPPORTED)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  list(APPEND kelvaro_hardening_used "PIE")
endif()

set(kelvaro_compile_flags -fstack-protector-strong -fstack-clash-protection -fcf-protection -mbranch-protection=standard)
set(kelvaro_link_flags -Wl,-z,relro -Wl,-z,now -Wl,--as-needed)
if(WIN32)
  list(REMOVE_ITEM kelvaro_compile_flags -fstack-clash-protection)
  set(kelvaro_link_flags -fstack-protector-strong -Wl,--dynamicbase -Wl,--high-entropy-va -Wl,--nxcompat)
endif()
foreach(flag IN LISTS kelvaro_compile_flags)
  string(MAKE_C_IDENTIFIER "KELVARO_CXX_ACCEPTS${flag}" accepted)
  check_cxx_compiler_flag(${flag} ${accepted})
  if(${accepted})
    add_compile_options(${flag})
    list(APPEND kelvaro_hardening_used ${flag})
  endif()
endforeach()

# The C library fortifies its calls only in optimised code, and warns at -O0.
add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)

foreach(flag IN LISTS kelvaro_link_flags)
  string(MAKE_C_IDENTIFIER "KELVARO_LINKER_ACCEPTS${flag}" accepted)
  check_linker_flag(CXX ${flag} ${accepted})
  if(${accepted})
    add_link_options(${flag})
    list(APPEND kelvaro_hardening_used ${flag})
  endif()
endforeach()

list(JOIN kelvaro_hardening_used " " kelvaro_hardening_used)
message(STATUS "Hardening flags: on (${kelvaro_hardening_used})")
set(KELVARO_HARDENED ON)
