# What the desktop needs beside the programs (Linux), the documents a Debian package carries, and
# the packages CPack builds from the install rules:
#   cmake --preset package && cmake --build --preset package && cpack --preset package
# (bash tools/dev.sh package does this). Windows: see docs/windows.md.

# The version's entry in packaging/linux/changelog and its date, also the metainfo's release.
set(ORV_RELEASE_DATE 2026-12-15)
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/linux/changelog orv_changelog_head LIMIT_COUNT 1)
if(NOT orv_changelog_head MATCHES "^orvanto-show-tools \\(${PROJECT_VERSION}\\) ")
    message(FATAL_ERROR "packaging/linux/changelog has no entry for version ${PROJECT_VERSION} "
                        "at its top: add one (and set ORV_RELEASE_DATE in ${CMAKE_CURRENT_LIST_FILE})")
endif()

set(ORV_METAINFO_ID org.orvantoshowtools.ShowTools)

if(UNIX AND NOT APPLE AND ORV_BUILD_GUI)
    # Menu entries, the software centre's description, and the icons in the desktop's theme.
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/linux/blockcaster.desktop
                  ${PROJECT_SOURCE_DIR}/packaging/linux/showsplicer.desktop
            DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    configure_file(${PROJECT_SOURCE_DIR}/packaging/linux/${ORV_METAINFO_ID}.metainfo.xml.in
                   ${CMAKE_BINARY_DIR}/packaging/${ORV_METAINFO_ID}.metainfo.xml @ONLY)
    install(FILES ${CMAKE_BINARY_DIR}/packaging/${ORV_METAINFO_ID}.metainfo.xml
            DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
    foreach(program IN ITEMS blockcaster showsplicer)
        foreach(size IN LISTS ORV_ICON_SIZES)
            install(FILES ${PROJECT_SOURCE_DIR}/packaging/icons/hicolor/${size}x${size}/apps/${program}.png
                    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
        endforeach()
        install(FILES ${PROJECT_SOURCE_DIR}/packaging/icons/${program}.svg
                DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
    endforeach()
endif()

set(CPACK_PACKAGE_NAME orvanto-show-tools)
set(CPACK_PACKAGE_VENDOR "Orvanto Show Tools team")
set(CPACK_PACKAGE_CONTACT "Orvanto Show Tools team <team@orvantoshowtools.org>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "copy group blocks and cues between Orvanto show files")
set(CPACK_STRIP_FILES ON)

if(UNIX AND NOT APPLE)
    set(CPACK_GENERATOR DEB)
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_SECTION utils)
    set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
    # The dependencies are the libraries the programs link, as dpkg-shlibdeps finds them.
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    # Qt's own texts for the standard dialogs' buttons in the four languages, and xdg-open, through
    # which the help link opens the guide in the browser (without it the link names the guide's
    # path in a box).
    set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, xdg-utils")
    set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
    # Below the summary, which CPack puts first.
    set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
        "Tools for people who program shows for the Orvanto lighting controller,
which keeps each show as a JSON file:
 - blockcaster copies one group block of a source cue into a chosen group
   of every cue of the show files in a folder;
 - showsplicer appends the ticked cues of a source show to the cue list of
   a target show;
 - showtool does both programs' jobs from scripts.
The programs speak German, English, French and Spanish.")

    # The documents every Debian package holds: its copyright and its changelog, compressed.
    set(orv_doc_dir ${CMAKE_BINARY_DIR}/packaging/doc)
    add_custom_command(
        OUTPUT ${orv_doc_dir}/changelog.gz
        COMMAND ${CMAKE_COMMAND} -E make_directory ${orv_doc_dir}
        COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/packaging/linux/changelog
                ${orv_doc_dir}/changelog
        COMMAND gzip -9nf ${orv_doc_dir}/changelog
        DEPENDS ${PROJECT_SOURCE_DIR}/packaging/linux/changelog
        COMMENT "Compressing the package's changelog"
        VERBATIM)
    add_custom_target(package_docs ALL DEPENDS ${orv_doc_dir}/changelog.gz)
    install(FILES ${orv_doc_dir}/changelog.gz ${PROJECT_SOURCE_DIR}/packaging/linux/copyright
            DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${CPACK_PACKAGE_NAME})
elseif(WIN32)
    # The installer, built on Windows (docs/windows.md). Installing runs windeployqt on the
    # installed programs, so that Qt's libraries, plugins and translations lie beside them in the
    # install tree and in the installer alike.
    # The cross build lists what the programs load itself (cmake/WindowsRuntime.cmake).
    if(ORV_BUILD_GUI AND NOT TARGET windows_runtime)
        find_program(ORV_WINDEPLOYQT NAMES windeployqt windeployqt6
                     HINTS "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS}")
        if(ORV_WINDEPLOYQT)
            install(CODE "
                set(programs \"\${CMAKE_INSTALL_PREFIX}/${ORV_INSTALL_PROGRAM_DIR}\")
                execute_process(
                    COMMAND \"${ORV_WINDEPLOYQT}\" --release --no-system-d3d-compiler
                            --translations de,en,fr,es --compiler-runtime
                            \"\${programs}/blockcaster.exe\" \"\${programs}/showsplicer.exe\"
                    COMMAND_ERROR_IS_FATAL ANY)")
        else()
            message(WARNING "windeployqt not found: the install tree will lack Qt's libraries")
        endif()
    endif()
    set(CPACK_GENERATOR NSIS)
    set(CPACK_PACKAGE_INSTALL_DIRECTORY "Orvanto Show Tools")
    set(CPACK_NSIS_PACKAGE_NAME "Orvanto Show Tools ${PROJECT_VERSION}")
    set(CPACK_NSIS_DISPLAY_NAME "Orvanto Show Tools")
    set(CPACK_NSIS_MUI_ICON ${PROJECT_SOURCE_DIR}/packaging/icons/blockcaster.ico)
    set(CPACK_NSIS_MUI_UNIICON ${PROJECT_SOURCE_DIR}/packaging/icons/blockcaster.ico)
    set(CPACK_NSIS_INSTALLED_ICON_NAME ${ORV_INSTALL_PROGRAM_DIR}/blockcaster.exe)
    set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
    # Start-menu entries: program in the install tree, and its name there.
    set(CPACK_PACKAGE_EXECUTABLES blockcaster blockcaster showsplicer showsplicer)
    set(CPACK_NSIS_EXECUTABLES_DIRECTORY ${ORV_INSTALL_PROGRAM_DIR})

    # The cross build's installer, build/windows/orvanto-show-tools-<version>-setup.exe, made by
    # packaging/windows/installer.nsi from the installed programs (tools/ci_windows.sh):
    #   cmake --build build/windows --target installer
    find_program(ORV_MAKENSIS makensis)
    if(ORV_BUILD_GUI AND ORV_MAKENSIS AND TARGET windows_runtime)
        set(ORV_INSTALLER_FILE
            ${CMAKE_BINARY_DIR}/orvanto-show-tools-${PROJECT_VERSION}-setup.exe)
        set(lists ${CMAKE_BINARY_DIR}/packaging/installer)
        set(ORV_INSTALLER_FILES ${lists}/install_files.nsh)
        set(ORV_UNINSTALLER_FILES ${lists}/uninstall_files.nsh)
        # The Start menu entries' names: the windows' titles in the four languages.
        foreach(code IN ITEMS de en fr es)
            file(READ ${PROJECT_SOURCE_DIR}/blockcaster/lang/${code}.json table)
            string(JSON ORV_TITLE_blockcaster_${code} GET "${table}" app_title)
            file(STRINGS ${PROJECT_SOURCE_DIR}/showsplicer/lang/${code}.cfg title
                 REGEX "^app_title=" ENCODING UTF-8)
            string(REGEX REPLACE "^app_title=" "" ORV_TITLE_showsplicer_${code} "${title}")
        endforeach()
        configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/installer.nsi.in
                       ${lists}/installer.nsi.in @ONLY)
        add_custom_target(installer
            COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR}
                    -DSTAGE=${CMAKE_BINARY_DIR}/installer-stage
                    -DPROGRAM_DIR=${ORV_INSTALL_PROGRAM_DIR} -DMAKENSIS=${ORV_MAKENSIS}
                    -DSCRIPT=${lists}/installer.nsi.in -DLISTS=${lists}
                    -DOUTPUT=${ORV_INSTALLER_FILE}
                    -P ${PROJECT_SOURCE_DIR}/packaging/windows/make_installer.cmake
            DEPENDS ${PROJECT_SOURCE_DIR}/packaging/windows/make_installer.cmake
            COMMENT "Making ${ORV_INSTALLER_FILE}"
            VERBATIM)
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
                     ${PROJECT_SOURCE_DIR}/packaging/windows/installer.nsi.in)
    endif()
endif()

include(CPack)
