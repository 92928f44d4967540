# Where cmake --install (and the Debian package) put the bundles, the presets and the renderer.
#
# By default each user installs for themselves, where Linux hosts look for a user's plug-ins:
# ~/.vst3/Sunderix.vst3 with the VST3 presets in ~/.vst3/presets/<company>/Sunderix, and
# ~/.lv2/Sunderix.lv2 with the LV2 preset bundle beside it. The home folder is the one of
# whoever runs the install, found when it runs, so a tree configured by one user installs for
# another. With SUNDERIX_SYSTEM_INSTALL, everything goes under CMAKE_INSTALL_PREFIX for every
# user, laid out as the Debian package holds it (see SunderixPackage.cmake).
option (SUNDERIX_SYSTEM_INSTALL "Install for every user under CMAKE_INSTALL_PREFIX, as the Debian package does, instead of into the installing user's ~/.vst3 and ~/.lv2" OFF)

get_target_property (SUNDERIX_VST3_BUNDLE Sunderix_VST3 JUCE_PLUGIN_ARTEFACT_FILE)
get_target_property (SUNDERIX_LV2_BUNDLE Sunderix_LV2 JUCE_PLUGIN_ARTEFACT_FILE)
get_target_property (SUNDERIX_COMPANY_NAME Sunderix JUCE_COMPANY_NAME)
# VST3 hosts on Linux look for a plug-in's presets in presets/<company>/<plug-in>: beside the
# bundles for a user, under share/vst3 for the system.
set (SUNDERIX_VSTPRESET_SUBDIR "presets/${SUNDERIX_COMPANY_NAME}/Sunderix")

if (SUNDERIX_SYSTEM_INSTALL)
    # Steinberg's and LV2's system-wide folders on Linux; the VST3 presets go to its
    # system-wide factory preset folder.
    install (DIRECTORY "${SUNDERIX_VST3_BUNDLE}" DESTINATION lib/vst3 USE_SOURCE_PERMISSIONS)
    install (DIRECTORY "${SUNDERIX_LV2_BUNDLE}" "${SUNDERIX_LV2_PRESET_BUNDLE}" DESTINATION lib/lv2 USE_SOURCE_PERMISSIONS)
    install (DIRECTORY "${SUNDERIX_VSTPRESET_DIR}/" DESTINATION "share/vst3/${SUNDERIX_VSTPRESET_SUBDIR}"
             FILES_MATCHING PATTERN "*.vstpreset")

    # A package ships its binaries stripped. The bundles are copied as folders, so their
    # libraries are stripped where they land.
    install (CODE "
        file (GLOB_RECURSE libraries
              \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/lib/vst3/Sunderix.vst3/*.so\"
              \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/lib/lv2/Sunderix.lv2/*.so\")
        foreach (library IN LISTS libraries)
            execute_process (COMMAND [[${CMAKE_STRIP}]] --remove-section=.comment --remove-section=.note --strip-unneeded
                             \"\${library}\" COMMAND_ERROR_IS_FATAL ANY)
        endforeach()")

    # The man page and the Debian changelog are installed compressed, without a time stamp.
    find_program (SUNDERIX_GZIP gzip REQUIRED)
    set (SUNDERIX_PACKAGING_DIR ${CMAKE_BINARY_DIR}/packaging)
    foreach (source sunderix-render.1 changelog)
        add_custom_command (OUTPUT ${SUNDERIX_PACKAGING_DIR}/${source}.gz
            COMMAND ${CMAKE_COMMAND} -E make_directory ${SUNDERIX_PACKAGING_DIR}
            COMMAND ${SUNDERIX_GZIP} -9 -n -c ${PROJECT_SOURCE_DIR}/packaging/${source} > ${SUNDERIX_PACKAGING_DIR}/${source}.gz
            DEPENDS ${PROJECT_SOURCE_DIR}/packaging/${source}
            COMMENT "Compressing ${source}")
    endforeach()
    add_custom_target (SunderixPackagingFiles ALL
                       DEPENDS ${SUNDERIX_PACKAGING_DIR}/sunderix-render.1.gz ${SUNDERIX_PACKAGING_DIR}/changelog.gz)
    install (FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${SUNDERIX_PACKAGING_DIR}/changelog.gz DESTINATION share/doc/sunderix)

    if (TARGET sunderix-render)
        install (TARGETS sunderix-render RUNTIME DESTINATION bin)
        install (CODE "execute_process (COMMAND [[${CMAKE_STRIP}]] --remove-section=.comment --remove-section=.note
                                        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/sunderix-render\" COMMAND_ERROR_IS_FATAL ANY)")
        install (FILES ${SUNDERIX_PACKAGING_DIR}/sunderix-render.1.gz DESTINATION share/man/man1)
    endif()

    include (${CMAKE_CURRENT_LIST_DIR}/SunderixPackage.cmake)
else()
    set (SUNDERIX_VST3_INSTALL_DIR "" CACHE PATH "Where cmake --install puts Sunderix.vst3 and its presets (empty: ~/.vst3 of the user who installs)")
    set (SUNDERIX_LV2_INSTALL_DIR "" CACHE PATH "Where cmake --install puts Sunderix.lv2 and its presets (empty: ~/.lv2 of the user who installs)")
    # JUCE names the bundles with generator expressions, which file (GENERATE) resolves.
    configure_file (${CMAKE_CURRENT_LIST_DIR}/SunderixUserInstall.cmake.in ${CMAKE_BINARY_DIR}/SunderixUserInstall.cmake.in @ONLY)
    file (GENERATE OUTPUT ${CMAKE_BINARY_DIR}/SunderixUserInstall.cmake INPUT ${CMAKE_BINARY_DIR}/SunderixUserInstall.cmake.in)
    install (SCRIPT ${CMAKE_BINARY_DIR}/SunderixUserInstall.cmake)
endif()
