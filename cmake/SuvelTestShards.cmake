# Registers a GoogleTest program with ctest as a few shards, each one process running its share of the
# program's tests (GoogleTest's own sharding: the i-th test goes to shard i mod N).
#
# One process per shard, not per test: starting a test program and building the first processor in it
# costs far more than most tests (about 0.2 s of a busy core on Linux and a second under Wine, against
# 70 s for all 1,000 unit tests in one process), and there is no discovery run after each link. Every
# test still runs and reports its name; a failing shard prints the failing tests' names and output.
# One test alone: <program> --gtest_filter=Suite.Name.
#
#   suvel_add_test_shards(<target> SHARDS <n> [PROPERTIES <ctest properties>...])
#
# The ctest names are <target>.<i>of<n>; TIMEOUT in PROPERTIES is per shard.
function(suvel_add_test_shards target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "SHARDS" "PROPERTIES")
    if(NOT arg_SHARDS OR arg_SHARDS LESS 1)
        message(FATAL_ERROR "suvel_add_test_shards(${target}): SHARDS must be 1 or more")
    endif()
    math(EXPR last "${arg_SHARDS} - 1")
    foreach(index RANGE ${last})
        math(EXPR number "${index} + 1")
        set(name "${target}.${number}of${arg_SHARDS}")
        add_test(NAME ${name} COMMAND ${target})
        set_tests_properties(${name} PROPERTIES
            ENVIRONMENT "GTEST_TOTAL_SHARDS=${arg_SHARDS};GTEST_SHARD_INDEX=${index}" ${arg_PROPERTIES})
    endforeach()
endfunction()
