# The web page, built with the rest (KELVARO_BUILD_WEB): the engine compiled
# to WebAssembly by emscripten (web/CMakeLists.txt, a build of its own in
# KELVARO_WEB_OUTPUT_DIR/wasm, run again on every build so that its own
# dependency tracking sees every engine, code page and contract change), then
# put together with the page's sources by web/assemble.py, again whenever
# anything it read changes (cmake/with_depfile.py records what it read). The
# release tests therefore always test the page of the current sources.
set(out ${KELVARO_WEB_OUTPUT_DIR})
set(source ${PROJECT_SOURCE_DIR})

find_program(KELVARO_EMCMAKE emcmake)
find_package(Python3 COMPONENTS Interpreter)
if(NOT KELVARO_EMCMAKE)
  message(FATAL_ERROR "emcmake (emscripten) is missing for the web page: bash scripts/deps.sh web installs it (or configure with -DKELVARO_BUILD_WEB=OFF)")
endif()
if(NOT Python3_Interpreter_FOUND)
  message(FATAL_ERROR "python3 is missing for the web page: bash scripts/deps.sh web installs it (or configure with -DKELVARO_BUILD_WEB=OFF)")
endif()
if(NOT TARGET kelvaro_make_cp932_table OR NOT TARGET kelvaro_field_table)
  message(FATAL_ERROR "the web page needs the native code page 932 table generator and field table tool (no cross build)")
endif()

# The table the module carries in place of iconv, and the C library's own
# list for the check that the module's equals it.
add_custom_command(OUTPUT ${out}/cp932_table.cpp ${out}/cp932_list.txt
  COMMAND ${CMAKE_COMMAND} -E make_directory ${out}
  COMMAND kelvaro_make_cp932_table ${out}/cp932_table.cpp
  COMMAND kelvaro_make_cp932_table --list ${out}/cp932_list.txt
  DEPENDS kelvaro_make_cp932_table
  COMMENT "The web page's code page 932 table, from the C library's CP932")
add_custom_target(kelvaro_web_cp932 DEPENDS ${out}/cp932_table.cpp ${out}/cp932_list.txt)

# The host's C and C++ flags (a distribution's CFLAGS, CXXFLAGS, LDFLAGS,
# with -fstack-protector-strong or -z relro) are for its own programs, not
# for this target, and this build's hardening is not passed on either: the
# module's build sees none of them. Debian's emscripten finds its node
# modules only through NODE_PATH.
set(clean_env ${CMAKE_COMMAND} -E env --unset=CFLAGS --unset=CXXFLAGS --unset=CPPFLAGS --unset=LDFLAGS
    --unset=EMCC_CFLAGS NODE_PATH=/usr/share/nodejs)
include(ExternalProject)
ExternalProject_Add(kelvaro_wasm_build
  SOURCE_DIR ${source}/web
  BINARY_DIR ${out}/wasm
  STAMP_DIR ${out}/stamp
  TMP_DIR ${out}/stamp
  CONFIGURE_COMMAND ${clean_env} ${KELVARO_EMCMAKE} ${CMAKE_COMMAND} -S <SOURCE_DIR> -B <BINARY_DIR> -G Ninja
                    -DCMAKE_BUILD_TYPE=MinSizeRel -DKELVARO_CP932_TABLE_SOURCE=${out}/cp932_table.cpp
  BUILD_COMMAND ${clean_env} ${CMAKE_COMMAND} --build <BINARY_DIR>
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS ${out}/wasm/kelvaro.wasm
  DEPENDS kelvaro_web_cp932
  USES_TERMINAL_BUILD OFF)

# The numbers the page takes from C++ headers, as JSON, written by a host
# tool compiled with the headers themselves: the module's contract with its
# loader (web/contract.h) and how long the window's signs wait and stay
# (kelvaro/sign_timings.h). Changing either header rebuilds the tool, the JSON
# and the page.
add_executable(kelvaro_page_constants_json ${source}/web/tools/page_constants_json.cpp)
target_include_directories(kelvaro_page_constants_json PRIVATE ${source}/web)
target_link_libraries(kelvaro_page_constants_json PRIVATE kelvaro_layout)
add_custom_command(OUTPUT ${out}/contract.json ${out}/sign_timings.json
  COMMAND ${CMAKE_COMMAND} -E make_directory ${out}
  COMMAND kelvaro_page_constants_json ${out}/contract.json ${out}/sign_timings.json
  DEPENDS kelvaro_page_constants_json
  COMMENT "The page's constants from contract.h and sign_timings.h, as JSON")

add_custom_command(OUTPUT ${out}/kelvaro.html
  BYPRODUCTS ${out}/texts.json ${out}/contract.js ${out}/fields.js ${out}/fields.json ${out}/loader.js
  COMMAND ${Python3_EXECUTABLE} ${source}/cmake/with_depfile.py ${source} ${out}/kelvaro.html.d ${out}/kelvaro.html
          ${source}/web/assemble.py --wasm ${out}/wasm/kelvaro.wasm --fields ${CMAKE_BINARY_DIR}/fields.json
          --contract ${out}/contract.json --timings ${out}/sign_timings.json
          --page ${source}/web/page --icons ${source}/resources --out ${out} --version ${PROJECT_VERSION}
          --commit ${KELVARO_COMMIT}
  DEPENDS ${out}/wasm/kelvaro.wasm ${source}/web/assemble.py ${source}/cmake/with_depfile.py
          kelvaro_field_table ${CMAKE_BINARY_DIR}/fields.json ${out}/contract.json ${out}/sign_timings.json
  DEPFILE ${out}/kelvaro.html.d
  COMMENT "The web page: ${out}/kelvaro.html and ${out}/site/")
add_custom_target(kelvaro_page ALL DEPENDS ${out}/kelvaro.html)
add_dependencies(kelvaro_page kelvaro_wasm_build)
