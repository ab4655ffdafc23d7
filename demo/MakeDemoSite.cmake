# Lays out the demo site: the catalog files with the site's address, the small web
# pages, and one zip package per device program and firmware.
# Run with cmake -P and SOURCE (this folder), SITE (the output folder) and
# SITE_URL (the address the site is served at, ending in "/").

cmake_policy(SET CMP0007 NEW)  # keep the empty fields of a device line

# The catalog in the repository names the default address; a site served elsewhere
# gets its own address in both forms the catalog uses (with and without scheme).
string(REGEX REPLACE "^http://" "" site_host "${SITE_URL}")
foreach(name IN ITEMS DeviceInfoList.csv DownloadInfo.csv)
  # Records end in CR LF: the text is read and changed line by line, then written
  # back with CR LF line ends.
  file(READ "${SOURCE}/${name}" text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "127.0.0.1:8765/" "${site_host}" text "${text}")
  file(WRITE "${SITE}/${name}.lf" "${text}")
  configure_file("${SITE}/${name}.lf" "${SITE}/${name}" @ONLY NEWLINE_STYLE CRLF)
  file(REMOVE "${SITE}/${name}.lf")
endforeach()
file(COPY "${SOURCE}/site/" DESTINATION "${SITE}")

# Fixed times make the packages the same bytes at every build.
set(tar_options --format=zip "--mtime=2026-01-01 00:00:00 UTC")
file(STRINGS "${SOURCE}/devices.txt" lines REGEX "^[^#]")
foreach(line IN LISTS lines)
  string(REPLACE "|" ";" fields "${line}")
  list(GET fields 0 folder)
  list(GET fields 3 name)
  list(GET fields 4 key)
  list(GET fields 5 version)
  list(GET fields 6 first)
  list(GET fields 7 program)
  list(LENGTH fields count)
  set(firmware "")
  if(count GREATER 8)
    list(GET fields 8 firmware)
  endif()
  if(key STREQUAL "")
    continue()
  endif()
  set(stage "${SITE}/stage/${folder}")
  file(MAKE_DIRECTORY "${stage}/software" "${stage}/firmware" "${SITE}/packages")
  file(WRITE "${stage}/device.conf"
    "NAME='${name}'\nKEY='${key}'\nVERSION='${version}'\nFIRST_VERSION='${first}'\n"
    "PROGRAM='${program}'\nFIRMWARE='${firmware}'\n")
  foreach(file IN ITEMS install update uninstall program common.sh)
    file(COPY "${SOURCE}/package/${file}" DESTINATION "${stage}/software")
  endforeach()
  file(COPY "${stage}/device.conf" DESTINATION "${stage}/software")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E tar cf "${SITE}/packages/${folder}.zip" ${tar_options}
      install update uninstall program common.sh device.conf
    WORKING_DIRECTORY "${stage}/software"
    COMMAND_ERROR_IS_FATAL ANY)
  if(NOT firmware STREQUAL "")
    file(COPY "${SOURCE}/package/fwupdate" "${SOURCE}/package/common.sh" "${stage}/device.conf"
      DESTINATION "${stage}/firmware")
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E tar cf "${SITE}/packages/${folder}-firmware.zip" ${tar_options}
        fwupdate common.sh device.conf
      WORKING_DIRECTORY "${stage}/firmware"
      COMMAND_ERROR_IS_FATAL ANY)
  endif()
endforeach()
file(REMOVE_RECURSE "${SITE}/stage")
