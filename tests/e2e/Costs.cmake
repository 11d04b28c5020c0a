# Read by ctest after the discovered e2e tests: the whole-game runs take minutes each in the
# sanitized build, so a parallel run starts them first rather than ending on them alone.
foreach(seed 1 2 3)
  set(name "Seeds/WholeGame.FromANewSaveThroughTheFirstDaysOfTheMill/${seed}")
  list(FIND test_e2e_TESTS "${name}" at)
  if(NOT at EQUAL -1)
    set_tests_properties("${name}" PROPERTIES COST 1000)
  endif()
endforeach()
