# Installs the build BUILD_DIR into PREFIX, then configures and builds the
# host project HOST_SOURCE in HOST_BUILD against that prefix alone.
# Run by ctest with cmake -P; every step must succeed.

function(run_step what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${what} failed (${status}):\n${out}")
  endif()
  set(step_output "${out}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE "${PREFIX}" "${HOST_BUILD}")

set(config_args)
if(CONFIG)
  set(config_args --config "${CONFIG}")
endif()
run_step("cmake --install" "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}" ${config_args})

foreach(file bin/tarvelhelp bin/tarvelhelp-check include/tarvelhelp/browser.h
             share/man/man1/tarvelhelp.1 share/man/man1/tarvelhelp-check.1
             share/man/man5/tarvelhelp-pages.5)
  if(NOT EXISTS "${PREFIX}/${file}")
    message(FATAL_ERROR "the install holds no ${file}")
  endif()
endforeach()

# Only the prefix may supply the package: no package registry, no system copy.
run_step("configuring the host" "${CMAKE_COMMAND}" -S "${HOST_SOURCE}" -B "${HOST_BUILD}"
  -G "${GENERATOR}"
  "-DCMAKE_CXX_COMPILER=${CXX}"
  "-DCMAKE_BUILD_TYPE=${CONFIG}"
  "-DCMAKE_PREFIX_PATH=${PREFIX}"
  -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF
  -DCMAKE_FIND_USE_SYSTEM_PACKAGE_REGISTRY=OFF
  "-DCMAKE_EXE_LINKER_FLAGS=${HOST_LINK_FLAGS}")
string(FIND "${step_output}" "tarvelhelp package: ${PREFIX}/" found)
if(found EQUAL -1)
  message(FATAL_ERROR "the host found tarvelhelp outside ${PREFIX}:\n${step_output}")
endif()

run_step("building the host" "${CMAKE_COMMAND}" --build "${HOST_BUILD}" ${config_args})
