# cmake -DEMULATOR=... -DPROGRAM=... -DEXPECTED=N -P ExpectExitCode.cmake
# Runs PROGRAM (under EMULATOR) and passes only if it exits with exactly EXPECTED.
execute_process(COMMAND ${EMULATOR} ${PROGRAM}
  RESULT_VARIABLE result
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output)
message("${output}")
if(NOT "${result}" STREQUAL "${EXPECTED}")
  message(FATAL_ERROR "${PROGRAM} exited with '${result}', expected ${EXPECTED}")
endif()
