#pragma once

// The DIPS page's wind tools: the TEMPLATES menu (apply, save, delete), its
// save dialog and CLEAR. Each change of the sound is one named undo step, and
// each action reports through a status callback.

#include "tools/DipTemplates.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

class VellBrisancaProcessor;

namespace vell::brisanca
{
using StatusSink = std::function<void (const juce::String&)>;

// Menu ids: factory template i is i + 1; user template j is applied by
// userApplyId (j) and deleted by userDeleteId (j). The two user ranges
// interleave, so they never meet however many templates there are.
struct TemplateMenuIds
{
    static constexpr int save = 900;
    static constexpr int userBase = 1000;
    static int userApplyId (int j) { return userBase + 2 * j; }
    static int userDeleteId (int j) { return userBase + 2 * j + 1; }
};

// The TEMPLATES menu for the wind in `values`: FACTORY and MY TEMPLATES, the
// matching template's name ticked (a factory match first), SAVE CURRENT...
// and the DELETE submenu.
juce::PopupMenu templateMenu (const std::array<float, numParams>& values, const std::vector<DipTemplate>& user);

// Carries out a menu choice: applies or deletes a template (deleting rewrites
// the user file); SAVE CURRENT... calls `openSaveDialog`. 0 or an unknown id
// does nothing.
void handleTemplateMenu (int id, VellBrisancaProcessor& processor, std::vector<DipTemplate>& user,
                         const StatusSink& status, const std::function<void()>& openSaveDialog);

// Applies a template as the undo step "DIPS  " + its name.
void applyTemplate (VellBrisancaProcessor& processor, const DipTemplate& dipTemplate, const StatusSink& status);

// CLEAR: every DIP off and RAMP SHAPE OFF, the depths and rate kept, as the
// undo step "DIPS CLEARED".
void clearDips (VellBrisancaProcessor& processor, const StatusSink& status);

// The name the save dialog offers: "MY WIND " + (number of user templates + 1).
juce::String suggestedTemplateName (const std::vector<DipTemplate>& user);

// The save dialog's SAVE with `typed` in its field: captures the wind under the
// trimmed, upper-cased name and writes the list. An empty name does nothing.
void saveTemplateNamed (const juce::String& typed, VellBrisancaProcessor& processor, std::vector<DipTemplate>& user,
                        const StatusSink& status);

// Reads the user's templates into `user` and shows the TEMPLATES menu below
// `button`; the choice is carried out once the menu closes, while `owner` lives.
void showTemplateMenu (juce::Component& owner, juce::Component& button, VellBrisancaProcessor& processor,
                       std::vector<DipTemplate>& user, StatusSink status);

// The modal "SAVE DIP TEMPLATE" window centred on `owner`, in its look.
void showSaveDialog (juce::Component& owner, VellBrisancaProcessor& processor, std::vector<DipTemplate>& user,
                     StatusSink status);
} // namespace vell::brisanca
