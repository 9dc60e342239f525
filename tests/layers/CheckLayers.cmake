# cmake -DSRC=<src folder> -P CheckLayers.cmake
# Fails, naming file and line, on an include from a lower folder of src/ into a higher one, on an include between the
# programs, on a folder missing from the tables, and on a call of a sub-state's `...Owned()` accessor from outside
# the folder (or writer) that owns it.
# An include is read as the compiler finds it: "..." beside the including file when it lies there (or the name
# starts with a dot), else below src/ (a public include folder), as <...> is; `..` is folded away. Only a first path
# part that is a folder of src/ is ours: <QString>, <vector> and <sys/stat.h> are not.
cmake_minimum_required(VERSION 3.25)
get_filename_component(SRC ${SRC} ABSOLUTE)

# The operator's program, lowest first: a folder may include its own files and those of any folder below it.
set(layers nce platform core transfer link items cveditor operate backup aiu ncedata mimic print update tutorial app)

# The other programs stand apart: each may include its own folder and those named here, and none of the operator's
# program's folders may include theirs.
set(apart server installer)
set(may_server nce)
set(may_installer "")
set(program_server "the command server")
set(program_installer "the installer")

# accessor -> who may call it: a folder, or a file path below src/.
set(owner_linkOwned link)
set(owner_cabsOwned link)
set(owner_startupOwned link)
set(owner_itemsOwned items)
set(owner_turnoutsOwned items core/state/TurnoutWrites.cpp)
set(owner_mimicOwned mimic)
set(owner_blocksOwned mimic core/state/BlockWrites.cpp)
set(owner_aiuOwned aiu core/state/AiuWrites.cpp)
set(owner_consistsOwned transfer core/state/ConsistRecords.cpp)
set(owner_transfersOwned core/state/TransferWrites.cpp)
set(owner_cveditorOwned cveditor)
set(owner_trackingOwned operate)

set(faults "")
file(GLOB folders LIST_DIRECTORIES true RELATIVE ${SRC} ${SRC}/*)
foreach(f IN LISTS folders)
    if(IS_DIRECTORY ${SRC}/${f} AND NOT f IN_LIST layers AND NOT f IN_LIST apart)
        string(APPEND faults "src/${f}: a folder the layer table does not place\n")
    endif()
endforeach()

# The accessors the state declares; each must have an owner here.
file(STRINGS ${SRC}/core/MorvaneState.h decls REGEX "[A-Za-z]+Owned\\(\\) *\\{")
set(accessors "")
foreach(d IN LISTS decls)
    string(REGEX MATCH "([A-Za-z]+Owned)\\(\\)" _ "${d}")
    list(APPEND accessors ${CMAKE_MATCH_1})
    if(NOT DEFINED owner_${CMAKE_MATCH_1})
        string(APPEND faults "src/core/MorvaneState.h: ${CMAKE_MATCH_1} has no owner in the layer check's table\n")
    endif()
endforeach()

# The folder of src/ that an include names, empty when it is not ours.
function(included_folder out file_dir bracket name)
    if(NOT bracket AND (name MATCHES "^\\." OR EXISTS ${file_dir}/${name}))
        set(target ${file_dir}/${name})
    else()
        set(target ${SRC}/${name})
    endif()
    cmake_path(NORMAL_PATH target)
    cmake_path(RELATIVE_PATH target BASE_DIRECTORY ${SRC})
    string(REGEX MATCH "^[^/]+" to "${target}")
    if(NOT target MATCHES "/" OR to STREQUAL ".." OR NOT IS_DIRECTORY ${SRC}/${to})
        set(to "")
    endif()
    set(${out} "${to}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE sources RELATIVE ${SRC} ${SRC}/*.h ${SRC}/*.cpp)
foreach(path IN LISTS sources)
    string(REGEX MATCH "^[^/]+" folder "${path}")
    list(FIND layers ${folder} rank)
    get_filename_component(file_dir ${SRC}/${path} DIRECTORY)
    file(STRINGS ${SRC}/${path} lines)
    set(n 0)
    foreach(line IN LISTS lines)
        math(EXPR n "${n} + 1")
        if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*(<|\")([^\">]+)[\">]")
            set(bracket FALSE)
            if(CMAKE_MATCH_1 STREQUAL "<")
                set(bracket TRUE)
            endif()
            included_folder(to ${file_dir} ${bracket} "${CMAKE_MATCH_2}")
            if(to STREQUAL "" OR to STREQUAL folder)
                # Not ours, or the folder's own.
            elseif(folder IN_LIST apart)
                if(NOT to IN_LIST may_${folder})
                    if(may_${folder} STREQUAL "")
                        set(allowed "nothing")
                    else()
                        string(REPLACE ";" ", " allowed "only ${may_${folder}}")
                    endif()
                    string(APPEND faults "src/${path}:${n}: ${folder} includes ${to}, but ${program_${folder}} may "
                                         "include ${allowed} besides its own folder (${line})\n")
                endif()
            elseif(to IN_LIST apart)
                string(APPEND faults "src/${path}:${n}: ${folder} includes ${to}, a folder of ${program_${to}} "
                                     "(${line})\n")
            else()
                list(FIND layers ${to} to_rank)
                if(to_rank GREATER rank)
                    string(APPEND faults "src/${path}:${n}: ${folder} includes ${to}, a higher layer (${line})\n")
                endif()
            endif()
        endif()
        string(REGEX REPLACE "//.*$" "" code "${line}")
        if(code MATCHES "([A-Za-z]+Owned)\\(\\)" AND NOT path STREQUAL "core/MorvaneState.h")
            string(REGEX MATCHALL "[A-Za-z]+Owned\\(\\)" calls "${code}")
            foreach(c IN LISTS calls)
                string(REGEX REPLACE "\\(\\)$" "" c "${c}")
                if(c IN_LIST accessors AND NOT folder IN_LIST owner_${c} AND NOT path IN_LIST owner_${c})
                    string(APPEND faults "src/${path}:${n}: ${c}() called outside its owner (${owner_${c}})\n")
                endif()
            endforeach()
        endif()
    endforeach()
endforeach()

if(faults)
    # Printed as they stand, one a line (an error message would be wrapped).
    message(NOTICE "Layer faults:\n${faults}")
    message(FATAL_ERROR "The layers of ${SRC} have faults (listed above).")
endif()
list(LENGTH sources count)
message(STATUS "layers: ${count} files, no include runs upward or between programs, every Owned() call is its owner's")
