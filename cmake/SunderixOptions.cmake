# Build options shared by every target of the project: sanitizers everywhere (JUCE included,
# so the runtime sees every allocation), and strict warnings on our own sources only.

add_library (sunderix_build_options INTERFACE)

if (SUNDERIX_SANITIZE AND SUNDERIX_TSAN)
    message (FATAL_ERROR "SUNDERIX_SANITIZE and SUNDERIX_TSAN cannot be combined")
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

# JUCE's recommended GCC warnings, plus conversions, for the files we write.
set (SUNDERIX_WARNING_FLAGS
    -Wall -Wextra -Wpedantic -Wstrict-aliasing -Wuninitialized -Wunused-parameter
    -Wsign-compare -Wsign-conversion -Wunreachable-code -Wcast-align
    -Wno-implicit-fallthrough -Wno-maybe-uninitialized -Wno-ignored-qualifiers
    -Wswitch-enum -Wredundant-decls -Wno-strict-overflow -Wshadow
    -Woverloaded-virtual -Wreorder -Wzero-as-null-pointer-constant -Wconversion)

if (SUNDERIX_WERROR)
    list (APPEND SUNDERIX_WARNING_FLAGS -Werror)
endif()

function (sunderix_own_sources)
    set_source_files_properties (${ARGN} PROPERTIES COMPILE_OPTIONS "${SUNDERIX_WARNING_FLAGS}")
endfunction()
