# What the Windows programs load at run time, installed beside them: Qt's libraries, the
# platform plugins (windows; offscreen for tests and headless runs), the JPEG image format
# for the graphs, the Windows style, libpq for the team's server with OpenSSL's libraries for
# its TLS, and the mingw runtime; the licences of these libraries.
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
# The licences of the libraries shipped, in a folder of their own ("licenze"): those
# that tools/windows/build-toolchain.sh keeps with each library, and Debian's copyright files
# of the mingw-w64 runtime.
set(tkxLicences licenze)
install(DIRECTORY ${tkxQtPrefix}/licenses/ DESTINATION ${tkxLicences}/Qt OPTIONAL)
install(FILES /usr/share/doc/gcc-mingw-w64-base/copyright DESTINATION ${tkxLicences}/mingw-w64
        RENAME gcc-runtime.txt OPTIONAL)
install(FILES /usr/share/doc/mingw-w64-common/copyright DESTINATION ${tkxLicences}/mingw-w64
        RENAME mingw-w64.txt OPTIONAL)
if(TARGET PkgConfig::LIBPQ)
    install(FILES ${LIBPQ_PREFIX}/bin/libpq.dll DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(DIRECTORY ${LIBPQ_PREFIX}/licenses/ DESTINATION ${tkxLicences}/PostgreSQL OPTIONAL)
    # The libpq of tools/windows/build-toolchain.sh loads libssl and libcrypto.
    pkg_get_variable(tkxOpenSslPrefix libssl prefix)
    if(tkxOpenSslPrefix)
        file(GLOB tkxOpenSslDlls ${tkxOpenSslPrefix}/bin/lib*-x64.dll)
        install(FILES ${tkxOpenSslDlls} DESTINATION ${CMAKE_INSTALL_BINDIR})
        install(DIRECTORY ${tkxOpenSslPrefix}/licenses/ DESTINATION ${tkxLicences}/OpenSSL
                OPTIONAL)
    endif()
endif()
