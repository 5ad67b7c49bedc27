# The hardening flags distributions build their packages with: stack
# protector, stack clash protection, control-flow protection, fortified C
# library calls, position-independent executables and full RELRO with
# immediate binding. Left out under the sanitizers and for the fuzz targets,
# whose own instrumentation they would only get in the way of.
include(CheckPIESupported)

if(CMAKE_CXX_FLAGS MATCHES "-fsanitize" OR KELVARO_FUZZ)
  message(STATUS "Hardening flags: off (sanitizer or fuzz build)")
  return()
endif()

check_pie_supported(LANGUAGES CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

add_compile_options(-fstack-protector-strong -fstack-clash-protection -fcf-protection)
# The C library fortifies its calls only in optimised code, and warns at -O0.
add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
add_link_options(-Wl,-z,relro -Wl,-z,now -Wl,--as-needed)
message(STATUS "Hardening flags: on")
set(KELVARO_HARDENED ON)
