# Makes the two short sound cues with sox (synthesis) and lame (mp3), and
# writes their lengths in milliseconds to durations.json beside them.
# Called as: cmake -DSOX=... -DLAME=... -DOUT_DIR=... -P make_sounds.cmake
foreach(tool SOX LAME)
  if(NOT ${tool} OR NOT EXISTS "${${tool}}")
    string(TOLOWER ${tool} _pkg)
    message(FATAL_ERROR "The sound cues need '${_pkg}' (Debian package ${_pkg}); run scripts/setup.")
  endif()
endforeach()

file(MAKE_DIRECTORY "${OUT_DIR}")
set(_work "${OUT_DIR}/.work")
file(MAKE_DIRECTORY "${_work}")

# One bell-like partial: a sine with a sharp attack and a decay over its whole
# length, at volume VOL, delayed by START seconds.
function(make_note out freq length start vol)
  execute_process(
    COMMAND "${SOX}" -n -r 44100 -c 1 -b 16 "${out}"
            synth ${length} sine ${freq}
            fade h 0.004 ${length} ${length}
            vol ${vol}
            pad ${start} 0
    RESULT_VARIABLE _rc ERROR_VARIABLE _err)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "sox failed for ${out}: ${_err}")
  endif()
endfunction()

# Overtones are added as separate notes so that each decays on its own.
function(make_cue name total)
  set(_parts ${ARGN})
  set(_files)
  set(_i 0)
  while(_parts)
    list(POP_FRONT _parts _freq _length _start _vol)
    set(_f "${_work}/${name}_${_i}.wav")
    make_note("${_f}" ${_freq} ${_length} ${_start} ${_vol})
    list(APPEND _files "${_f}")
    math(EXPR _i "${_i} + 1")
  endwhile()
  set(_wav "${_work}/${name}.wav")
  list(LENGTH _files _n)
  if(_n GREATER 1)
    set(_mix -m)
  else()
    set(_mix)
  endif()
  execute_process(
    COMMAND "${SOX}" ${_mix} ${_files} -c 1 "${_wav}" trim 0 ${total} gain -n -4
    RESULT_VARIABLE _rc ERROR_VARIABLE _err)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "sox failed to mix ${name}: ${_err}")
  endif()
  execute_process(
    COMMAND "${LAME}" --quiet --noreplaygain -m m -b 96 "${_wav}" "${OUT_DIR}/${name}.mp3"
    RESULT_VARIABLE _rc ERROR_VARIABLE _err)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "lame failed for ${name}: ${_err}")
  endif()
endfunction()

# Recognised shake: a rising fifth, G5 then D6, 0.45 s.
# Each partial: frequency, length, start, volume.
make_cue(tumo_audio_start 0.45
  783.99 0.45 0 1
  1567.98 0.20 0 0.35
  1174.66 0.32 0.13 1
  2349.32 0.16 0.13 0.3)
# Search answered: a bright major arpeggio C6 E6 G6 with the last note ringing, 0.8 s.
make_cue(tumo_audio_end 0.8
  1046.50 0.45 0 1
  1318.51 0.45 0.12 1
  1567.98 0.56 0.24 1
  2093.00 0.50 0.24 0.35
  3135.96 0.30 0.24 0.15)

set(_json "{\n")
set(_sep "")
foreach(name tumo_audio_end tumo_audio_start)
  execute_process(COMMAND "${SOX}" --i -D "${_work}/${name}.wav"
                  OUTPUT_VARIABLE _secs OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE _rc)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "cannot measure ${name}")
  endif()
  # Seconds with six decimals to whole milliseconds, without floating point.
  string(REGEX REPLACE "^([0-9]+)\\.([0-9][0-9][0-9]).*$" "\\1\\2" _ms "${_secs}")
  math(EXPR _ms "${_ms}")
  string(APPEND _json "${_sep}  \"${name}.mp3\": ${_ms}")
  set(_sep ",\n")
endforeach()
string(APPEND _json "\n}\n")
file(WRITE "${OUT_DIR}/durations.json" "${_json}")
file(REMOVE_RECURSE "${_work}")
