# What the Windows programs load beside themselves, when cross-built with Qt for Windows (preset
# "windows": Qt from tools/qt_windows.sh). No windeployqt here:
# the list is ours, and tools/check_windows_programs.py checks that it covers every DLL the
# installed programs import.
#
# - the Qt DLLs and plugins, from the Qt build: Core, Gui, Widgets; the platform plugin "windows"
#   and the style "windowsvista" (the programs pick Fusion, which Widgets holds, once started);
# - the mingw-w64 runtime that Qt's DLLs load: libstdc++, libgcc_s (SEH) and winpthread (the
#   programs themselves link it statically);
# - Qt's own translations of the standard dialogs' buttons (Debian's qt6-translations-l10n, the
#   same files on every platform), in "translations" where the programs look first;
# - Qt's licence texts and where its source comes from, in licenses/Qt.
#
# The build copies the DLLs and plugins into the build tree, so that the programs start from bin/
# and the tests from tests/ (which also get Qt6Test and the "offscreen" platform) as installed.
if(NOT (WIN32 AND MINGW AND CMAKE_CROSSCOMPILING AND ORV_BUILD_GUI))
    return()
endif()

set(qt_prefix ${QT6_INSTALL_PREFIX})
set(qt_bin ${qt_prefix}/${QT6_INSTALL_BINS})
set(qt_plugins ${qt_prefix}/${QT6_INSTALL_PLUGINS})

set(orv_runtime_dlls ${qt_bin}/Qt6Core.dll ${qt_bin}/Qt6Gui.dll ${qt_bin}/Qt6Widgets.dll)
foreach(dll IN ITEMS libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                    OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    get_filename_component(path "${path}" ABSOLUTE)
    list(APPEND orv_runtime_dlls ${path})
endforeach()
set(orv_platform_plugin ${qt_plugins}/platforms/qwindows.dll)
set(orv_style_plugin ${qt_plugins}/styles/qwindowsvistastyle.dll)
foreach(file IN LISTS orv_runtime_dlls ITEMS ${orv_platform_plugin} ${orv_style_plugin})
    if(NOT EXISTS ${file})
        message(FATAL_ERROR "${file} is missing: build Qt for Windows with tools/qt_windows.sh")
    endif()
endforeach()

# Qt's translations of the host's Qt (the same version, checked by tools/qt_windows.sh).
set(orv_qt_translations)
foreach(code IN ITEMS de fr es)
    find_file(orv_qtbase_${code} qtbase_${code}.qm PATHS /usr/share/qt6/translations
              NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
    if(NOT orv_qtbase_${code})
        message(FATAL_ERROR "qtbase_${code}.qm not found: install qt6-translations-l10n")
    endif()
    list(APPEND orv_qt_translations ${orv_qtbase_${code}})
endforeach()

# Into the build tree.
set(copies)
foreach(dir IN ITEMS bin tests)
    list(APPEND copies
         COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/${dir}/platforms
                 ${CMAKE_BINARY_DIR}/${dir}/styles
         COMMAND ${CMAKE_COMMAND} -E copy_if_different ${orv_runtime_dlls} ${CMAKE_BINARY_DIR}/${dir}
         COMMAND ${CMAKE_COMMAND} -E copy_if_different ${orv_platform_plugin}
                 ${CMAKE_BINARY_DIR}/${dir}/platforms
         COMMAND ${CMAKE_COMMAND} -E copy_if_different ${orv_style_plugin}
                 ${CMAKE_BINARY_DIR}/${dir}/styles)
endforeach()
list(APPEND copies
     COMMAND ${CMAKE_COMMAND} -E copy_if_different ${qt_bin}/Qt6Test.dll ${CMAKE_BINARY_DIR}/tests
     COMMAND ${CMAKE_COMMAND} -E copy_if_different ${qt_plugins}/platforms/qoffscreen.dll
             ${CMAKE_BINARY_DIR}/tests/platforms
     COMMAND ${CMAKE_COMMAND} -E copy_if_different ${qt_plugins}/platforms/qoffscreen.dll
             ${CMAKE_BINARY_DIR}/bin/platforms)
add_custom_target(windows_runtime ALL ${copies}
                  COMMENT "Qt and mingw-w64 runtime DLLs beside the programs and tests")

# Into the installation, beside the programs.
install(FILES ${orv_runtime_dlls} DESTINATION ${ORV_INSTALL_PROGRAM_DIR})
install(FILES ${orv_platform_plugin} DESTINATION ${ORV_INSTALL_PROGRAM_DIR}/platforms)
install(FILES ${orv_style_plugin} DESTINATION ${ORV_INSTALL_PROGRAM_DIR}/styles)
install(FILES ${orv_qt_translations} DESTINATION ${ORV_INSTALL_PROGRAM_DIR}/translations)
install(DIRECTORY ${qt_prefix}/licenses/ DESTINATION ${ORV_INSTALL_PROGRAM_DIR}/licenses/Qt)
