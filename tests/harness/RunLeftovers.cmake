# cmake -DSTEP=prepare|check -DTEMP=<the run's temporary folder> -DHOMES=<the tests' home folders> -P RunLeftovers.cmake
#
# A test run keeps its temporary files in a folder of its own (TEMP, the tests' TMPDIR), named after the build tree,
# so that runs of other trees on the same machine neither count nor touch it. Before the first test, prepare gives
# the run a fresh empty folder (removing what a run that was stopped half-way left) and removes the sockets such a
# run left in the tests' runtime folders. After the last test, check fails, naming each one, on anything left in
# the folder or any socket left in a runtime folder, and removes them, so that a run never leaves anything behind.
cmake_minimum_required(VERSION 3.25)

if(NOT TEMP OR NOT HOMES)
    message(FATAL_ERROR "RunLeftovers.cmake needs TEMP and HOMES")
endif()

file(GLOB sockets LIST_DIRECTORIES false ${HOMES}/*/run/*.sock ${HOMES}/*/run/*.sock.starting)

if(STEP STREQUAL "prepare")
    # The folder's name is known beforehand: one that stays after the removal (another user's, in a shared /tmp)
    # or that is a link is never used.
    file(REMOVE_RECURSE ${TEMP})
    if(EXISTS ${TEMP} OR IS_SYMLINK ${TEMP})
        message(FATAL_ERROR "${TEMP} is there and cannot be removed: the tests do not use a folder they did not make")
    endif()
    file(MAKE_DIRECTORY ${TEMP})
    if(IS_SYMLINK ${TEMP})
        message(FATAL_ERROR "${TEMP} became a link: the tests do not use a folder they did not make")
    endif()
    file(CHMOD ${TEMP} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
    if(sockets)
        file(REMOVE ${sockets})
    endif()
    return()
elseif(NOT STEP STREQUAL "check")
    message(FATAL_ERROR "RunLeftovers.cmake: STEP is prepare or check, not '${STEP}'")
endif()

set(left "")
if(IS_SYMLINK ${TEMP})
    string(APPEND left "  ${TEMP} (a link)\n")
    file(REMOVE ${TEMP})
elseif(IS_DIRECTORY ${TEMP})
    file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE ${TEMP} ${TEMP}/*)
    list(SORT entries)
    foreach(e IN LISTS entries)
        string(APPEND left "  ${TEMP}/${e}\n")
    endforeach()
    file(REMOVE_RECURSE ${TEMP})
endif()
foreach(s IN LISTS sockets)
    string(APPEND left "  ${s}\n")
endforeach()
if(sockets)
    file(REMOVE ${sockets})
endif()
if(left)
    message(FATAL_ERROR "The tests left these behind (now removed):\n${left}")
endif()
message(STATUS "The tests left nothing behind in ${TEMP} or in their runtime folders")
