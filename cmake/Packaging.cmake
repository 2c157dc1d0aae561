# What `cmake --install` puts where and the Debian package CPack makes of it
# (scripts/package.sh): the two programs, the desktop entry, the icon, the MIME types of the
# recording forms, the AppStream metainfo, the man pages and the copyright file.
#
# The man pages come from the programs' own --help (help2man) and the PNG icons from the SVG
# (rsvg-convert), made by the target quorvane-package-data, which is not part of the normal
# build so that building and testing need neither tool. Dates (the release in the metainfo,
# the changelog, the man pages) follow SOURCE_DATE_EPOCH, which scripts/package.sh sets to
# the last commit's time, so that the same tree gives the same package.

include(GNUInstallDirs)

set(QUORVANE_PACKAGE_MAINTAINER "The Quorvane developers <developers@quorvane.org>"
    CACHE STRING "The Maintainer of the Debian package and the author of its changelog entry")
set(QUORVANE_HOMEPAGE "https://quorvane.org" CACHE STRING "The project's home page (package and metainfo)")
# The source tree states no licence yet; packaging/copyright says so in words.
set(QUORVANE_SPDX_LICENSE "LicenseRef-proprietary")

set(QUORVANE_APP_ID org.quorvane.Quorvane)
set(packaging_source ${PROJECT_SOURCE_DIR}/packaging)
set(packaging_data ${PROJECT_BINARY_DIR}/packaging)
set(QUORVANE_ICON_SIZES 48 64 128 256)

string(TIMESTAMP QUORVANE_RELEASE_DATE "%Y-%m-%d" UTC)
string(TIMESTAMP QUORVANE_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${packaging_source}/${QUORVANE_APP_ID}.metainfo.xml.in
               ${packaging_data}/${QUORVANE_APP_ID}.metainfo.xml @ONLY)
configure_file(${packaging_source}/changelog.in ${packaging_data}/changelog @ONLY)

find_program(QUORVANE_RSVG_CONVERT rsvg-convert)
find_program(QUORVANE_HELP2MAN help2man)
find_program(QUORVANE_GZIP gzip)

set(package_data_files)
if(QUORVANE_RSVG_CONVERT AND QUORVANE_HELP2MAN AND QUORVANE_GZIP)
  foreach(size ${QUORVANE_ICON_SIZES})
    set(png ${packaging_data}/icons/${size}/${QUORVANE_APP_ID}.png)
    add_custom_command(OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${packaging_data}/icons/${size}
      COMMAND ${QUORVANE_RSVG_CONVERT} --width ${size} --height ${size} --output ${png}
              ${packaging_source}/${QUORVANE_APP_ID}.svg
      DEPENDS ${packaging_source}/${QUORVANE_APP_ID}.svg
      COMMENT "Drawing the ${size} px icon" VERBATIM)
    list(APPEND package_data_files ${png})
  endforeach()

  # help2man runs each program's --help and --version; quorvane-cli's subcommands each have
  # a help of their own, which man-commands.sh gathers into a COMMANDS section.
  set(man_common --no-info --no-discard-stderr --section 1 --source "Quorvane ${PROJECT_VERSION}")
  add_custom_command(OUTPUT ${packaging_data}/quorvane.1.gz
    COMMAND ${QUORVANE_HELP2MAN} ${man_common} --name "measure radiated VDSL2 signal in SDR recordings"
            --output ${packaging_data}/quorvane.1 $<TARGET_FILE:quorvane>
    COMMAND ${QUORVANE_GZIP} -9nf ${packaging_data}/quorvane.1
    DEPENDS quorvane
    COMMENT "Writing the man page of quorvane" VERBATIM)
  add_custom_command(OUTPUT ${packaging_data}/quorvane-cli.1.gz
    COMMAND sh ${packaging_source}/man-commands.sh $<TARGET_FILE:quorvane-cli> ${packaging_data}/quorvane-cli.h2m
    COMMAND ${QUORVANE_HELP2MAN} ${man_common}
            --name "measure radiated VDSL2 signal in SDR recordings, without a display"
            --include ${packaging_data}/quorvane-cli.h2m
            --output ${packaging_data}/quorvane-cli.1 $<TARGET_FILE:quorvane-cli>
    COMMAND ${QUORVANE_GZIP} -9nf ${packaging_data}/quorvane-cli.1
    DEPENDS quorvane-cli ${packaging_source}/man-commands.sh
    COMMENT "Writing the man page of quorvane-cli" VERBATIM)
  add_custom_command(OUTPUT ${packaging_data}/changelog.gz
    COMMAND ${QUORVANE_GZIP} -9nkf ${packaging_data}/changelog
    DEPENDS ${packaging_data}/changelog VERBATIM)
  list(APPEND package_data_files ${packaging_data}/quorvane.1.gz ${packaging_data}/quorvane-cli.1.gz
       ${packaging_data}/changelog.gz)
  add_custom_target(quorvane-package-data DEPENDS ${package_data_files})
else()
  add_custom_target(quorvane-package-data
    COMMAND ${CMAKE_COMMAND} -E echo "The package needs rsvg-convert, help2man and gzip: run scripts/setup.sh"
    COMMAND ${CMAKE_COMMAND} -E false)
endif()

# An install without the made files would give a package without man pages or icons.
install(CODE "
  foreach(made quorvane.1.gz quorvane-cli.1.gz changelog.gz)
    if(NOT EXISTS \"${packaging_data}/\${made}\")
      message(FATAL_ERROR \"${packaging_data}/\${made} is missing: build the target quorvane-package-data first (scripts/package.sh does)\")
    endif()
  endforeach()")

install(TARGETS quorvane quorvane-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${packaging_source}/${QUORVANE_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${packaging_data}/${QUORVANE_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${packaging_source}/${QUORVANE_APP_ID}.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
install(FILES ${packaging_source}/${QUORVANE_APP_ID}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size ${QUORVANE_ICON_SIZES})
  install(FILES ${packaging_data}/icons/${size}/${QUORVANE_APP_ID}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${packaging_data}/quorvane.1.gz ${packaging_data}/quorvane-cli.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${packaging_source}/copyright ${packaging_data}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quorvane)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${QUORVANE_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "measure radiated VDSL2 signal in SDR recordings")
set(CPACK_PACKAGE_DESCRIPTION
    "Quorvane reads recordings made with a software-defined radio (WAV, SigMF,
SDRangel and raw I/Q) and measures how much VDSL2 (DMT xDSL) signal leaks
from telephone lines into them: it finds the comb of evenly spaced tones,
corrects the recorder's sample-rate error and reports the share of the power
that is xDSL.

The package holds the desktop program (quorvane), which draws the graphs of
each recording, and quorvane-cli, which does the same analysis without a
display and writes reports, images and results tables.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${QUORVANE_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
