# build_info.h: the program's version, the postal data it is built from and the
# install locations, fixed when the build is configured. Configuring again follows
# a new version of the postal data package.
include(GNUInstallDirs)

set(KELMORA_POSTAL_PACKAGE_JSON ${KELMORA_POSTAL_DATA_DIR}/package.json)
set(KELMORA_POSTAL_INFO_JSON ${KELMORA_POSTAL_DATA_DIR}/json/000.json)
set(KELMORA_POSTAL_PACKAGE_VERSION "")
set(KELMORA_POSTAL_DATA_DATE "")
if(EXISTS ${KELMORA_POSTAL_PACKAGE_JSON})
    file(READ ${KELMORA_POSTAL_PACKAGE_JSON} package_json)
    string(JSON KELMORA_POSTAL_PACKAGE_VERSION ERROR_VARIABLE json_error
        GET "${package_json}" version)
    set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
        ${KELMORA_POSTAL_PACKAGE_JSON})
endif()
# The data's info row reads "verX.Y <data date> <release date>".
if(EXISTS ${KELMORA_POSTAL_INFO_JSON})
    file(READ ${KELMORA_POSTAL_INFO_JSON} info_json)
    if(info_json MATCHES "\"_000info\",[^]]*ver[0-9.]+ ([0-9]+-[0-9]+-[0-9]+)")
        set(KELMORA_POSTAL_DATA_DATE ${CMAKE_MATCH_1})
    endif()
    set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
        ${KELMORA_POSTAL_INFO_JSON})
endif()

# Also for the package's copyright file.
set(KELMORA_POSTAL_PACKAGE_VERSION ${KELMORA_POSTAL_PACKAGE_VERSION} CACHE INTERNAL "")

if(WIN32)
    # An installed program on Windows keeps the postal database, the default
    # settings and the licence texts beside its executable (relative folders are
    # taken from the executable's).
    set(KELMORA_INSTALL_DATA_DIR .)
    set(KELMORA_INSTALL_CONFIG_DIR .)
    set(KELMORA_INSTALL_LICENCES licenses/)
else()
    set(KELMORA_INSTALL_DATA_DIR ${CMAKE_INSTALL_FULL_DATADIR}/kelmora)
    set(KELMORA_INSTALL_CONFIG_DIR ${CMAKE_INSTALL_FULL_SYSCONFDIR}/kelmora)
    set(KELMORA_INSTALL_LICENCES ${CMAKE_INSTALL_FULL_DOCDIR}/copyright)
endif()

if(WIN32)
    set(KELMORA_LIBRARIES_BUNDLED true)
else()
    set(KELMORA_LIBRARIES_BUNDLED false)
endif()

set(KELMORA_BUILD_INFO_DIR ${CMAKE_CURRENT_BINARY_DIR}/build_info)
configure_file(${CMAKE_CURRENT_LIST_DIR}/build_info.h.in ${KELMORA_BUILD_INFO_DIR}/build_info.h
    @ONLY)
target_include_directories(kelmora_common PRIVATE ${KELMORA_BUILD_INFO_DIR})
