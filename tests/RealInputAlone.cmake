# Included by CTest after the discovered tests are defined. The tests that
# type and click through the X server need its keyboard focus and the spot
# under the pointer to themselves: they run alone.
set_tests_properties(
  EditorKeys.AKeyLetGoWhileAMenuIsOpenStopsItsNote
  DialogLook.TypingRightAfterADialogOpensReplacesItsName
  PROPERTIES RUN_SERIAL TRUE)
