// The pages still to come: for now they stay empty.

#include "ui/editor/VellBrisancaEditor.h"

void VellBrisancaEditor::buildGrain() {}
void VellBrisancaEditor::buildDips() {}
void VellBrisancaEditor::buildFx() {}
void VellBrisancaEditor::buildVoc() {}
void VellBrisancaEditor::buildOut() {}
void VellBrisancaEditor::buildPlayer() {}
