# How the programs are installed, and what a Windows program carries in its resources.
#
# ORV_INSTALL_PROGRAM_DIR: the folder the programs are installed in, with everything they find
# beside themselves (blockcaster's "lang" folder, showsplicer's language files, the guide). On
# Linux a folder of their own under lib/, with links to the programs in bin/; elsewhere bin/,
# the one folder a Windows or macOS user copies.
if(UNIX AND NOT APPLE)
    set(orv_default_program_dir lib/orvanto-show-tools)
else()
    set(orv_default_program_dir ${CMAKE_INSTALL_BINDIR})
endif()
set(ORV_INSTALL_PROGRAM_DIR ${orv_default_program_dir} CACHE STRING
    "Where the programs are installed, relative to the prefix, with their files beside them")

# The sizes, in pixels, of the programs' icons as tools/render_icons.sh renders them into
# packaging/icons/hicolor/<size>x<size>/apps: installed for the desktop's menus and compiled into
# the windows.
set(ORV_ICON_SIZES 16 22 24 32 48 64 128 256)

# What Windows shows for each program (Explorer's properties, the installer), in the four
# languages: de, en, fr, es.
set(orv_description_blockcaster
    "Gruppenblock-Übertragung" "Group block propagation"
    "Propagation de blocs de groupe" "Propagación de bloques de grupo")
set(orv_description_showsplicer
    "Cues in eine andere Show übernehmen" "Copy cues into another show"
    "Copier des cues dans un autre show" "Copiar cues en otro show")
set(orv_description_showtool
    "Show-Dateien auf der Kommandozeile bearbeiten" "Show files on the command line"
    "Fichiers de show en ligne de commande" "Archivos de show en la línea de comandos")
set(orv_description_showdoc-format
    "Show-Datei im Layout der Programme schreiben" "Write a show file in the programs’ layout"
    "Écrire un fichier de show dans la mise en forme des programmes"
    "Escribir un archivo de show con el formato de los programas")

# orv_program(target ICON name): installs the program into ORV_INSTALL_PROGRAM_DIR, with a link in
# bin/ where that is another folder; on Windows gives the .exe the icon packaging/icons/<name>.ico
# and version information from the project's version.
function(orv_program target)
    cmake_parse_arguments(ARG "" "ICON" "" ${ARGN})
    if(WIN32)
        set(ORV_RC_NAME ${target})
        set(ORV_RC_ICON ${PROJECT_SOURCE_DIR}/packaging/icons/${ARG_ICON}.ico)
        list(GET orv_description_${target} 0 ORV_RC_DESCRIPTION_DE)
        list(GET orv_description_${target} 1 ORV_RC_DESCRIPTION_EN)
        list(GET orv_description_${target} 2 ORV_RC_DESCRIPTION_FR)
        list(GET orv_description_${target} 3 ORV_RC_DESCRIPTION_ES)
        configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/program.rc.in
                       ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc @ONLY)
        target_sources(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
    endif()
    install(TARGETS ${target} RUNTIME DESTINATION ${ORV_INSTALL_PROGRAM_DIR})
    if(NOT ORV_INSTALL_PROGRAM_DIR STREQUAL CMAKE_INSTALL_BINDIR)
        # A relative link, made in the build tree and installed as it is.
        file(RELATIVE_PATH link_target /prefix/${CMAKE_INSTALL_BINDIR}
             /prefix/${ORV_INSTALL_PROGRAM_DIR}/${target})
        set(link ${CMAKE_BINARY_DIR}/bin-links/${target})
        file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/bin-links)
        file(CREATE_LINK ${link_target} ${link} SYMBOLIC)
        install(FILES ${link} DESTINATION ${CMAKE_INSTALL_BINDIR})
    endif()
endfunction()
