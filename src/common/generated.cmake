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
