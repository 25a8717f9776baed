# Makes the Debian package from the build's install tree (cmake -P, run by the suvel_deb target):
# installs under /usr into a staging folder, compresses the manual pages and the changelog, strips
# the binaries, takes the dependencies from dpkg-shlibdeps, writes the control files and builds the
# package with dpkg-deb.
#   -DBUILD_DIR=<build folder> -DCONFIG=<build type> -DVERSION=<version> -DPACKAGING_DIR=<packaging/linux>
#   -DOUTPUT=<.deb to write>
cmake_minimum_required(VERSION 3.22)

foreach(variable BUILD_DIR CONFIG VERSION PACKAGING_DIR OUTPUT)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "SuvelDebPackage.cmake needs -D${variable}=...")
    endif()
endforeach()

function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        list(JOIN ARGN " " command)
        message(FATAL_ERROR "failed (${status}): ${command}")
    endif()
endfunction()

# dpkg-shlibdeps expects the tree of a source package: debian/control beside debian/<package>/.
get_filename_component(work "${OUTPUT}" DIRECTORY)
set(work "${work}/staging")
set(root "${work}/debian/orlavi-suvel")
set(doc "${root}/usr/share/doc/orlavi-suvel")
file(REMOVE_RECURSE "${work}")
file(REMOVE "${OUTPUT}" "${OUTPUT}.partial")

set(ENV{DESTDIR} "${root}")
run(${CMAKE_COMMAND} --install "${BUILD_DIR}" --config "${CONFIG}" --prefix /usr)
unset(ENV{DESTDIR})

# The package's dated changelog.
string(TIMESTAMP DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file("${PACKAGING_DIR}/changelog.in" "${doc}/changelog" @ONLY)
file(GLOB manPages "${root}/usr/share/man/man1/*.1")
run(gzip -9n "${doc}/changelog" ${manPages})

# Plain permissions whatever the umask; programs executable, plug-in libraries not (they are loaded).
file(GLOB_RECURSE files LIST_DIRECTORIES false "${root}/*")
set(elfFiles)
foreach(file IN LISTS files)
    file(READ "${file}" magic LIMIT 4 HEX)
    if(magic STREQUAL "7f454c46")
        list(APPEND elfFiles "${file}")
    endif()
    file(RELATIVE_PATH path "${root}" "${file}")
    if(path MATCHES "^usr/bin/")
        file(CHMOD "${file}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    else()
        file(CHMOD "${file}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    endif()
endforeach()
file(GLOB_RECURSE folders LIST_DIRECTORIES true "${root}/*")
foreach(folder IN LISTS folders)
    if(IS_DIRECTORY "${folder}")
        file(CHMOD "${folder}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    endif()
endforeach()

# Stripped as Debian's own packages are: no symbol tables, no compiler notes.
foreach(file IN LISTS elfFiles)
    if(file MATCHES "\\.so$")
        run(strip --remove-section=.comment --remove-section=.note --strip-unneeded "${file}")
    else()
        run(strip --remove-section=.comment --remove-section=.note "${file}")
    endif()
endforeach()

# The libraries the binaries link, as package dependencies (dpkg-shlibdeps finds the package's root
# by its DEBIAN folder).
file(MAKE_DIRECTORY "${root}/DEBIAN")
file(WRITE "${work}/debian/control" "Source: orlavi-suvel\n\nPackage: orlavi-suvel\nArchitecture: amd64\n")
set(elfPaths)
foreach(file IN LISTS elfFiles)
    file(RELATIVE_PATH path "${work}" "${file}")
    list(APPEND elfPaths "${path}")
endforeach()
execute_process(COMMAND dpkg-shlibdeps -O ${elfPaths}
    WORKING_DIRECTORY "${work}" OUTPUT_VARIABLE substitutions RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT substitutions MATCHES "shlibs:Depends=([^\n]+)")
    message(FATAL_ERROR "dpkg-shlibdeps found no dependencies (${status})")
endif()
set(DEPENDS "${CMAKE_MATCH_1}")

# Installed-Size as dpkg counts it: KiB per file, rounded up, and one per folder.
set(installedSize 0)
file(GLOB_RECURSE files LIST_DIRECTORIES false "${root}/*")
list(SORT files)
file(GLOB_RECURSE all LIST_DIRECTORIES true "${root}/*")
list(LENGTH all entries)
list(LENGTH files fileCount)
math(EXPR installedSize "${entries} - ${fileCount}")
set(md5sums "")
foreach(file IN LISTS files)
    file(SIZE "${file}" size)
    math(EXPR installedSize "${installedSize} + (${size} + 1023) / 1024")
    file(MD5 "${file}" sum)
    file(RELATIVE_PATH path "${root}" "${file}")
    string(APPEND md5sums "${sum}  ${path}\n")
endforeach()
set(INSTALLED_SIZE ${installedSize})

configure_file("${PACKAGING_DIR}/control.in" "${root}/DEBIAN/control" @ONLY)
file(WRITE "${root}/DEBIAN/md5sums" "${md5sums}")
file(CHMOD "${root}/DEBIAN/control" "${root}/DEBIAN/md5sums" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

# Written beside and renamed, so that no one ever sees half a package under its name. xz at its
# lowest level: a package 4% larger than at the default level, made in a third of the time.
run(dpkg-deb --root-owner-group -Zxz -z1 --build "${root}" "${OUTPUT}.partial")
file(RENAME "${OUTPUT}.partial" "${OUTPUT}")
file(REMOVE_RECURSE "${work}")
