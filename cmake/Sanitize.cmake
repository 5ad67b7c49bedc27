# KELVARO_SANITIZE names the sanitizers a build runs under ("address,undefined"
# in the asan preset); every program and library is built and linked with
# them, and an error stops the program instead of being reported and passed.
set(KELVARO_SANITIZE "" CACHE STRING "Sanitizers to build with, as for -fsanitize= (empty: none)")

if(KELVARO_SANITIZE)
  add_compile_options(-fsanitize=${KELVARO_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${KELVARO_SANITIZE})
  message(STATUS "Sanitizers: ${KELVARO_SANITIZE}")
endif()
