# orv_export_headers(TARGET FOLDER): the headers in FOLDER (relative to the repository root, such
# as "blockcaster/core") for TARGET and its users, included by their path ("blockcaster/core/x.h")
# without the repository root as an include path: a folder of TARGET's own in the build tree holds
# a link to FOLDER under that path, and only that folder is exported.
function(orv_export_headers target folder)
    set(root ${CMAKE_BINARY_DIR}/include/${target})
    set(link ${root}/${folder})
    get_filename_component(parent ${link} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    if(NOT IS_SYMLINK ${link})
        file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${link} SYMBOLIC)
    endif()
    target_include_directories(${target} PUBLIC ${root})
endfunction()
