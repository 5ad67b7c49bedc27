# The stricter warnings for the project's own code, beyond -Wall -Wextra
# -Wpedantic: the native build links them to every target of its own, and the
# web page's WebAssembly build (web/CMakeLists.txt) compiles its exports with
# them too.
set(KELVARO_WARNING_OPTIONS -Wconversion -Wsign-conversion -Wshadow -Wold-style-cast)
