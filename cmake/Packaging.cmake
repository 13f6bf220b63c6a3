# Installation and the Debian package.
#
# `cmake --install` lays out the programs as a Debian system expects them: the commands on the
# PATH (bin/), the three configurator builds as the launcher's private programs (lib/zel/, where
# zel-configurator looks for them beside its own folder), the README and the copyright under
# share/doc/<package>/, a manual page for each command (made from its --help: by help2man, or,
# for zel-file and zel-log, whose --help is laid out as a manual already, kept as it is).
# The `package` target (CPack) makes the .deb from the same rules; its Depends come from the
# libraries the programs link (dpkg-shlibdeps), its version from project() and, where the source
# is a git checkout, `git describe` at the time the package is made.

set(ZEL_PACKAGE_NAME zel-configurator)
set(ZEL_PRIVATE_PROGRAMS lib/zel)
set(ZEL_COMMANDS zel-configurator ecu-sim zel-file zel-log)

install(TARGETS ${ZEL_COMMANDS} RUNTIME DESTINATION bin)
install(TARGETS configurator_it configurator_in configurator_pl RUNTIME DESTINATION ${ZEL_PRIVATE_PROGRAMS})
install(FILES README.md packaging/copyright DESTINATION share/doc/${ZEL_PACKAGE_NAME})

# The manual pages: help2man turns each command's --help into one. A cross-compiled build cannot
# run its programs, and goes without.
find_program(ZEL_HELP2MAN help2man)
find_program(ZEL_GZIP gzip)
if(ZEL_HELP2MAN AND ZEL_GZIP AND NOT CMAKE_CROSSCOMPILING)
  set(zel_man_pages)
  set(summary_zel-configurator "run the ZEL configurator on a serial port, or on a settings file offline")
  set(summary_ecu-sim "simulate the ZEL lambda controller on a pseudo-terminal")
  set(zel_manual_helps zel-file zel-log)
  foreach(command IN LISTS ZEL_COMMANDS)
    set(page ${CMAKE_BINARY_DIR}/man/${command}.1)
    if(command IN_LIST zel_manual_helps)
      set(make_page ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${command}> -DNAME=${command}
                    -DVERSION=${PROJECT_VERSION} -DOUTPUT=${page} -P ${CMAKE_CURRENT_LIST_DIR}/ManualFromHelp.cmake)
    else()
      set(make_page ${ZEL_HELP2MAN} --no-info --no-discard-stderr --section=1 --version-string=${PROJECT_VERSION}
                    "--name=${summary_${command}}" --output=${page} $<TARGET_FILE:${command}>)
    endif()
    # Compressed, as Debian keeps its manual pages; -n leaves the time out, so the same page
    # gives the same file.
    add_custom_command(
      OUTPUT ${page}.gz
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
      COMMAND ${make_page}
      COMMAND ${ZEL_GZIP} -9nf ${page}
      DEPENDS ${command} ${CMAKE_CURRENT_LIST_DIR}/ManualFromHelp.cmake
      COMMENT "Manual page of ${command}"
      VERBATIM)
    list(APPEND zel_man_pages ${page}.gz)
  endforeach()
  add_custom_target(man_pages ALL DEPENDS ${zel_man_pages})
  install(FILES ${zel_man_pages} DESTINATION share/man/man1)
else()
  message(STATUS "help2man or gzip not found (Debian package help2man): no manual pages")
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${ZEL_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "service tool for the ZEL lambda controller (cars converted to gas)")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(ZEL_PACKAGE_MAINTAINER "ZEL configurator maintainers <maintainers@zel.invalid>"
    CACHE STRING "The Debian package's maintainer, name and mail address")
set(CPACK_PACKAGE_CONTACT "${ZEL_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Not linked, so not found by shlibdeps: the font zel-log's plots are drawn with (another one
# stands in without it), and the descriptions of terminals that ncurses-base lacks.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-core, ncurses-term")
# The programs go without their debugging information.
set(CPACK_STRIP_FILES ON)
# The summary above is the description's first line; this is the rest.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
   "A technician connects a PC to the ECU with a serial cable (a USB adapter)
and uses the configurator to watch the live values, change the installation
settings and save or load the ECU's settings as a file. zel-configurator
runs it in Italian, English or Polish on the port named, lists the serial
adapters, and opens a settings file with no ECU at hand. ecu-sim simulates
the ECU, zel-file shows and compares settings files, zel-log plots the live
view's data log.")
set(ZEL_PACKAGE_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/PackageVersion.cmake)
configure_file(${CMAKE_CURRENT_LIST_DIR}/PackageVersion.cmake.in ${CPACK_PROJECT_CONFIG_FILE} @ONLY)
include(CPack)
