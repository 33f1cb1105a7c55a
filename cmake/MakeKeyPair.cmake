# cmake -DPROGRAM=qorva-open [-DEMULATOR=wine] -DDIR=dir -P MakeKeyPair.cmake
# Makes a key pair with no standard input, so that qorva-open never waits at a pass phrase
# prompt when the build runs from a terminal: the pair is unprotected.
if(CMAKE_HOST_WIN32)
  set(no_input NUL)
else()
  set(no_input /dev/null)
endif()
execute_process(COMMAND ${EMULATOR} ${PROGRAM} --new-keys ${DIR}
  INPUT_FILE ${no_input} OUTPUT_QUIET RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --new-keys ${DIR} failed: ${status}")
endif()
