#pragma once

// The editor as its window shows it, for the galleries that paint it without
// a display refresh: made visible, with its wall stepped through one frame,
// which shows the empty wall's card buttons (or hides them under a sound) as
// the app's first frame does.

#include "ui/editor/VellBrisancaEditor.h"

inline void showAsTheAppDoes (VellBrisancaEditor& editor, double now = 1.0)
{
    editor.setVisible (true);
    editor.wall.step (now);
}
