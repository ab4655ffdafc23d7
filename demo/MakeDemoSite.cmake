# Lays out the demo site: the catalog files with the site's address and the SHA-256 of
# each package, the small web pages, and one zip package per device program and
# firmware.
# Run with cmake -P and SOURCE (this folder), SITE (the output folder), SITE_URL (the
# address the site is served at, ending in "/") and DEVICE_PROGRAM (the built
# tarvik-demo-device, which every software package carries); STRIP, when given, takes
# the debug information out of the packaged copy.

cmake_policy(SET CMP0007 NEW)  # keep the empty fields of a device line

# The device whose software digest the served catalog lists wrong on purpose, so that
# the refusal of a package that is not the one the catalog means can be seen.
set(wrong_digest_folder OrraK5)

# The catalog rows of the repository, without their CR LF.
file(READ "${SOURCE}/DeviceInfoList.csv" catalog_text)
string(REPLACE "\r\n" "\n" catalog_text "${catalog_text}")
string(REGEX REPLACE "\n$" "" catalog_text "${catalog_text}")
string(REPLACE "\n" ";" catalog_rows "${catalog_text}")

# The USB ids of each device that has a software package, from its catalog row: the
# name (quoted or not), then the vendor and product id columns.
foreach(row IN LISTS catalog_rows)
  if(row MATCHES "packages/([A-Za-z0-9]+)\\.zip")
    set(folder "${CMAKE_MATCH_1}")
    if(NOT row MATCHES "^(\"([^\"]|\"\")*\"|[^,]*),([^,]*),([^,]*),")
      message(FATAL_ERROR "demo catalog row without ids: ${row}")
    endif()
    set(vid_${folder} "${CMAKE_MATCH_3}")
    set(pid_${folder} "${CMAKE_MATCH_4}")
  endif()
endforeach()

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
  if(NOT DEFINED vid_${folder})
    message(FATAL_ERROR "the demo catalog names no package ${folder}.zip")
  endif()
  set(stage "${SITE}/stage/${folder}")
  file(MAKE_DIRECTORY "${stage}/software" "${stage}/firmware" "${SITE}/packages")
  # The device program starts with its link on and has the device's name as its
  # window title, by which the installer's uninstall step or a test can close it.
  file(WRITE "${stage}/device.conf"
    "NAME='${name}'\nKEY='${key}'\nVERSION='${version}'\nFIRST_VERSION='${first}'\n"
    "PROGRAM='${program}'\nFIRMWARE='${firmware}'\n"
    "VID='${vid_${folder}}'\nPID='${pid_${folder}}'\nLINK='on'\nTITLE='${name}'\n")
  foreach(file IN ITEMS install update uninstall program common.sh)
    file(COPY "${SOURCE}/package/${file}" DESTINATION "${stage}/software")
  endforeach()
  file(COPY "${stage}/device.conf" "${DEVICE_PROGRAM}" DESTINATION "${stage}/software")
  if(STRIP)
    execute_process(COMMAND "${STRIP}" --strip-debug "${stage}/software/tarvik-demo-device"
      COMMAND_ERROR_IS_FATAL ANY)
  endif()
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E tar cf "${SITE}/packages/${folder}.zip" ${tar_options}
      install update uninstall program common.sh device.conf tarvik-demo-device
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

# A row that names packages gets their digests as columns 18 (software) and 19
# (firmware, empty when the device has none).
set(served_rows "")
foreach(row IN LISTS catalog_rows)
  if(row MATCHES "packages/([A-Za-z0-9]+)\\.zip")
    set(folder "${CMAKE_MATCH_1}")
    file(SHA256 "${SITE}/packages/${folder}.zip" software_digest)
    if(folder STREQUAL wrong_digest_folder)
      string(SHA256 software_digest "not the package of ${folder}: ${software_digest}")
    endif()
    set(firmware_digest "")
    if(EXISTS "${SITE}/packages/${folder}-firmware.zip")
      file(SHA256 "${SITE}/packages/${folder}-firmware.zip" firmware_digest)
    endif()
    string(APPEND row ",${software_digest},${firmware_digest}")
  endif()
  list(APPEND served_rows "${row}")
endforeach()
list(JOIN served_rows "\n" catalog_text)

# The catalog in the repository names the default address; a site served elsewhere
# gets its own address in both forms the catalog uses (with and without scheme).
string(REGEX REPLACE "^http://" "" site_host "${SITE_URL}")
file(READ "${SOURCE}/DownloadInfo.csv" update_text)
string(REPLACE "\r\n" "\n" update_text "${update_text}")
foreach(name IN ITEMS DeviceInfoList.csv DownloadInfo.csv)
  # Records end in CR LF: the text is changed line by line, then written with CR LF
  # line ends.
  if(name STREQUAL "DeviceInfoList.csv")
    set(text "${catalog_text}\n")
  else()
    set(text "${update_text}")
  endif()
  string(REPLACE "127.0.0.1:8765/" "${site_host}" text "${text}")
  file(WRITE "${SITE}/${name}.lf" "${text}")
  configure_file("${SITE}/${name}.lf" "${SITE}/${name}" @ONLY NEWLINE_STYLE CRLF)
  file(REMOVE "${SITE}/${name}.lf")
endforeach()
file(COPY "${SOURCE}/site/" DESTINATION "${SITE}")
