# cmake -DBUILD_DIR=... -DDPKG_DEB=... -DSCRATCH=... -P check_package.cmake
#
# Makes the package, unpacks it into a fresh root with dpkg-deb -x, and checks what a technician
# gets: the commands, the configurator builds found by the launcher under the root (not in the
# build tree), the manual pages, the documents, and a Depends line taken from the libraries.
function(fail)
  string(JOIN "" text ${ARGN})
  message(FATAL_ERROR "${text}")
endfunction()

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    string(JOIN " " command ${ARGN})
    fail("${command} ended with ${result}:\n${out}\n${err}")
  endif()
  set(output "${out}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH})
run(cpack --config ${BUILD_DIR}/CPackConfig.cmake -B ${SCRATCH}/cpack)
file(GLOB packages ${SCRATCH}/cpack/*.deb)
list(LENGTH packages count)
if(NOT count EQUAL 1)
  fail("cpack made ${count} packages: ${packages}")
endif()

run(${DPKG_DEB} --field ${packages} Package Version Depends)
if(NOT output MATCHES "Package: zel-configurator\n")
  fail("the package's name:\n${output}")
endif()
if(NOT output MATCHES "Version: [0-9]+\\.[0-9]+\\.[0-9]+")
  fail("the package's version:\n${output}")
endif()
foreach(library libc6 libncursesw6 libstdc\\+\\+6)
  if(NOT output MATCHES "Depends: [^\n]*${library} \\(>=")
    fail("Depends does not name ${library}:\n${output}")
  endif()
endforeach()

set(root ${SCRATCH}/root)
run(${DPKG_DEB} -x ${packages} ${root})
foreach(file usr/bin/zel-configurator usr/bin/ecu-sim usr/bin/zel-file usr/bin/zel-log
             usr/lib/zel/configurator_it usr/lib/zel/configurator_in usr/lib/zel/configurator_pl
             usr/share/doc/zel-configurator/README.md usr/share/doc/zel-configurator/copyright
             usr/share/man/man1/zel-configurator.1.gz usr/share/man/man1/ecu-sim.1.gz
             usr/share/man/man1/zel-file.1.gz usr/share/man/man1/zel-log.1.gz)
  if(NOT EXISTS ${root}/${file})
    fail("the package holds no ${file}")
  endif()
endforeach()
if(EXISTS ${root}/usr/bin/configurator_in)
  fail("a configurator build is on the PATH: the launcher is the command")
endif()

# The launcher reports each program it found: all of them under the unpacked root.
run(${root}/usr/bin/zel-configurator --version)
file(REAL_PATH ${root} real_root)
foreach(program configurator_it configurator_in configurator_pl)
  if(NOT output MATCHES "${program}: ${real_root}/usr/lib/zel/${program}\n")
    fail("zel-configurator --version from the package:\n${output}")
  endif()
endforeach()
if(NOT output MATCHES "^zel-configurator [0-9]+\\.[0-9]+\\.[0-9]+\n" OR NOT output MATCHES "ecu-sim: ${real_root}/usr/bin/ecu-sim\n")
  fail("zel-configurator --version from the package:\n${output}")
endif()
file(REMOVE_RECURSE ${SCRATCH})
