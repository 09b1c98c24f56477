# Helpers shared by every folder's CMakeLists.txt.

function(lvt_add_subfolders parent)
    file(GLOB children LIST_DIRECTORIES true RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}/${parent}"
         "${CMAKE_CURRENT_SOURCE_DIR}/${parent}/*")
    list(SORT children)
    foreach(child IN LISTS children)
        if(EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${parent}/${child}/CMakeLists.txt")
            add_subdirectory("${parent}/${child}")
        endif()
    endforeach()
endfunction()

# lvt_library(<target> [SUBFOLDERS <folders...>] [LIBS <libs...>])
# A static library of every .cpp in the current folder and the named subfolders. Its include root is the
# folder's parent, so headers are included as "<folder>/<Class>.h" or "<folder>/<subfolder>/<Class>.h".
function(lvt_library target)
    cmake_parse_arguments(ARG "" "" "SUBFOLDERS;LIBS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
    foreach(sub IN LISTS ARG_SUBFOLDERS)
        file(GLOB subsources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*.cpp")
        list(APPEND sources ${subsources})
    endforeach()
    add_library(${target} STATIC ${sources})
    get_filename_component(parent "${CMAKE_CURRENT_SOURCE_DIR}" DIRECTORY)
    target_include_directories(${target} PUBLIC "${parent}")
    target_link_libraries(${target} PUBLIC ${ARG_LIBS})
    lvt_precompiled_headers(${target})
    lvt_batched(${target})
endfunction()

# lvt_batched(<target>)
# With LVT_UNITY_BUILD the target's C++ sources compile eight at a time: each batch is a source of the build
# tree that includes eight of them through the build folder's link to the tree, by a path relative to itself
# (an absolute one would reach the program through the sanitizers' source locations, which GCC does not
# map; see cmake/lvt-compile). A source with compile settings of its own compiles alone. GCC warns of a
# class with a member of a file-local type unless the class is in the compiled file itself, which no source
# of a batch is: batches compile without that warning (a source compiled alone still has it).
function(lvt_batched target)
    if(NOT LVT_UNITY_BUILD)
        return()
    endif()
    get_target_property(sources ${target} SOURCES)
    get_target_property(folder ${target} SOURCE_DIR)
    set(batched)
    foreach(source IN LISTS sources)
        get_filename_component(source "${source}" ABSOLUTE BASE_DIR "${folder}")
        get_source_file_property(definitions "${source}" COMPILE_DEFINITIONS)
        get_source_file_property(options "${source}" COMPILE_OPTIONS)
        get_source_file_property(includes "${source}" INCLUDE_DIRECTORIES)
        if(source MATCHES "\\.cpp$" AND NOT definitions AND NOT options AND NOT includes)
            list(APPEND batched "${source}")
        endif()
    endforeach()
    set(batches "${CMAKE_CURRENT_BINARY_DIR}/lvt-batches")
    file(RELATIVE_PATH link "${batches}" "${CMAKE_BINARY_DIR}/lvt-source")
    list(LENGTH batched count)
    set(number 0)
    set(first 0)
    while(first LESS count)
        list(SUBLIST batched ${first} 8 batch)
        math(EXPR first "${first} + 8")
        set(content "")
        foreach(source IN LISTS batch)
            file(RELATIVE_PATH relative "${CMAKE_SOURCE_DIR}" "${source}")
            string(APPEND content "#include \"${link}/${relative}\"\n")
        endforeach()
        file(CONFIGURE OUTPUT "${batches}/${target}-${number}.cpp" CONTENT "${content}" @ONLY)
        set_source_files_properties(${batch} PROPERTIES HEADER_FILE_ONLY ON)
        target_sources(${target} PRIVATE "${batches}/${target}-${number}.cpp")
        if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
            set_source_files_properties("${batches}/${target}-${number}.cpp" PROPERTIES COMPILE_OPTIONS
                                        -Wno-subobject-linkage)
        endif()
        math(EXPR number "${number} + 1")
    endwhile()
endfunction()

# lvt_test(<label> [SECONDS <seconds>] [LIBS <libs...>])
# One GoogleTest program of every .cpp in the current test folder, registered with ctest under the
# folder's label. SECONDS: about how long a long program runs in the sanitizer build; ctest starts the
# longest first when it has no times of its own (a fresh build), so that on two cores a long program does
# not start last and run alone at the end.
function(lvt_test label)
    cmake_parse_arguments(ARG "" "SECONDS" "LIBS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
    set(target test_${label})
    add_executable(${target} ${sources})
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} lvt_testsupport GTest::gtest GTest::gmock)
    lvt_precompiled_headers(${target} TESTS)
    # Batched once the folder has been read, so that a source given settings of its own after this call
    # still compiles alone.
    cmake_language(EVAL CODE "cmake_language(DEFER CALL lvt_batched [[${target}]])")
    add_test(NAME ${label} COMMAND ${target})
    set(environment "LVT_FIXTURES=${CMAKE_SOURCE_DIR}/tests/fixtures" "LVT_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
        "LVT_RESOURCES_DIR=${CMAKE_SOURCE_DIR}/resources" ${LVT_TEST_SANITIZER_ENVIRONMENT})
    set_tests_properties(${label} PROPERTIES LABELS ${label} TIMEOUT 600 ENVIRONMENT "${environment}")
    if(ARG_SECONDS)
        set_tests_properties(${label} PROPERTIES COST ${ARG_SECONDS})
    endif()
endfunction()

# The screens (players, browse, library, account) call each other, so they build as one library,
# lvt_screens, with a folder each. A screen folder's CMakeLists.txt says `lvt_screens_folder(LIBS <libs...>)`;
# the library is made once every folder has been read (include root src/, headers as "<folder>/<Class>.h").
function(lvt_screens_folder)
    cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
    set_property(GLOBAL APPEND PROPERTY LVT_SCREENS_SOURCES ${sources})
    set_property(GLOBAL APPEND PROPERTY LVT_SCREENS_LIBS ${ARG_LIBS})
endfunction()

function(lvt_make_screens_library)
    get_property(sources GLOBAL PROPERTY LVT_SCREENS_SOURCES)
    if(NOT sources)
        return()
    endif()
    get_property(libs GLOBAL PROPERTY LVT_SCREENS_LIBS)
    list(REMOVE_DUPLICATES libs)
    add_library(lvt_screens STATIC ${sources})
    target_include_directories(lvt_screens PUBLIC "${CMAKE_SOURCE_DIR}/src")
    target_link_libraries(lvt_screens PUBLIC ${libs})
    lvt_precompiled_headers(lvt_screens)
    lvt_batched(lvt_screens)
endfunction()

# Precompiled headers: the standard library and third-party headers that most sources include, parsed
# once per build instead of once per source. Only outside headers go in (our own change too often, and
# their paths would make the precompiled file differ between checkouts); a source still includes what it
# uses. Every target reuses one of two precompiled files made with the tree's common flags: `lvt_pch` for
# the libraries and programs, `lvt_test_pch` (with nlohmann-json and GoogleTest) for the test programs.
# nlohmann-json stays out of `lvt_pch`: a header does not carry the library's template instantiations, so
# every source that saw it would instantiate its parser again (seconds per source, most of a small one's
# cost); the app's sources that read or build JSON include it themselves. GCC refuses a
# precompiled file made with other flags (-Winvalid-pch, an error under -Werror), so a target whose flags
# differ cannot pass unnoticed.
set(LVT_PCH_HEADERS
    <algorithm> <array> <atomic> <chrono> <condition_variable> <cstdint> <deque> <filesystem> <functional>
    <map> <memory> <mutex> <optional> <set> <sstream> <string> <string_view> <thread> <unordered_map>
    <utility> <variant> <vector>)

function(lvt_make_precompiled_headers)
    # The fuzz build (clang) compiles without them.
    if(NOT LVT_PRECOMPILED_HEADERS OR LVT_FUZZ)
        return()
    endif()
    file(CONFIGURE OUTPUT "${CMAKE_BINARY_DIR}/pch/Precompiled.cpp" CONTENT "")
    add_library(lvt_pch OBJECT "${CMAKE_BINARY_DIR}/pch/Precompiled.cpp")
    target_precompile_headers(lvt_pch PRIVATE ${LVT_PCH_HEADERS})
    if(LVT_BUILD_TESTS)
        add_library(lvt_test_pch OBJECT "${CMAKE_BINARY_DIR}/pch/Precompiled.cpp")
        target_link_libraries(lvt_test_pch PRIVATE GTest::gtest)
        target_precompile_headers(lvt_test_pch PRIVATE ${LVT_PCH_HEADERS} <nlohmann/json.hpp> <gtest/gtest.h>)
    endif()
endfunction()

# lvt_precompiled_headers(<target> [TESTS])
# The target compiles with the shared precompiled headers (the test programs' set with TESTS).
function(lvt_precompiled_headers target)
    cmake_parse_arguments(ARG "TESTS" "" "" ${ARGN})
    if(ARG_TESTS AND TARGET lvt_test_pch)
        target_precompile_headers(${target} REUSE_FROM lvt_test_pch)
    elseif(NOT ARG_TESTS AND TARGET lvt_pch)
        target_precompile_headers(${target} REUSE_FROM lvt_pch)
    endif()
endfunction()

# lvt_bench(<program> <sources...> [LIBS <libs...>])
# A benchmark program over the shared comparison support, built beside the others in bench/bin of the
# build tree, where the app's resources are copied so that it finds them as the app does.
set(LVT_BENCH_OUTPUT "${CMAKE_BINARY_DIR}/bench/bin")
function(lvt_bench program)
    cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
    add_executable(${program} ${ARG_UNPARSED_ARGUMENTS})
    target_link_libraries(${program} PRIVATE ${ARG_LIBS} lvt_bench_support)
    set_target_properties(${program} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${LVT_BENCH_OUTPUT}")
    add_dependencies(${program} lvt_bench_shipped)
endfunction()
