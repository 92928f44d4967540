# The Debian package, built by cpack in a tree configured with SUNDERIX_SYSTEM_INSTALL:
# sunderix_<version>_<arch>.deb, installed with apt install ./sunderix_..._amd64.deb.
set (CPACK_GENERATOR DEB)
set (CPACK_PACKAGE_NAME sunderix)
set (CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set (CPACK_PACKAGE_VENDOR "Orvelle Technologies LLC")
set (CPACK_PACKAGING_INSTALL_PREFIX /usr)
set (CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set (CPACK_PACKAGE_DESCRIPTION_SUMMARY "sidechain ducking effect plug-in (VST3 and LV2)")
# Debian wants the lines of the long description under 80 characters.
set (CPACK_PACKAGE_DESCRIPTION
     "Sunderix lowers a track (a bass, a pad, a music bed) whenever a second\n"
     "signal fed into its sidechain (a kick, a voice) sounds: broadband, with\n"
     "attack, hold, six release curves, a tempo-synchronised release and a\n"
     "lookahead, or spectrally, only in the frequency bins where the sidechain\n"
     "has energy.\n"
     ".\n"
     "This package holds the VST3 and LV2 plug-ins with their eight factory\n"
     "presets in both formats, and sunderix-render, which runs audio files\n"
     "through the same processor offline.")
string (REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")

set (CPACK_DEBIAN_PACKAGE_NAME sunderix)
set (CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set (CPACK_DEBIAN_PACKAGE_MAINTAINER "Orvelle Technologies LLC <support@orvelle.example>")
set (CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://orvelle.example/plugins/sunderix")
set (CPACK_DEBIAN_PACKAGE_SECTION sound)
set (CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The dependencies are what dpkg-shlibdeps finds the binaries linked against.
set (CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set (CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set (CPACK_DEBIAN_COMPRESSION_TYPE xz)

include (CPack)
