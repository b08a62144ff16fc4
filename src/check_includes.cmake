# Refuses includes that get round the layer order. Run by the build (cmake -P):
#   ROOT   the repository folder
#   RULES  "layer=seen,seen,...|layer=..." : the folders each src/ folder may include
#   STAMP  touched when every include is allowed
# A quoted include with a folder ("net/download.h") must name a folder its layer
# sees; one without a folder is the file's own folder's. No quoted include may
# climb with "..": that would reach a layer past the include paths.
cmake_minimum_required(VERSION 3.25)

string(REPLACE "|" ";" rules "${RULES}")
set(layers "")
foreach(rule IN LISTS rules)
    string(REPLACE "=" ";" pair "${rule}")
    list(GET pair 0 layer)
    list(GET pair 1 seen)
    string(REPLACE "," ";" seen_${layer} "${seen}")
    list(APPEND layers ${layer})
endforeach()

set(faults "")
file(GLOB_RECURSE files RELATIVE ${ROOT} ${ROOT}/src/*.h ${ROOT}/src/*.cpp ${ROOT}/tools/*.h
     ${ROOT}/tools/*.cpp ${ROOT}/tests/*.h ${ROOT}/tests/*.cpp ${ROOT}/bench/*.h ${ROOT}/bench/*.cpp)
foreach(file IN LISTS files)
    file(STRINGS ${ROOT}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    string(REGEX MATCH "^src/([^/]+)/" in_src "${file}")
    set(layer "${CMAKE_MATCH_1}")
    foreach(line IN LISTS includes)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" target "${line}")
        if(target MATCHES "(^|/)\\.\\.(/|$)")
            list(APPEND faults "${file}: #include \"${target}\": climbs out of its folder with \"..\"")
        elseif(in_src AND layer IN_LIST layers AND target MATCHES "^([^/]+)/")
            set(folder "${CMAKE_MATCH_1}")
            if(folder IN_LIST layers AND NOT folder IN_LIST seen_${layer})
                string(REPLACE ";" ", " seen "${seen_${layer}}")
                list(APPEND faults "${file}: #include \"${target}\": src/${layer} may include only ${seen}")
            endif()
        endif()
    endforeach()
endforeach()

if(faults)
    string(REPLACE ";" "\n" faults "${faults}")
    message(FATAL_ERROR "Includes that break the layer order:\n${faults}")
endif()
file(TOUCH ${STAMP})
