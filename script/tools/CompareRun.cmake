# Runs the console runner on one script and compares its output with the expected file:
#   cmake -DRUNNER=<qxscript> -DSCRIPT=<file.pas> -DEXPECTED=<file.out> [-DARGS=a|b|c] -P CompareRun.cmake
string(REPLACE "|" ";" _args "${ARGS}")
execute_process(COMMAND ${RUNNER} ${_args} ${SCRIPT} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
file(READ ${EXPECTED} want)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${SCRIPT}: the runner answered ${rc}: ${err}")
endif()
if(NOT out STREQUAL want)
  message(FATAL_ERROR "${SCRIPT}: output differs\n--- got\n${out}--- expected\n${want}")
endif()
