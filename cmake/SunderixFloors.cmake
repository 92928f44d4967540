# The model and the engines stand below the window: their sources compile with an include path
# that reaches only JUCE's modules without a GUI, so a GUI include in model/ or engine/ (or in
# their tests) fails to compile. In the plug-in their objects join its shared code, which compiles
# JUCE for everything it holds, with the same definitions and flags; their tests link a library of
# their own, with the non-GUI modules alone (below).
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

# sunderix_add_engine_library (name sources...)
#
# The model and the engines as a library of their own, for their tests: the sources compile on
# the same include path as in the plug-in (the non-GUI modules' folder only), with JUCE's settings
# for a console program, and link JUCE's non-GUI modules and nothing else, compiled into a library
# beside them. A program on it builds, links and runs with no window code at all. (The plug-in
# links the same sources, compiled with its own settings, into its shared code instead, where
# JUCE is compiled once for everything.)
function (sunderix_add_engine_library name)
    set (juce_library ${name}_juce)
    add_library (${juce_library} STATIC)
    # JUCE's module targets add their sources and the whole modules folder to what links them:
    # linked privately here, the folder stays with JUCE's own sources.
    foreach (module IN LISTS SUNDERIX_NON_GUI_MODULES)
        target_link_libraries (${juce_library} PRIVATE juce::${module})
        target_compile_definitions (${juce_library} PUBLIC JUCE_MODULE_AVAILABLE_${module}=1)
    endforeach()
    target_compile_definitions (${juce_library} PUBLIC
        JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
        JUCE_STANDALONE_APPLICATION=1
        ${SUNDERIX_JUCE_SETTINGS})
    target_include_directories (${juce_library} PUBLIC ${SUNDERIX_NON_GUI_MODULE_DIR})
    target_link_libraries (${juce_library}
        PRIVATE juce::juce_recommended_config_flags
        PUBLIC sunderix_build_options PkgConfig::SUNDERIX_SYSTEM_LIBS PkgConfig::SUNDERIX_FFTW)

    add_library (${name} STATIC ${ARGN})
    target_include_directories (${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries (${name} PRIVATE juce::juce_recommended_config_flags PUBLIC ${juce_library})
endfunction()
