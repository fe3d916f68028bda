// The pages still to come: for now they stay empty.

#include "ui/editor/VellBrisancaEditor.h"

void VellBrisancaEditor::buildPlayer() {}
