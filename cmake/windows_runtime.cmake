# A cross build for Windows: the DLLs and Qt plugins the programs load, copied
# beside them into bin/ when the build is configured, so that bin/ runs where it
# is (the tests under Wine) and is the folder the zip and the installer ship.
set(qt ${KELMORA_WINDOWS_PREFIX})
set(runtime_dlls "")
foreach(name libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll zlib1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${name}
        OUTPUT_VARIABLE found OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${found}")
        find_file(found_${name} ${name} PATHS /usr/${KELMORA_MINGW_TRIPLE}/lib NO_DEFAULT_PATH
            REQUIRED)
        set(found ${found_${name}})
    endif()
    list(APPEND runtime_dlls ${found})
endforeach()
if(KELMORA_BUILD_GUI)
    foreach(module Core Gui Widgets Network Test)
        list(APPEND runtime_dlls ${qt}/bin/Qt6${module}.dll)
    endforeach()
    # The plugins Qt looks for in the executable's folder: the Windows and the
    # offscreen (tests) platforms, the native style, the .ico reader and TLS.
    foreach(plugin platforms/qwindows platforms/qoffscreen styles/qwindowsvistastyle
            imageformats/qico tls/qschannelbackend tls/qcertonlybackend)
        get_filename_component(folder ${plugin} DIRECTORY)
        file(COPY ${qt}/plugins/${plugin}.dll DESTINATION ${KELMORA_BIN_DIR}/${folder})
    endforeach()
    # Qt's own Japanese texts (the .qm files hold no machine code: the build
    # machine's serve), and a qt.conf that has Qt look for its plugins and
    # translations beside the executable rather than where it was built.
    file(GLOB qt_translations /usr/share/qt6/translations/qt_ja.qm
        /usr/share/qt6/translations/qt[a-z]*_ja.qm)
    if(NOT qt_translations)
        message(FATAL_ERROR "Qt's Japanese translations are missing: install qt6-translations-l10n")
    endif()
    file(COPY ${qt_translations} DESTINATION ${KELMORA_BIN_DIR}/translations)
    file(WRITE ${KELMORA_BIN_DIR}/qt.conf "[Paths]\nPrefix = .\nPlugins = .\nTranslations = translations\n")
endif()
file(COPY ${runtime_dlls} DESTINATION ${KELMORA_BIN_DIR})

# The licences of what ships beside the programs, with the program's own in
# bin/licenses: the libraries' (from the toolchain) and those of the compiler's
# runtime, winpthreads and zlib (from their Debian packages).
file(GLOB library_licences ${qt}/licenses/*)
file(COPY ${library_licences} DESTINATION ${KELMORA_BIN_DIR}/licenses)
foreach(package gcc-mingw-w64-base mingw-w64-common libz-mingw-w64-dev)
    configure_file(/usr/share/doc/${package}/copyright
        ${KELMORA_BIN_DIR}/licenses/${package}-copyright.txt COPYONLY)
endforeach()
