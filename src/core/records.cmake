# The shared records: the item and cab records and the tagged values they pack into.
target_sources(morvane_model PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/TaggedValue.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TaggedValue.h
    ${CMAKE_CURRENT_LIST_DIR}/RecordResult.h
    ${CMAKE_CURRENT_LIST_DIR}/clsItem.cpp
    ${CMAKE_CURRENT_LIST_DIR}/clsItem.h
    ${CMAKE_CURRENT_LIST_DIR}/clsNCECab.cpp
    ${CMAKE_CURRENT_LIST_DIR}/clsNCECab.h
)
