# cmake -DSOURCE=DIR -DDESTINATION=DIR -P SyncFolder.cmake
# Makes DESTINATION hold what SOURCE holds, file by file, touching only what differs: a file new or changed
# is copied to a temporary sibling and renamed into place, so that a program reading the folder meanwhile
# finds the old file or the new one whole, never a part; a file SOURCE no longer holds is removed. Two runs
# at once do not disturb each other (each copies under a name of its own; the last rename wins, with the
# same content).
cmake_minimum_required(VERSION 3.21)

if(NOT IS_DIRECTORY "${SOURCE}" OR NOT DESTINATION)
    message(FATAL_ERROR "SyncFolder: SOURCE must be a folder and DESTINATION given")
endif()

file(GLOB_RECURSE wanted RELATIVE "${SOURCE}" "${SOURCE}/*")
string(RANDOM LENGTH 12 own)
foreach(name IN LISTS wanted)
    set(from "${SOURCE}/${name}")
    set(to "${DESTINATION}/${name}")
    if(EXISTS "${to}" AND NOT IS_DIRECTORY "${to}")
        file(SIZE "${from}" from_size)
        file(SIZE "${to}" to_size)
        if(from_size EQUAL to_size)
            file(SHA256 "${from}" from_hash)
            file(SHA256 "${to}" to_hash)
            if(from_hash STREQUAL to_hash)
                continue()
            endif()
        endif()
    endif()
    get_filename_component(folder "${to}" DIRECTORY)
    get_filename_component(leaf "${to}" NAME)
    file(MAKE_DIRECTORY "${folder}")
    set(temporary "${folder}/.${leaf}.sync-${own}")
    file(COPY_FILE "${from}" "${temporary}")
    file(RENAME "${temporary}" "${to}")
endforeach()

# What SOURCE no longer holds (not another run's copy on its way).
if(IS_DIRECTORY "${DESTINATION}")
    file(GLOB_RECURSE present RELATIVE "${DESTINATION}" "${DESTINATION}/*")
    foreach(name IN LISTS present)
        if(NOT EXISTS "${SOURCE}/${name}" AND NOT name MATCHES "\\.sync-[A-Za-z0-9]+$")
            file(REMOVE "${DESTINATION}/${name}")
        endif()
    endforeach()
endif()
