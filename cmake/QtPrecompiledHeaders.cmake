# Precompiled Qt headers for the window's libraries and its Qt tests. Reading
# Qt's headers was about half the compile time of each of these translation
# units, and the test command builds them twice (the sanitizer and the Release
# builds) on two cores. Only Qt's headers, not the project's own, so that a
# change to those rebuilds nothing more than before. GCC says when it cannot
# use a precompiled header (-Winvalid-pch, which CMake adds: an error where
# warnings are).
#
# One header for the window's libraries (kelvaro_field_text's, which
# kelvaro_window takes), one for the Qt tests (window_place_test's, which the
# others take): a target takes another's only with the same compile options,
# and with every macro the other defines, defined the same (the taker may
# define more, which Qt's headers do not read). The program's entry, compiled
# as an executable (-fPIE, the libraries -fPIC), keeps to the plain headers.
# The .gch is only an input of the compiler: no path or date of it goes into
# what is built (the Release build has no debug information).

# kelvaro_qt_pch(<target> [REUSE_FROM <other>] [TEST]): <target> compiles with
# the window's precompiled Qt headers (TEST: the tests' set), its own or
# <other>'s.
function(kelvaro_qt_pch target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "TEST" "REUSE_FROM" "")
  # What the window's sources and its tests include most.
  set(headers
    <QAbstractButton> <QAccessible> <QApplication> <QCheckBox> <QClipboard>
    <QCoreApplication> <QKeyEvent> <QLabel> <QLineEdit> <QMessageBox> <QMimeData>
    <QObject> <QPointer> <QProxyStyle> <QPushButton> <QScreen> <QString>
    <QTabWidget> <QTimer> <QToolTip> <QTranslator> <QWidget>
    <string> <string_view> <vector>)
  if(arg_TEST)
    list(APPEND headers <QFile> <QGroupBox> <QJsonArray> <QProcess> <QSignalSpy> <QTest>)
  endif()
  if(arg_REUSE_FROM)
    target_precompile_headers(${target} REUSE_FROM ${arg_REUSE_FROM})
  else()
    target_precompile_headers(${target} PRIVATE ${headers})
  endif()
endfunction()
