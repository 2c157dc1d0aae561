# Fails when a built program holds a fused multiply-add instruction: the analysis' results
# are defined by two roundings where a fused one rounds once, on every processor.
# Run as: cmake -DOBJDUMP=<objdump> -DFILES=<program;...> -P CheckNoFusedMultiplyAdd.cmake
foreach(file ${FILES})
  execute_process(COMMAND ${OBJDUMP} -d -C --no-show-raw-insn ${file} OUTPUT_VARIABLE listing RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${OBJDUMP} could not read ${file}")
  endif()
  # The function each fused instruction lies in: the listing names a function on a line
  # of its own ("<address> <name>:") before its instructions.
  set(function "")
  set(fused "")
  string(REPLACE "\n" ";" lines "${listing}")
  foreach(line ${lines})
    if(line MATCHES "^[0-9a-f]+ <(.*)>:$")
      set(function ${CMAKE_MATCH_1})
    elseif(line MATCHES "\tv?fn?m(add|sub)")
      list(APPEND fused ${function})
    endif()
  endforeach()
  if(fused)
    list(REMOVE_DUPLICATES fused)
    message(FATAL_ERROR "fused multiply-add in ${file}: ${fused}")
  endif()
endforeach()
