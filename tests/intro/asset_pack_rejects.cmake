# Runs asset_pack on a set of PNGs it must refuse and checks how it refuses: a non-zero
# exit, exactly one line on standard error naming the fault, and no output written.
#   cmake -DTOOL=... -DBALL=... -DBALL_REFLECTION=... -DLOGO=... -DLOGO_REFLECTION=...
#         -DOUT=... -DEXPECT=... -P asset_pack_rejects.cmake
file(REMOVE ${OUT})
execute_process(
  COMMAND ${TOOL} ${BALL} ${BALL_REFLECTION} ${LOGO} ${LOGO_REFLECTION} ${OUT}
  RESULT_VARIABLE status
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err)
if(status EQUAL 0)
  message(FATAL_ERROR "asset_pack accepted the images")
endif()
string(FIND "${err}" "${EXPECT}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "expected \"${EXPECT}\" on standard error, got \"${err}\"")
endif()
string(REGEX MATCHALL "\n" line_ends "${err}")
list(LENGTH line_ends lines)
if(NOT lines EQUAL 1 OR NOT err MATCHES "^asset_pack: [^\n]+\n$")
  message(FATAL_ERROR "expected one line, got \"${err}\"")
endif()
if(EXISTS ${OUT} OR EXISTS ${OUT}.tmp)
  message(FATAL_ERROR "asset_pack wrote ${OUT} although it refused the images")
endif()
