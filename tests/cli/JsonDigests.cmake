# Runs lumisect-cli --json on every job of json-digests.txt and compares the SHA-256 of what it
# prints on stdout with the digest there: the Windows build must print the native build's
# bytes ("\n", not "\r\n"; the same number texts). The output goes to a file: an
# OUTPUT_VARIABLE would have its carriage returns taken out.
#
#   cmake [-DRUNNER=tools/wine-run] -DCLI=lumisect-cli -DSOURCE=<source folder>
#         -DDIGESTS=json-digests.txt -DWORK=<scratch folder> -P JsonDigests.cmake
file(STRINGS "${DIGESTS}" lines REGEX "^[0-9a-f]")
list(LENGTH lines count)
if(count EQUAL 0)
  message(FATAL_ERROR "${DIGESTS} lists no job")
endif()
file(MAKE_DIRECTORY "${WORK}")
set(output "${WORK}/cli-output.json")
foreach(line IN LISTS lines)
  separate_arguments(words UNIX_COMMAND "${line}")
  list(POP_FRONT words expected file)
  list(JOIN words " " options)
  execute_process(
    COMMAND ${RUNNER} "${CLI}" solve "${SOURCE}/${file}" ${words} --json
    INPUT_FILE /dev/null
    OUTPUT_FILE "${output}"
    ERROR_VARIABLE err
    RESULT_VARIABLE code)
  file(SHA256 "${output}" actual)
  file(SIZE "${output}" size)
  if(NOT code EQUAL 0 OR NOT actual STREQUAL expected)
    file(STRINGS "${output}" crs REGEX "\r$" LIMIT_COUNT 1)
    message(SEND_ERROR "${file} ${options}: exit ${code}, ${size} bytes, SHA-256 ${actual}"
      " (expected ${expected})"
      "${err}")
    if(crs)
      message(SEND_ERROR "${file}: its lines end in a carriage return")
    endif()
  else()
    message(STATUS "${file} ${options}: ${size} bytes as expected")
  endif()
endforeach()
file(REMOVE "${output}")
