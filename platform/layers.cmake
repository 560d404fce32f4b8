# The rule of the layers, checked at build time: before a layer's library compiles, its
# sources are read for includes that the layer may not make. The libraries' links keep Qt
# Widgets out of store and exchange; this check also catches what a link cannot: a header of
# a layer above, a program's header, or sqlite3.h outside store (it lies on the system's
# include path for every target).
set(TKX_LAYER_CHECK_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/check_layer.cmake)

# tkx_layer(target LAYER name FORBID regex...): each regex is matched against the file named by
# every #include of the target's sources.
function(tkx_layer target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "LAYER" "FORBID")
    get_target_property(sources ${target} SOURCES)
    set(files)
    foreach(source IN LISTS sources)
        if(source MATCHES "\\.(h|cpp)$")
            list(APPEND files ${CMAKE_CURRENT_SOURCE_DIR}/${source})
        endif()
    endforeach()
    set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}.layer-checked)
    add_custom_command(
        OUTPUT ${stamp}
        COMMAND ${CMAKE_COMMAND} "-DLAYER=${arg_LAYER}" "-DFILES=${files}"
                "-DFORBID=${arg_FORBID}" -DSTAMP=${stamp} -P ${TKX_LAYER_CHECK_SCRIPT}
        DEPENDS ${files} ${TKX_LAYER_CHECK_SCRIPT}
        COMMENT "Checking the includes of the ${arg_LAYER} layer"
        VERBATIM)
    add_custom_target(${target}_layer_check DEPENDS ${stamp})
    add_dependencies(${target} ${target}_layer_check)
endfunction()

# What no layer of the platform includes: the programs.
set(TKX_PROGRAM_HEADERS "^(gear_inventory|pack_register|gear_calc)/")
