#pragma once

// Every popup menu of the instrument opens through here, so it is drawn by the
// instrument's look in the current skin. The look is given to each menu, never
// made the process-wide default: other instances of the plug-in in the same
// host share that default.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace vell::brisanca::ui
{
// Shows `menu` with `options` and returns at once; its result goes to `chosen`
// when set (0 when the menu is dismissed). The menu takes the look of `owner`,
// which inside the editor is the editor's own.
void showMenu (juce::PopupMenu menu, const juce::PopupMenu::Options& options, juce::Component& owner,
               std::function<void (int)> chosen = {});

// For a look about to go: when an open menu is drawn by it, closes the open
// menus (one menu and its submenus are open at a time).
void dismissMenusOf (const juce::LookAndFeel& look);
} // namespace vell::brisanca::ui
