# Included by CTest after the discovered tests are defined.
set_tests_properties(
  ProcessorPlugin.StandaloneOpensItsWindowAndEndsOnSigterm
  ProcessorPlugin.StandaloneKeepsItsStateAcrossARestart
  ProcessorPlugin.StandaloneKeepsItsWindowSizeInsideTheScreen
  PROPERTIES RUN_SERIAL TRUE)
