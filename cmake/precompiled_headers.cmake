# Precompiled headers: the toolkit's and the libraries' headers that most files
# of a target include, parsed once for the target instead of once for each file.
# Only outside headers belong here: one of ours would make every file of the
# target rebuild when it changes. A set is a header only where most of the
# files that get it include it, as loading a larger one costs each file more.
# Configure with -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON to check that every file
# includes what it uses.
# A precompiled header that the compiler cannot take for a file, as when a
# target that reuses one has other flags than its owner, is said, not silently
# replaced by parsing every header again.
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Winvalid-pch>)
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  # Clang stamps the headers' times into a precompiled header by default, and
  # the compiler cache cannot take one that holds them.
  add_compile_options("SHELL:-Xclang -fno-pch-timestamp")
endif()

set(brevanto_precompiled_core
  <algorithm> <functional> <memory> <optional> <utility> <vector>
  <QByteArray> <QHash> <QList> <QString> <QStringList>)
set(brevanto_precompiled_json <nlohmann/json.hpp>)
set(brevanto_precompiled_async <QObject> <QPointer> <QDateTime> <QTimer> <QCoroTask>)
set(brevanto_precompiled_widgets <QWidget> <QLabel> <QPushButton> <QBoxLayout> <QLineEdit> <QFrame>)
set(brevanto_precompiled_tests <gtest/gtest.h> <QDir> <QFile> <QTemporaryDir>)
set(brevanto_precompiled_qt_tests <QTest>)

# brevanto_precompile(<target> <set>...): the target's files are compiled with
# the headers of the named sets already parsed. Targets of the same compile
# flags share one with target_precompile_headers(<target> REUSE_FROM <owner>),
# where the owner is the one that the others depend on or that they need
# anyway.
function(brevanto_precompile target)
  set(headers)
  foreach(set IN LISTS ARGN)
    if(NOT DEFINED brevanto_precompiled_${set})
      message(FATAL_ERROR "No set of precompiled headers named ${set}")
    endif()
    list(APPEND headers ${brevanto_precompiled_${set}})
  endforeach()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()
