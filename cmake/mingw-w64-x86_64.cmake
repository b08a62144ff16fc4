# Cross-compiles for 64-bit Windows with Debian's mingw-w64 compiler (posix
# threads, so std::thread works). KELMORA_WINDOWS_PREFIX names the folder where
# scripts/windows-toolchain put the libraries; CMake and pkg-config look there
# and in the compiler's own sysroot, never in the build machine's /usr.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(KELMORA_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KELMORA_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KELMORA_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${KELMORA_MINGW_TRIPLE}-windres)
set(CMAKE_AR ${KELMORA_MINGW_TRIPLE}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${KELMORA_MINGW_TRIPLE}-gcc-ranlib-posix CACHE FILEPATH "")

if(NOT KELMORA_WINDOWS_PREFIX AND DEFINED ENV{KELMORA_WINDOWS_PREFIX})
    set(KELMORA_WINDOWS_PREFIX $ENV{KELMORA_WINDOWS_PREFIX})
endif()
# try_compile projects see the prefix too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KELMORA_WINDOWS_PREFIX)

set(CMAKE_FIND_ROOT_PATH /usr/${KELMORA_MINGW_TRIPLE})
if(KELMORA_WINDOWS_PREFIX)
    list(PREPEND CMAKE_FIND_ROOT_PATH ${KELMORA_WINDOWS_PREFIX})
    list(PREPEND CMAKE_PREFIX_PATH ${KELMORA_WINDOWS_PREFIX})
    set(ENV{PKG_CONFIG_LIBDIR} ${KELMORA_WINDOWS_PREFIX}/lib/pkgconfig:/usr/${KELMORA_MINGW_TRIPLE}/lib/pkgconfig)
    set(ENV{PKG_CONFIG_PATH} "")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Qt's build tools (moc, rcc, uic) are the build machine's own Qt 6.
set(QT_HOST_PATH /usr CACHE PATH "Where the build machine's Qt is")
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake CACHE PATH "Its CMake files")

# Wine runs the test programs CMake would otherwise try to start ("wine" starts
# a 64-bit program in a 64-bit prefix).
find_program(KELMORA_WINE NAMES wine wine64 PATHS /usr/lib/wine)
if(KELMORA_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${KELMORA_WINE})
endif()
