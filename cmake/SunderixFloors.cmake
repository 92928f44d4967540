# The model and the engines stand below the window: their sources compile with an include path
# that reaches only JUCE's modules without a GUI, so a GUI include in model/ or engine/ (or in
# their tests) fails to compile. Their objects then join the plug-in's shared code, which compiles
# JUCE once for everything, with the same definitions and flags.
set (SUNDERIX_NON_GUI_MODULES juce_core juce_events juce_data_structures juce_audio_basics juce_audio_formats juce_dsp)
set (SUNDERIX_NON_GUI_MODULE_DIR "${CMAKE_BINARY_DIR}/juce-non-gui-modules")
file (MAKE_DIRECTORY "${SUNDERIX_NON_GUI_MODULE_DIR}")

foreach (module IN LISTS SUNDERIX_NON_GUI_MODULES)
    if (NOT EXISTS "${SUNDERIX_NON_GUI_MODULE_DIR}/${module}")
        file (CREATE_LINK "${JUCE_MODULES_DIR}/${module}" "${SUNDERIX_NON_GUI_MODULE_DIR}/${module}" SYMBOLIC)
    endif()
endforeach()

# sunderix_below_the_window (target)
#
# Compiles a target of ours against the non-GUI modules only, as the plug-in's shared code
# compiles its own sources otherwise.
function (sunderix_below_the_window target)
    target_compile_definitions (${target} PRIVATE $<TARGET_PROPERTY:Sunderix,COMPILE_DEFINITIONS>)
    target_include_directories (${target} PRIVATE ${PROJECT_SOURCE_DIR} ${SUNDERIX_NON_GUI_MODULE_DIR})
    target_link_libraries (${target} PRIVATE juce::juce_recommended_config_flags sunderix_build_options PkgConfig::SUNDERIX_FFTW)
    set_target_properties (${target} PROPERTIES
        POSITION_INDEPENDENT_CODE TRUE
        VISIBILITY_INLINES_HIDDEN TRUE
        C_VISIBILITY_PRESET hidden
        CXX_VISIBILITY_PRESET hidden)
endfunction()
