# The rule of the layers, checked at build time: before a layer's library compiles, its
# sources are read for includes that the layer may not make. The libraries' links keep Qt
# Widgets out of store and exchange; this check also catches what a link cannot: a header of
# a layer above, a program's header, or sqlite3.h outside store (it lies on the system's
# include path for every target).

# A layer's private header (name_p.h) serves its own files only: no other layer, no program
# includes it.
#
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
    set(script ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/check_layer.cmake)
    add_custom_command(
        OUTPUT ${stamp}
        COMMAND ${CMAKE_COMMAND} "-DLAYER=${arg_LAYER}" "-DFILES=${files}"
                "-DFORBID=${arg_FORBID}" -DSTAMP=${stamp} -P ${script}
        DEPENDS ${files} ${script}
        COMMENT "Checking the includes of the ${arg_LAYER} layer"
        VERBATIM)
    add_custom_target(${target}_layer_check DEPENDS ${stamp})
    add_dependencies(${target} ${target}_layer_check)
endfunction()

# What no layer of the platform includes: the programs.
set(TKX_PROGRAM_HEADERS "^(gear_inventory|pack_register|gear_calc)/")

# tkx_model(target): a program's model library (its model/ folder), which knows no widget:
# not the ui layer, not a header of a program's folder outside model/ (the windows), not Qt
# Gui or Widgets. (Its links leave out Qt Gui and Widgets, so that <QWidget> is not found
# either.)
function(tkx_model target)
    set(windows "^(gear_inventory|pack_register|gear_calc)/[a-z0-9_]*\\.h$")
    tkx_layer(${target} LAYER "${target}"
              FORBID "^platform/ui/" "${windows}" "^Qt(Gui|Widgets)/" "^sqlite3\\.h$"
                     "^libpq-fe\\.h$"
                     "^platform/(store|exchange)/[a-z_]*_p\\.h$")
endfunction()
