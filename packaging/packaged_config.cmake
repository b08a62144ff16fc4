# Writes the config.ini the package installs in /etc/kelmora: placeholder sites
# and the password that the packaged postal database is keyed with, taken from
# the build's own db/config.ini. The Windows installer's copy names its own
# folders (USER_CONFIG, DATA_FOLDER).
#   cmake -DIN=<build config.ini> -DOUT=<packaged config.ini> -P packaged_config.cmake
if(NOT DEFINED USER_CONFIG)
    set(USER_CONFIG "~/.config/kelmora/config.ini (or $XDG_CONFIG_HOME/kelmora/config.ini)")
endif()
if(NOT DEFINED DATA_FOLDER)
    set(DATA_FOLDER "/usr/share/kelmora")
endif()
file(STRINGS ${IN} password_line REGEX "^[Pp]assword[ \t]*=")
if(NOT password_line)
    message(FATAL_ERROR "${IN} has no [Database] Password")
endif()
string(REGEX REPLACE "^[^=]*=[ \t]*([^\r]*)[ \t\r]*$" "\\1" password "${password_line}")
file(WRITE ${OUT}
    "; Shared settings of ケルモラ. Each user may override any key in\r\n"
    "; ${USER_CONFIG}.\r\n"
    "[Site]\r\n"
    "; The portal's sites: a scheme and a host (and port), without a trailing \"/\".\r\n"
    "MainSiteBase=https://main.portal.example\r\n"
    "ClinicSiteBase=https://clinic.portal.example\r\n"
    "; CaFile=extra-ca.pem      optional: an extra CA certificate to trust\r\n"
    "[Database]\r\n"
    "; The password the postal database in ${DATA_FOLDER} was built with.\r\n"
    "Password=${password}\r\n")
