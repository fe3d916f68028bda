# Included by CTest after the discovered tests are defined. The tests that
# type and click through the X server need its keyboard focus and the spot
# under the pointer to themselves: they run alone. So does the one that runs
# a window manager on a display of its own, which the machine's load must not
# slow past its waits.
set_tests_properties(
  EditorKeys.AKeyLetGoWhileAMenuIsOpenStopsItsNote
  DialogLook.TypingRightAfterADialogOpensReplacesItsName
  DialogUnderWindowManager.TheNameTypedIsTheNameSaved
  DialogUnderWindowManager.ThePresetChoosersOpenInThePresetFolderAndSaveTheNameTyped
  DialogUnderWindowManager.ThePresetPickedIsSavedAgainUnderItsOwnName
  DialogUnderWindowManager.TheStandalonesStateChoosersSaveAndLoadTheNameTyped
  PROPERTIES RUN_SERIAL TRUE)
