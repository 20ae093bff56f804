# Installs the build BUILD_DIR into a staging prefix and moves it to PREFIX, as
# a packager or a game's release would, then configures and builds the host
# project HOST_SOURCE in HOST_BUILD against PREFIX alone. The package must hold
# no path of this machine's build: not the build or source tree, not the
# staging prefix, not the system's include or library directories, and no
# feature macro of its own.
# Run by ctest with cmake -P; every step must succeed.

function(run_step what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${what} failed (${status}):\n${out}")
  endif()
  set(step_output "${out}" PARENT_SCOPE)
endfunction()

set(staged "${PREFIX}-staged")
file(REMOVE_RECURSE "${PREFIX}" "${staged}" "${HOST_BUILD}")

set(config_args)
if(CONFIG)
  set(config_args --config "${CONFIG}")
endif()
run_step("cmake --install" "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${staged}" ${config_args})
file(RENAME "${staged}" "${PREFIX}")

foreach(file bin/tarvelhelp${EXE_SUFFIX} bin/tarvelhelp-check${EXE_SUFFIX} include/tarvelhelp/browser.h
             share/man/man1/tarvelhelp.1 share/man/man1/tarvelhelp-check.1
             share/man/man5/tarvelhelp-pages.5
             share/tarvelhelp/help/contents.cts share/tarvelhelp/help/usehelp.ifo)
  if(NOT EXISTS "${PREFIX}/${file}")
    message(FATAL_ERROR "the install holds no ${file}")
  endif()
endforeach()

file(GLOB_RECURSE package_files "${PREFIX}/*/cmake/tarvelhelp/*.cmake")
if(NOT package_files)
  message(FATAL_ERROR "the install holds no CMake package")
endif()
foreach(file IN LISTS package_files)
  file(READ "${file}" text)
  foreach(foreign "${BUILD_DIR}" "${SOURCE_DIR}" "${staged}" "/usr/" "_XOPEN_SOURCE" "_DEFAULT_SOURCE")
    string(FIND "${text}" "${foreign}" at)
    if(NOT at EQUAL -1)
      message(FATAL_ERROR "${file} holds \"${foreign}\"")
    endif()
  endforeach()
endforeach()

# The README shows the C host that is built here, word for word.
file(READ "${HOST_SOURCE}/host.c" example)
file(READ "${SOURCE_DIR}/README.md" readme)
string(FIND "${readme}" "${example}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "README.md does not show ${HOST_SOURCE}/host.c as it stands")
endif()

# A cross-built package is taken by hosts cross-built the same way. Their
# toolchain looks for packages only under the cross compiler's root, so they
# are told where the package is.
set(cross_args)
if(TOOLCHAIN)
  set(cross_args "-DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN}" "-DPDCURSES_ROOT=${PDCURSES_ROOT}"
                 "-Dtarvelhelp_DIR=${PREFIX}/lib/cmake/tarvelhelp")
endif()

# Only the prefix may supply the package: no package registry, no system copy.
run_step("configuring the hosts" "${CMAKE_COMMAND}" -S "${HOST_SOURCE}" -B "${HOST_BUILD}"
  -G "${GENERATOR}"
  ${cross_args}
  "-DCMAKE_CXX_COMPILER=${CXX}"
  "-DCMAKE_BUILD_TYPE=${CONFIG}"
  "-DCMAKE_PREFIX_PATH=${PREFIX}"
  -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF
  -DCMAKE_FIND_USE_SYSTEM_PACKAGE_REGISTRY=OFF
  "-DCMAKE_EXE_LINKER_FLAGS=${HOST_LINK_FLAGS}")
string(FIND "${step_output}" "tarvelhelp package: ${PREFIX}/" found)
if(found EQUAL -1)
  message(FATAL_ERROR "the hosts found tarvelhelp outside ${PREFIX}:\n${step_output}")
endif()

run_step("building the hosts" "${CMAKE_COMMAND}" --build "${HOST_BUILD}" ${config_args})
