# Included by CTest after the discovered tests are defined. The display's
# keyboard focus is one for every window on it, and any test that shows a
# window takes it. The tests that type and click through the X server, or that
# follow the focus as the system gives and takes it, need that focus and the
# spot under the pointer to themselves: they run alone. So does the one that
# runs a window manager on a display of its own, which the machine's load must
# not slow past its waits.
set_tests_properties(
  EditorKeys.AKeyLetGoWhileAMenuIsOpenStopsItsNote
  EditorKeys.FocusLeavingLetsGoAndTheWindowComingBackPlaysWithoutAClick
  DialogLook.TypingRightAfterADialogOpensReplacesItsName
  DialogOwner.ALooseWindowsNameFieldTakesTheKeyboardOnceAndLeavesItWhereTheUserPutsIt
  DialogUnderWindowManager.TheNameTypedIsTheNameSaved
  DialogUnderWindowManager.ThePresetChoosersOpenInThePresetFolderAndSaveTheNameTyped
  DialogUnderWindowManager.ThePresetPickedIsSavedAgainUnderItsOwnName
  DialogUnderWindowManager.ThePresetPickedInTheStandaloneIsSavedOverItself
  DialogUnderWindowManager.TheStandalonesStateChoosersSaveAndLoadTheNameTyped
  PROPERTIES RUN_SERIAL TRUE)
