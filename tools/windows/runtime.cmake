# What the Windows programs load at run time, installed beside them: Qt's libraries, the
# platform plugins (windows; offscreen for tests and headless runs), the JPEG image format
# for the graphs, the Windows style, libpq for the team's server with OpenSSL's libraries for
# its TLS, and the mingw runtime.
get_target_property(tkxQtCore Qt6::Core IMPORTED_LOCATION_RELEASE)
get_filename_component(tkxQtBin ${tkxQtCore} DIRECTORY)
get_filename_component(tkxQtPrefix ${tkxQtBin} DIRECTORY)
install(FILES ${tkxQtBin}/Qt6Core.dll ${tkxQtBin}/Qt6Gui.dll ${tkxQtBin}/Qt6Widgets.dll
        DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${tkxQtPrefix}/plugins/platforms/qwindows.dll
              ${tkxQtPrefix}/plugins/platforms/qoffscreen.dll
        DESTINATION ${CMAKE_INSTALL_BINDIR}/platforms)
install(FILES ${tkxQtPrefix}/plugins/imageformats/qjpeg.dll
        DESTINATION ${CMAKE_INSTALL_BINDIR}/imageformats)
file(GLOB tkxStyles ${tkxQtPrefix}/plugins/styles/*.dll)
install(FILES ${tkxStyles} DESTINATION ${CMAKE_INSTALL_BINDIR}/styles)
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-libgcc-file-name
                OUTPUT_VARIABLE tkxLibgcc OUTPUT_STRIP_TRAILING_WHITESPACE)
get_filename_component(tkxGccRuntime ${tkxLibgcc} DIRECTORY)
install(FILES ${tkxGccRuntime}/libstdc++-6.dll ${tkxGccRuntime}/libgcc_s_seh-1.dll
              /usr/x86_64-w64-mingw32/lib/libwinpthread-1.dll
        DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET PkgConfig::LIBPQ)
    install(FILES ${LIBPQ_PREFIX}/bin/libpq.dll DESTINATION ${CMAKE_INSTALL_BINDIR})
    # The libpq of tools/windows/build-toolchain.sh loads libssl and libcrypto.
    pkg_get_variable(tkxOpenSslPrefix libssl prefix)
    if(tkxOpenSslPrefix)
        file(GLOB tkxOpenSslDlls ${tkxOpenSslPrefix}/bin/lib*-x64.dll)
        install(FILES ${tkxOpenSslDlls} DESTINATION ${CMAKE_INSTALL_BINDIR})
    endif()
endif()
