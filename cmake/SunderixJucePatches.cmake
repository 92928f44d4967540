# JUCE 7.0.5's plug-in wrappers allocate on the audio thread, each in one line:
#
# - The VST3 wrapper, in every block: setUpInputChannels in juce_VST3Common.h copies each input
#   bus's channel mapping (`const auto mapping = map[busIndex];`), and the copy allocates the
#   mapping's std::vector. A reference does the same work without the copy.
# - The LV2 wrapper, in every block longer than the one before: run() resizes its buffer keeping
#   the content, which JUCE's AudioBuffer does by reallocating whenever the length grows, although
#   the buffer was sized for the longest block in prepare. The content is copied in from the ports
#   right after, so resizing without keeping it stays within the memory it has.
#
# Rather than keeping copies of JUCE's files here, configure writes the installed file with that
# one line changed into the build tree, and the wrapper compiles that instead. Another JUCE
# version stops configure, so that each patch is looked at again rather than silently dropped.

set (SUNDERIX_JUCE_PATCHED_DIR "${CMAKE_BINARY_DIR}/juce-patched")

# Writes JUCE's file at the given path (relative to the modules folder), with the one line
# replaced, to the same path under SUNDERIX_JUCE_PATCHED_DIR.
function (sunderix_patch_juce_file relative line replacement)
    set (original "${JUCE_MODULES_DIR}/${relative}")

    if (NOT EXISTS "${original}")
        message (FATAL_ERROR "JUCE patch: ${original} is missing")
    endif()

    file (READ "${original}" text)
    string (FIND "${text}" "${line}" first)
    string (FIND "${text}" "${line}" last REVERSE)

    if (first EQUAL -1 OR NOT first EQUAL last)
        message (FATAL_ERROR "JUCE patch: expected the line '${line}' exactly once in ${original} (JUCE 7.0.5). "
                             "This JUCE differs: check whether its wrapper still allocates there in each block, "
                             "then update or remove the patch in cmake/SunderixJucePatches.cmake.")
    endif()

    string (REPLACE "${line}" "${replacement}" patched "${text}")
    set (destination "${SUNDERIX_JUCE_PATCHED_DIR}/${relative}")
    get_filename_component (folder "${destination}" DIRECTORY)
    file (MAKE_DIRECTORY "${folder}")
    # Copied into place only when it changes, so that a reconfigure does not rebuild the wrapper.
    file (WRITE "${destination}.new" "${patched}")
    file (COPY_FILE "${destination}.new" "${destination}" ONLY_IF_DIFFERENT)
    file (REMOVE "${destination}.new")
    set_property (DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${original}")
endfunction()

# The VST3 wrapper includes the header with angle brackets, and the header includes nothing
# itself: the patched copy's folder goes first on the wrapper's include path.
function (sunderix_patch_vst3_wrapper wrapper_target)
    sunderix_patch_juce_file ("juce_audio_processors/format_types/juce_VST3Common.h"
                              "const auto mapping = map[busIndex];"
                              "const auto& mapping = map[busIndex];")
    target_include_directories (${wrapper_target} BEFORE PRIVATE "${SUNDERIX_JUCE_PATCHED_DIR}")

    # The wrapper's one thread-local flag: in a library loaded at run time, glibc would allocate
    # its storage the first time each audio thread touches it, in the first block. The
    # initial-exec model reserves it when the library loads instead.
    target_compile_options (${wrapper_target} PRIVATE -ftls-model=initial-exec)
endfunction()

# The LV2 wrapper's source is one line including LV2/juce_LV2_Client.cpp, whose own includes all
# go through the include path: the patched client is compiled in its place.
function (sunderix_patch_lv2_wrapper wrapper_target)
    set (client "juce_audio_plugin_client/LV2/juce_LV2_Client.cpp")
    sunderix_patch_juce_file ("${client}"
                              "audio.setSize (audio.getNumChannels(), static_cast<int> (numSteps), true, false, true);"
                              "audio.setSize (audio.getNumChannels(), static_cast<int> (numSteps), false, false, true);")
    set_source_files_properties ("${JUCE_MODULES_DIR}/juce_audio_plugin_client/juce_audio_plugin_client_LV2.cpp"
                                 PROPERTIES HEADER_FILE_ONLY TRUE)
    target_sources (${wrapper_target} PRIVATE "${SUNDERIX_JUCE_PATCHED_DIR}/${client}")
endfunction()
