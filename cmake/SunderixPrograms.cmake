# The project's own programs: tests, tools and benchmarks. JUCE's modules are compiled in two
# places for them, since they are by far the heaviest part of the build: in the plug-in's shared
# code (the Sunderix target, which juce_add_plugin makes a static library) and in sunderix_host
# below. (The engine tests' library compiles the non-GUI modules a third time: see
# SunderixFloors.cmake.)

# JUCE as a host application needs it, with the VST3 and LV2 hosting, for the programs that load
# the built bundles as a DAW does. The modules are linked privately, so that their sources are
# compiled here and not again in each program; their definitions and include folders are passed
# on by hand.
add_library (sunderix_host STATIC)
target_link_libraries (sunderix_host
    PRIVATE
        juce::juce_audio_processors
    PUBLIC
        juce::juce_recommended_config_flags
        sunderix_build_options
        PkgConfig::SUNDERIX_SYSTEM_LIBS)
target_compile_definitions (sunderix_host
    PUBLIC
        JUCE_STANDALONE_APPLICATION=1
        JUCE_PLUGINHOST_VST3=1
        JUCE_PLUGINHOST_LV2=1
        JUCE_MODAL_LOOPS_PERMITTED=1
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
    INTERFACE
        $<TARGET_PROPERTY:sunderix_host,COMPILE_DEFINITIONS>)
target_include_directories (sunderix_host INTERFACE $<TARGET_PROPERTY:sunderix_host,INCLUDE_DIRECTORIES>)

# sunderix_add_program (name [HOST] sources...)
#
# A test, tool or benchmark program. It links the plug-in's shared code and sees exactly what the
# plug-in sees, or with HOST links sunderix_host instead, to load the built bundles. JUCE is not
# compiled in it, so every source it compiles is ours and gets the project's warnings. Sources
# may include from the root, tests/ and tools/.
function (sunderix_add_program name)
    cmake_parse_arguments (PARSE_ARGV 1 program "HOST" "" "")
    add_executable (${name} ${program_UNPARSED_ARGUMENTS})
    target_compile_options (${name} PRIVATE ${SUNDERIX_WARNING_FLAGS})
    target_include_directories (${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/tools)

    if (program_HOST)
        target_link_libraries (${name} PRIVATE sunderix_host)
    else()
        sunderix_use_shared_code (${name})
    endif()

    target_link_libraries (${name} PRIVATE sunderix_build_options)
endfunction()

# sunderix_add_library (name sources...)
#
# A static library of ours on the plug-in's shared code, with the project's warnings, for code that
# several programs share. Its users include from the same folders as a program's sources.
function (sunderix_add_library name)
    add_library (${name} STATIC ${ARGN})
    target_compile_options (${name} PRIVATE ${SUNDERIX_WARNING_FLAGS})
    target_include_directories (${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/tools)
    sunderix_use_shared_code (${name})
    target_link_libraries (${name} PUBLIC sunderix_build_options)
endfunction()

# Lets a target of ours compile against the plug-in's shared code as the plug-in does, and link it.
function (sunderix_use_shared_code name)
    target_include_directories (${name} PUBLIC $<TARGET_PROPERTY:Sunderix,INCLUDE_DIRECTORIES>)
    target_compile_definitions (${name} PUBLIC $<TARGET_PROPERTY:Sunderix,COMPILE_DEFINITIONS>)
    target_link_libraries (${name} PUBLIC Sunderix)
endfunction()

# sunderix_add_test (name [HOST] sources... [PROPERTIES property value...])
#
# A GoogleTest program with the project's test main, built as sunderix_add_program builds a
# program. ctest lists its tests when it runs them, each with the given test properties.
function (sunderix_add_test name)
    cmake_parse_arguments (PARSE_ARGV 1 test "" "" "PROPERTIES")
    sunderix_add_program (${name} ${PROJECT_SOURCE_DIR}/tests/TestMain.cpp ${test_UNPARSED_ARGUMENTS})
    target_link_libraries (${name} PRIVATE GTest::gtest)
    gtest_discover_tests (${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 600 ${test_PROPERTIES})
endfunction()
