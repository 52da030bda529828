# Run by cpack once the Debian package is made (CPACK_POST_BUILD_SCRIPTS):
# the package must pass lintian with no error and no warning, the desktop
# entry desktop-file-validate and the AppStream metainfo appstreamcli.
# Any finding fails the package build.
set(source ${CMAKE_CURRENT_LIST_DIR})

find_program(LINTIAN lintian)
if(NOT LINTIAN)
    message(FATAL_ERROR "lintian is not installed (scripts/setup.sh installs it)")
endif()
foreach(package IN LISTS CPACK_PACKAGE_FILES)
    execute_process(COMMAND ${LINTIAN} --fail-on error,warning --display-level ">=warning"
                            --tag-display-limit 0 ${package}
                    RESULT_VARIABLE status OUTPUT_VARIABLE findings ERROR_VARIABLE findings)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "lintian on ${package}:\n${findings}")
    endif()
    message(STATUS "lintian: no error or warning in ${package}")
    # Built with Debian's flags (scripts/package.sh): every program hardened.
    if(CPACK_KALORVIS_HARDENED)
        execute_process(COMMAND ${LINTIAN} --tags hardening-no-bindnow,hardening-no-fortify-functions,hardening-no-relro
                                --tag-display-limit 0 ${package}
                        OUTPUT_VARIABLE findings ERROR_VARIABLE notes)
        # The tags come on standard output; standard error has lintian's own
        # notes (e.g. that it runs as root), which say nothing of the package.
        if(NOT findings STREQUAL "")
            message(FATAL_ERROR "lintian on ${package}: not hardened:\n${findings}")
        endif()
        message(STATUS "lintian: every program in ${package} is hardened")
    endif()
    # Every manual page in English and in Polish.
    execute_process(COMMAND dpkg-deb --contents ${package} OUTPUT_VARIABLE contents)
    foreach(page man1/kalorvis.1.gz man1/velquist-emu.1.gz man1/kalorvis-archive.1.gz
                 pl/man1/kalorvis.1.gz pl/man1/velquist-emu.1.gz pl/man1/kalorvis-archive.1.gz)
        if(NOT contents MATCHES "usr/share/man/${page}")
            message(FATAL_ERROR "${package} holds no usr/share/man/${page}")
        endif()
    endforeach()
    # The watch's user unit, verified against the package's own program, and
    # the library it tells systemd through among the dependencies.
    if(NOT contents MATCHES "usr/lib/systemd/user/kalorvis-watch.service")
        message(FATAL_ERROR "${package} holds no usr/lib/systemd/user/kalorvis-watch.service")
    endif()
    execute_process(COMMAND dpkg-deb --field ${package} Depends OUTPUT_VARIABLE depends)
    if(NOT depends MATCHES "libsystemd0")
        message(FATAL_ERROR "${package} does not depend on libsystemd0: ${depends}")
    endif()
    string(RANDOM LENGTH 8 suffix)
    set(unpacked ${CMAKE_CURRENT_BINARY_DIR}/unpacked-${suffix})
    execute_process(COMMAND dpkg-deb --extract ${package} ${unpacked} RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "dpkg-deb --extract ${package} failed")
    endif()
    execute_process(COMMAND ${source}/../scripts/verify_unit.sh
                            ${unpacked}/usr/lib/systemd/user/kalorvis-watch.service
                            ${unpacked}/usr/bin/kalorvis-archive
                    RESULT_VARIABLE status OUTPUT_VARIABLE findings ERROR_VARIABLE findings)
    file(REMOVE_RECURSE ${unpacked})
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "systemd-analyze verify of kalorvis-watch.service:\n${findings}")
    endif()
    message(STATUS "${findings}")
endforeach()

find_program(DESKTOP_FILE_VALIDATE desktop-file-validate)
if(DESKTOP_FILE_VALIDATE)
    execute_process(COMMAND ${DESKTOP_FILE_VALIDATE} ${source}/kalorvis.desktop
                    RESULT_VARIABLE status OUTPUT_VARIABLE findings ERROR_VARIABLE findings)
    if(NOT status EQUAL 0 OR NOT findings STREQUAL "")
        message(FATAL_ERROR "desktop-file-validate on kalorvis.desktop:\n${findings}")
    endif()
endif()

find_program(APPSTREAMCLI appstreamcli)
if(APPSTREAMCLI)
    execute_process(COMMAND ${APPSTREAMCLI} validate --no-net --pedantic
                            ${source}/org.example.kalorvis.metainfo.xml
                    RESULT_VARIABLE status OUTPUT_VARIABLE findings ERROR_VARIABLE findings)
    if(NOT status EQUAL 0 OR findings MATCHES "(^|\n)[EW]: ")
        message(FATAL_ERROR "appstreamcli on the metainfo:\n${findings}")
    endif()
endif()
