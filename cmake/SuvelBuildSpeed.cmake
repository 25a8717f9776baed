# What keeps the build quick: the program's and the tests' sources compile in batches (unity builds),
# and mold links. Most of a source's compile time goes to the framework's inline code, which a batch
# compiles once; names local to a source file are therefore unique across its target (no two anonymous
# namespaces of one target may declare one name). Precompiled headers were measured beside the batches
# and left out: one saves about 3 s of CPU a batch, about what the header itself costs per target.
option(SUVEL_UNITY_BUILD "Compile the program's and the tests' sources in batches" ON)

# In the Windows build, sources that include Windows' own headers (directly or through a test helper)
# compile in batches of their own: those headers' macros would reach the other sources of a batch.
function(suvel_unity_build target)
    if(NOT SUVEL_UNITY_BUILD)
        return()
    endif()
    set(batchSize 16)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${batchSize})
    # In a batch every source is an included file, for which GCC warns about each test fixture in an
    # anonymous namespace.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
    if(NOT WIN32)
        return()
    endif()
    # The batches are named here: ordinary sources in one series, those with Windows' headers in another.
    set_target_properties(${target} PROPERTIES UNITY_BUILD_MODE GROUP)
    get_target_property(sources ${target} SOURCES)
    set(ordinary 0)
    set(platform 0)
    foreach(source IN LISTS sources)
        if(NOT source MATCHES "\\.cpp$")
            continue()
        endif()
        file(STRINGS "${source}" platformIncludes
            REGEX "#[ ]*include [<\"](windows|winsock2|ws2tcpip|bcrypt|wincrypt|shellapi|shlobj|SpecialFiles|SmallDisk)\\.h[>\"]")
        if(platformIncludes)
            math(EXPR batch "${platform} / ${batchSize}")
            set(group "${target}-windows-${batch}")
            math(EXPR platform "${platform} + 1")
        else()
            math(EXPR batch "${ordinary} / ${batchSize}")
            set(group "${target}-${batch}")
            math(EXPR ordinary "${ordinary} + 1")
        endif()
        set_source_files_properties("${source}" TARGET_DIRECTORY ${target} PROPERTIES UNITY_GROUP "${group}")
    endforeach()
endfunction()

# mold links the test programs, each of which holds the whole framework, about eight times faster
# than the default linker. Used where it is installed (tools/install-deps.sh installs it).
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND NOT CMAKE_CROSSCOMPILING)
    find_program(SUVEL_MOLD mold)
    option(SUVEL_USE_MOLD "Link with mold where it is installed" ON)
    if(SUVEL_MOLD AND SUVEL_USE_MOLD)
        add_link_options(-fuse-ld=mold)
    endif()
endif()
