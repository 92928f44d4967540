# Build options shared by every target of the project: sanitizers everywhere (JUCE included,
# so the runtime sees every allocation), and strict warnings on our own sources only.

add_library (sunderix_build_options INTERFACE)

if (SUNDERIX_SANITIZE AND SUNDERIX_TSAN)
    message (FATAL_ERROR "SUNDERIX_SANITIZE and SUNDERIX_TSAN cannot be combined")
endif()

if (SUNDERIX_FUZZ AND SUNDERIX_TSAN)
    message (FATAL_ERROR "SUNDERIX_FUZZ and SUNDERIX_TSAN cannot be combined")
endif()

if (SUNDERIX_SANITIZE)
    target_compile_options (sunderix_build_options INTERFACE
        -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    target_link_options (sunderix_build_options INTERFACE -fsanitize=address,undefined)
endif()

if (SUNDERIX_TSAN)
    target_compile_options (sunderix_build_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
    target_link_options (sunderix_build_options INTERFACE -fsanitize=thread)
endif()

# A fuzzer sees coverage only in code built with the fuzzer's instrumentation, so the shared
# code (JUCE included) gets it as well; the fuzz targets themselves link libFuzzer's main.
if (SUNDERIX_FUZZ)
    if (CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        target_compile_options (sunderix_build_options INTERFACE
            -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
        target_link_options (sunderix_build_options INTERFACE -fsanitize=address,undefined)
    else()
        message (WARNING "SUNDERIX_FUZZ needs Clang (configure with CC=clang CXX=clang++); no fuzz target is built")
    endif()
endif()

if (CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    # JUCE's recommended Clang warnings, plus conversions, for the files we write.
    set (SUNDERIX_WARNING_FLAGS
        -Wall -Wextra -Wpedantic -Wshadow-all -Wshorten-64-to-32 -Wstrict-aliasing
        -Wuninitialized -Wunused-parameter -Wconversion -Wsign-compare
        -Wint-conversion -Wconditional-uninitialized -Wconstant-conversion
        -Wsign-conversion -Wbool-conversion -Wextra-semi -Wunreachable-code
        -Wcast-align -Wshift-sign-overflow -Wmissing-prototypes
        -Wnullable-to-nonnull-conversion -Wno-ignored-qualifiers -Wswitch-enum
        -Wno-implicit-fallthrough -Wredundant-decls -Wdeprecated
        -Wzero-as-null-pointer-constant -Wunused-private-field -Woverloaded-virtual
        -Wreorder -Winconsistent-missing-destructor-override)
else()
    # JUCE's recommended GCC warnings, plus conversions, for the files we write.
    set (SUNDERIX_WARNING_FLAGS
        -Wall -Wextra -Wpedantic -Wstrict-aliasing -Wuninitialized -Wunused-parameter
        -Wsign-compare -Wsign-conversion -Wunreachable-code -Wcast-align
        -Wno-implicit-fallthrough -Wno-maybe-uninitialized -Wno-ignored-qualifiers
        -Wswitch-enum -Wredundant-decls -Wno-strict-overflow -Wshadow
        -Woverloaded-virtual -Wreorder -Wzero-as-null-pointer-constant -Wconversion)
endif()

if (SUNDERIX_WERROR)
    list (APPEND SUNDERIX_WARNING_FLAGS -Werror)
endif()

# For the plug-in's target, where our files are compiled beside JUCE's modules, whose sources must
# not get them. The programs of SunderixPrograms.cmake compile only our files and get them whole.
function (sunderix_own_sources)
    set_source_files_properties (${ARGN} PROPERTIES COMPILE_OPTIONS "${SUNDERIX_WARNING_FLAGS}")
endfunction()
