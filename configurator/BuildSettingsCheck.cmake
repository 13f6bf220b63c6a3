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

# The build holds only PBKDF2-HMAC-SHA256(password, salt) with enough rounds that one check
# takes about 0.1 s, so that trying passwords against the program file is slow. The salt is
# drawn at random the first time a build tree is configured and kept in its cache, so
# reconfiguring does not rebuild everything; a new build tree gets a new salt. The hash is
# made by the build host's openssl command, never by a program built for the target, so a
# build for another host (Windows) gets it the same way.
set(ZEL_PASSWORD_ITERATIONS 600000)
if(NOT ZEL_PASSWORD_SALT)
  string(RANDOM LENGTH 32 ALPHABET "0123456789abcdef" salt)
  set(ZEL_PASSWORD_SALT "${salt}" CACHE INTERNAL "salt of the software-configuration password hash (hex)")
endif()
find_program(ZEL_OPENSSL openssl)
if(NOT ZEL_OPENSSL)
  message(FATAL_ERROR "the openssl command (Debian package openssl) is needed to hash ZEL_PASSWORD")
endif()
# Password and salt go as hex, so that no character of the password reaches a command line.
string(HEX "${ZEL_PASSWORD}" password_hex)
execute_process(
  COMMAND "${ZEL_OPENSSL}" kdf -keylen 32 -kdfopt digest:SHA256 -kdfopt "hexpass:${password_hex}"
          -kdfopt "hexsalt:${ZEL_PASSWORD_SALT}" -kdfopt "iter:${ZEL_PASSWORD_ITERATIONS}" PBKDF2
  OUTPUT_VARIABLE derived
  ERROR_VARIABLE derived_error
  RESULT_VARIABLE derived_result
  OUTPUT_STRIP_TRAILING_WHITESPACE)
string(TOLOWER "${derived}" derived)
string(REPLACE ":" "" ZEL_PASSWORD_HASH "${derived}")
if(NOT derived_result EQUAL 0 OR NOT ZEL_PASSWORD_HASH MATCHES "^[0-9a-f]+$")
  message(FATAL_ERROR "${ZEL_OPENSSL} kdf could not hash ZEL_PASSWORD: ${derived_error}")
endif()
string(LENGTH "${ZEL_PASSWORD_HASH}" hash_digits)
if(NOT hash_digits EQUAL 64)
  message(FATAL_ERROR "${ZEL_OPENSSL} kdf gave ${hash_digits} hex digits for a 32-byte hash: ${derived}")
endif()
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1, " ZEL_PASSWORD_HASH_BYTES "${ZEL_PASSWORD_HASH}")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1, " ZEL_PASSWORD_SALT_BYTES "${ZEL_PASSWORD_SALT}")

# Run as a script (cmake -P), it reports the values it would build in.
if(CMAKE_SCRIPT_MODE_FILE)
  message(STATUS "settings: ridotto=${ZEL_RIDOTTO_BYTE} con_directory=${ZEL_CON_DIRECTORY_BYTE} "
                 "cliente=${ZEL_CLIENTE_BYTE} cliente_universale=${ZEL_CLIENTE_UNIVERSALE_BYTE} "
                 "password_hash=${ZEL_PASSWORD_HASH}")
endif()
