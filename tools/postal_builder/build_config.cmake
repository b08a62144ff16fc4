# Writes the build's bin/db/config.ini when there is none: the sample portal as
# both sites, and the password the build keys its postal database with. A file
# that is there already is the user's and is left as it is.
#   cmake -DOUT=<bin/db/config.ini> -DPASSWORD=<password> -P build_config.cmake
if(EXISTS "${OUT}")
    return()
endif()
file(WRITE "${OUT}.new"
    "[Site]\r\n"
    "MainSiteBase=https://127.0.0.1:8443\r\n"
    "ClinicSiteBase=https://127.0.0.1:8443\r\n"
    "[Database]\r\n"
    "Password=${PASSWORD}\r\n")
# Only its owner reads the password.
file(CHMOD "${OUT}.new" PERMISSIONS OWNER_READ OWNER_WRITE)
file(RENAME "${OUT}.new" "${OUT}")
