# Checks the configurator's build settings (cmake/BuildSettings.cmake) at configure time and
# turns them into the values generated into impostazioni_build.h.

# A one-byte setting, decimal or 0x hex, 0..255. Sets <var>_BYTE to its decimal value.
function(zel_check_byte_setting var)
  set(text "${${var}}")
  if(NOT text MATCHES "^(0[xX]0*[0-9a-fA-F]?[0-9a-fA-F]|[0-9]+)$")
    message(FATAL_ERROR "${var}=\"${text}\": expected one byte, decimal (0..255) or 0x hex (0x00..0xFF)")
  endif()
  string(REGEX REPLACE "^0+([0-9])" "\\1" text "${text}")
  string(LENGTH "${text}" digits)
  if(NOT text MATCHES "^0[xX]" AND digits GREATER 3)
    message(FATAL_ERROR "${var}=\"${${var}}\": more than one byte (0..255)")
  endif()
  math(EXPR value "${text}")
  if(value GREATER 255)
    message(FATAL_ERROR "${var}=\"${${var}}\": more than one byte (0..255)")
  endif()
  set(${var}_BYTE ${value} PARENT_SCOPE)
endfunction()

# A customer code is the ECU's answer to the identification request: it must not look like a
# reply status (124 busy, 130 acknowledge).
function(zel_check_customer_code var)
  zel_check_byte_setting(${var})
  if(${var}_BYTE EQUAL 124 OR ${var}_BYTE EQUAL 130)
    message(FATAL_ERROR "${var}=\"${${var}}\": ${${var}_BYTE} is a reply status byte of the ECU "
                        "(124 busy, 130 acknowledge) and cannot be a customer code")
  endif()
  set(${var}_BYTE ${${var}_BYTE} PARENT_SCOPE)
endfunction()

zel_check_byte_setting(ZEL_RIDOTTO)
zel_check_byte_setting(ZEL_CON_DIRECTORY)
zel_check_customer_code(ZEL_CLIENTE)
zel_check_customer_code(ZEL_CLIENTE_UNIVERSALE)

string(LENGTH "${ZEL_PASSWORD}" ZEL_PASSWORD_LENGTH)
if(NOT ZEL_PASSWORD_LENGTH EQUAL 7 OR NOT ZEL_PASSWORD MATCHES "^[!-~]+$")
  message(FATAL_ERROR "ZEL_PASSWORD: expected exactly seven printable ASCII characters without blanks")
endif()

# The build holds only SHA-256(salt + password). The salt is drawn at random the first time a
# build tree is configured and kept in its cache, so reconfiguring does not rebuild everything;
# a new build tree gets a new salt.
if(NOT ZEL_PASSWORD_SALT)
  string(RANDOM LENGTH 32 ALPHABET "0123456789abcdef" salt)
  set(ZEL_PASSWORD_SALT "${salt}" CACHE INTERNAL "salt of the software-configuration password hash")
endif()
string(SHA256 ZEL_PASSWORD_HASH "${ZEL_PASSWORD_SALT}${ZEL_PASSWORD}")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1, " ZEL_PASSWORD_HASH_BYTES "${ZEL_PASSWORD_HASH}")

# Run as a script (cmake -P), it reports the values it would build in.
if(CMAKE_SCRIPT_MODE_FILE)
  message(STATUS "settings: ridotto=${ZEL_RIDOTTO_BYTE} con_directory=${ZEL_CON_DIRECTORY_BYTE} "
                 "cliente=${ZEL_CLIENTE_BYTE} cliente_universale=${ZEL_CLIENTE_UNIVERSALE_BYTE}")
endif()
