# Debian's build flags for the package: the hardening Debian asks of every
# program (fortified libc calls, stack protector, read-only relocations bound
# at start), taken from dpkg-buildflags with hardening=+all, so that lintian
# finds the programs hardened. Optimisation and debug information stay the
# build type's (-O and -g are dropped), and so does -ffile-prefix-map, which
# names the source folder and would keep the compiler cache from being shared.
# Included from the top CMakeLists.txt before any target is made; only with
# KALORVIS_DEBIAN_BUILD_FLAGS (scripts/package.sh sets it), never with a
# sanitizer or fuzzing.
find_program(KALORVIS_DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT KALORVIS_DPKG_BUILDFLAGS)
    message(FATAL_ERROR "KALORVIS_DEBIAN_BUILD_FLAGS needs dpkg-buildflags (package dpkg-dev)")
endif()
if(KALORVIS_SANITIZE OR KALORVIS_FUZZ)
    message(FATAL_ERROR "KALORVIS_DEBIAN_BUILD_FLAGS is for the package, not a sanitizer build")
endif()

function(kalorvis_debian_flags kind out)
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                ${KALORVIS_DPKG_BUILDFLAGS} --get ${kind}
        OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    list(FILTER flags EXCLUDE REGEX "^-(O.*|g.*|ffile-prefix-map=.*|fdebug-prefix-map=.*)$")
    set(${out} ${flags} PARENT_SCOPE)
endfunction()

kalorvis_debian_flags(CPPFLAGS cppflags)
kalorvis_debian_flags(CXXFLAGS cxxflags)
kalorvis_debian_flags(LDFLAGS ldflags)
add_compile_options(${cppflags} ${cxxflags})
add_link_options(${ldflags})
message(STATUS "Debian build flags: ${cppflags} ${cxxflags} | ${ldflags}")
# The package check (check_package.cmake) then fails on any hardening finding.
set(CPACK_KALORVIS_HARDENED ON)
