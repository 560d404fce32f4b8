# What each of the suite's programs gets from the build.

# On Windows a program is a GUI program (no console window) with its icon and version
# information; elsewhere this does nothing.
function(tkx_windows_program target description)
    if(NOT WIN32)
        return()
    endif()
    set(TKX_PROGRAM ${target})
    set(TKX_DESCRIPTION "${description}")
    set(TKX_ICON "${PROJECT_BINARY_DIR}/tools/icons/${target}.ico")
    configure_file(${PROJECT_SOURCE_DIR}/tools/windows/program.rc.in
                   ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc @ONLY)
    target_sources(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
    set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${target}.rc PROPERTIES
                                OBJECT_DEPENDS ${TKX_ICON})
    set_target_properties(${target} PROPERTIES WIN32_EXECUTABLE TRUE)
    add_dependencies(${target} tkx_icons)
endfunction()
