# Tables generated from data/ at build time, compiled into the common layer.

# data/cp932-bestfit-extra.tsv -> cp932_bestfit.inc: the best-fit mappings that the
# CP932 encoder falls back on for code points iconv rejects.
set(KELMORA_GENERATED_DIR ${CMAKE_CURRENT_BINARY_DIR}/generated)
set(KELMORA_BESTFIT_TSV ${PROJECT_SOURCE_DIR}/data/cp932-bestfit-extra.tsv)
set(KELMORA_BESTFIT_INC ${KELMORA_GENERATED_DIR}/cp932_bestfit.inc)
add_custom_command(
    OUTPUT ${KELMORA_BESTFIT_INC}
    COMMAND ${CMAKE_COMMAND} -DTSV=${KELMORA_BESTFIT_TSV} -DOUT=${KELMORA_BESTFIT_INC}
        -P ${CMAKE_CURRENT_LIST_DIR}/cp932_bestfit.cmake
    DEPENDS ${KELMORA_BESTFIT_TSV} ${CMAKE_CURRENT_LIST_DIR}/cp932_bestfit.cmake
    COMMENT "Generating the CP932 best-fit table"
    VERBATIM)
target_sources(kelmora_common PRIVATE ${KELMORA_BESTFIT_INC})
target_include_directories(kelmora_common PRIVATE ${KELMORA_GENERATED_DIR})

# Both directions of code page 932, asked of glibc's converter on the build
# machine by a small program built with the machine's own compiler (also when
# cross-building), so that every build converts as the Linux build does.
if(CMAKE_CROSSCOMPILING)
    find_program(KELMORA_HOST_CXX NAMES c++ g++ clang++ REQUIRED
                 DOC "The build machine's own C++ compiler, for the table generators")
else()
    set(KELMORA_HOST_CXX ${CMAKE_CXX_COMPILER} CACHE FILEPATH
        "The build machine's own C++ compiler, for the table generators")
endif()
set(KELMORA_CP932_GENERATOR ${CMAKE_CURRENT_LIST_DIR}/generators/cp932_tables.cpp)
file(MAKE_DIRECTORY ${KELMORA_GENERATED_DIR})
set(KELMORA_CP932_INC ${KELMORA_GENERATED_DIR}/cp932_tables.inc)
add_custom_command(
    OUTPUT ${KELMORA_CP932_INC}
    COMMAND ${KELMORA_HOST_CXX} -std=c++17 -O1 -o ${KELMORA_GENERATED_DIR}/cp932_tables
        ${KELMORA_CP932_GENERATOR}
    COMMAND ${KELMORA_GENERATED_DIR}/cp932_tables ${KELMORA_CP932_INC}
    DEPENDS ${KELMORA_CP932_GENERATOR}
    COMMENT "Generating the CP932 tables from iconv"
    VERBATIM)
target_sources(kelmora_common PRIVATE ${KELMORA_CP932_INC})

# data/html-entities.tsv -> html_entities.inc: the names of the HTML character
# references, for decoding them as a browser does.
set(KELMORA_ENTITIES_TSV ${PROJECT_SOURCE_DIR}/data/html-entities.tsv)
set(KELMORA_ENTITIES_INC ${KELMORA_GENERATED_DIR}/html_entities.inc)
add_custom_command(
    OUTPUT ${KELMORA_ENTITIES_INC}
    COMMAND ${CMAKE_COMMAND} -DTSV=${KELMORA_ENTITIES_TSV} -DOUT=${KELMORA_ENTITIES_INC}
        -P ${CMAKE_CURRENT_LIST_DIR}/html_entities.cmake
    DEPENDS ${KELMORA_ENTITIES_TSV} ${CMAKE_CURRENT_LIST_DIR}/html_entities.cmake
    COMMENT "Generating the HTML character reference table"
    VERBATIM)
target_sources(kelmora_common PRIVATE ${KELMORA_ENTITIES_INC})
