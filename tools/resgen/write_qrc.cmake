# Writes the resource collection of the bundle: every generated picture as
# /images/<name>, the sounds as /sounds/<name>, the localisation table and,
# when given, the deployment configuration.
# Called as: cmake -DIMAGES_DIR=... -DSOUNDS_DIR=... -DLOCALIZATION=...
#                  [-DCONFIG=...] -DQRC=... -P write_qrc.cmake
function(xml_escape out text)
  string(REPLACE "&" "&amp;" text "${text}")
  string(REPLACE "<" "&lt;" text "${text}")
  string(REPLACE ">" "&gt;" text "${text}")
  string(REPLACE "\"" "&quot;" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

set(_body "")
function(add_entry alias path)
  if(NOT EXISTS "${path}")
    message(FATAL_ERROR "Bundle input missing: ${path}")
  endif()
  xml_escape(_a "${alias}")
  xml_escape(_p "${path}")
  set(_body "${_body}    <file alias=\"${_a}\">${_p}</file>\n" PARENT_SCOPE)
endfunction()

file(GLOB _images RELATIVE "${IMAGES_DIR}" "${IMAGES_DIR}/*.png")
list(SORT _images)
if(NOT _images)
  message(FATAL_ERROR "No pictures in ${IMAGES_DIR}")
endif()
foreach(_name IN LISTS _images)
  add_entry("images/${_name}" "${IMAGES_DIR}/${_name}")
endforeach()
foreach(_name tumo_audio_start.mp3 tumo_audio_end.mp3 durations.json)
  add_entry("sounds/${_name}" "${SOUNDS_DIR}/${_name}")
endforeach()
add_entry("localization/zh_CN.json" "${LOCALIZATION}")
if(CONFIG)
  add_entry("config/deployment.json" "${CONFIG}")
endif()

set(_qrc "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n  <qresource prefix=\"/\">\n${_body}  </qresource>\n</RCC>\n")
file(WRITE "${QRC}" "${_qrc}")
