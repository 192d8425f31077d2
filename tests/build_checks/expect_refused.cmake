# Builds one target that must not compile (cmake -P, with BUILD_DIR, TARGET and EXPECTED) and
# checks the compiler refused it for the expected reason: a broken include or a typo fails too,
# but without the expected message, and then the check fails.
# The C locale: the compiler then quotes names with plain apostrophes, as EXPECTED does.
execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${TARGET}
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
set(all "${output}${errors}")
if(result EQUAL 0)
  message(FATAL_ERROR "${TARGET} compiled: the compiler let it round the door")
endif()
if(NOT all MATCHES "${EXPECTED}")
  message(FATAL_ERROR "${TARGET} failed for another reason than /${EXPECTED}/:\n${all}")
endif()
message(STATUS "${TARGET} refused: /${EXPECTED}/")
