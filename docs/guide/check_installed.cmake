# Installs the guide of a build into a fresh prefix and checks what landed there.
#   cmake -DBUILD_DIR=... -DPREFIX=... -DPYTHON=... -DCHECK=.../check_guide.py -DPROGRAM_DIR=lib/orvanto-show-tools -P ...
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                        --component guide
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
execute_process(COMMAND ${PYTHON} ${CHECK} ${PREFIX}/${PROGRAM_DIR}/guide RESULT_VARIABLE result)
file(REMOVE_RECURSE ${PREFIX})
if(NOT result EQUAL 0)
    message(FATAL_ERROR "the installed guide is incomplete")
endif()
