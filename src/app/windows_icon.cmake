# The window's icon for Windows: desktop/kelmora.svg drawn at the sizes Windows
# asks for (16 to 256 pixels) and packed into kelmora.ico, with the resource
# script that makes it the executable's icon. Sets KELMORA_ICON to the .ico and
# KELMORA_ICON_RESOURCE to the script.
find_program(KELMORA_RSVG_CONVERT rsvg-convert REQUIRED)
find_program(KELMORA_ICOTOOL icotool REQUIRED)
set(icon_dir ${CMAKE_CURRENT_BINARY_DIR}/icon)
set(icon_file ${icon_dir}/kelmora.ico)
set(pngs "")
set(draw_commands "")
foreach(size 16 20 24 32 40 48 64 256)
    if(size EQUAL 256)
        list(APPEND pngs -r)
    endif()
    list(APPEND pngs ${icon_dir}/kelmora-${size}.png)
    list(APPEND draw_commands COMMAND ${KELMORA_RSVG_CONVERT} -w ${size} -h ${size}
         -o ${icon_dir}/kelmora-${size}.png ${KELMORA_ICON})
endforeach()
add_custom_command(OUTPUT ${icon_file}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${icon_dir}
    ${draw_commands}
    # The largest size is stored as PNG, as Windows expects it.
    COMMAND ${KELMORA_ICOTOOL} -c -o ${icon_file} ${pngs}
    DEPENDS ${KELMORA_ICON}
    COMMENT "Drawing the window's icon"
    VERBATIM)
set(KELMORA_ICON_RESOURCE ${icon_dir}/kelmora_icon.rc)
file(WRITE ${KELMORA_ICON_RESOURCE} "1 ICON \"${icon_file}\"\n")
set_source_files_properties(${KELMORA_ICON_RESOURCE} PROPERTIES OBJECT_DEPENDS ${icon_file})
set(KELMORA_ICON ${icon_file})
