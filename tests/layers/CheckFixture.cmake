# cmake -DCHECK=<CheckLayers.cmake> -DFIXTURE=<a src tree with known faults> -P CheckFixture.cmake
# Runs the layer check over the fixture and fails unless it names exactly the faults listed here: each way round the
# layers that the check must see, and none of the includes that are fine (Qt and system headers, a folder's own
# files reached through `..`, lower layers, paths outside src/).
cmake_minimum_required(VERSION 3.25)

set(expected
    "src/stray: a folder the layer table does not place"
    "src/core/MorvaneState.h: strayOwned has no owner in the layer check's table"
    "src/core/state/Writes.cpp:3: core includes link, a higher layer"
    "src/installer/Setup.cpp:4: installer includes nce, but the installer may include nothing besides its own folder"
    "src/items/Up.cpp:2: items includes operate, a higher layer"
    "src/items/Up.cpp:3: items includes operate, a higher layer"
    "src/items/Up.cpp:4: items includes operate, a higher layer"
    "src/items/Up.cpp:5: items includes operate, a higher layer"
    "src/items/Up.cpp:6: items includes operate, a higher layer"
    "src/link/Port.h:4: link includes server, a folder of the command server"
    "src/operate/Panel.h:4: itemsOwned() called outside its owner"
    "src/server/Service.h:6: server includes core, but the command server may include only nce besides its own folder"
    "src/server/Service.h:7: server includes platform, but the command server may include only nce besides its own folder"
    "src/server/Service.h:8: server includes link, but the command server may include only nce besides its own folder")

execute_process(COMMAND ${CMAKE_COMMAND} -DSRC=${FIXTURE} -P ${CHECK}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(rc EQUAL 0)
    message(FATAL_ERROR "The layer check passed a tree with faults:\n${out}${err}")
endif()

# The faults named, each without the include line it quotes.
string(REPLACE "\n" ";" lines "${err}")
set(named "")
foreach(line IN LISTS lines)
    if(line MATCHES "^src/")
        string(REGEX REPLACE " \\(.*$" "" line "${line}")
        list(APPEND named "${line}")
    endif()
endforeach()

set(missed ${expected})
list(REMOVE_ITEM missed ${named})
set(extra ${named})
list(REMOVE_ITEM extra ${expected})
if(missed OR extra)
    list(JOIN missed "\n  " missed)
    list(JOIN extra "\n  " extra)
    message(FATAL_ERROR "The layer check did not name:\n  ${missed}\nIt named besides:\n  ${extra}\nIts output:\n${err}")
endif()
list(LENGTH expected count)
message(STATUS "layer check: the fixture's ${count} faults named, and nothing else")
