/*
 * Runs the template menu: it lists the factory and user templates, and turns a choice into a
 * change of the processor's values or of the user's list. showTemplateMenu() reloads the list from
 * disk, templateMenu() gives each item an id, and handleTemplateMenu() decodes that id later, so
 * those two must agree on the numbering. Changes to the values go through setAsStep() and can be
 * undone as one step; saving and deleting templates go straight to the user's file. The menu and
 * the dialog answer through callbacks that hold the processor and the list by reference, so both
 * must outlive them.
 */
#include "tools/DipTools.h"

#include "engine/Capitals.h"
#include "processor/VellBrisancaProcessor.h"
#include "tools/UndoStepNames.h"
#include "ui/kit/ShowDialog.h"
#include "ui/kit/ShowMenu.h"

namespace vell::brisanca
{
namespace
{
    // One undo step named `label` that sets the values `change` makes of the current ones.
    void setAsStep (VellBrisancaProcessor& processor,
                    const std::function<std::array<float, numParams> (std::array<float, numParams>)>& change,
                    const juce::String& label)
    {
        // `change` receives a copy of the standing values and the whole array is set back, so rows
        // it does not touch keep their values.
        processor.changeWhole (undoStepName (label),
                               [&] { processor.setValues (change (processor.standingValues()), false); });
    }
} // namespace

juce::PopupMenu templateMenu (const std::array<float, numParams>& values, const std::vector<DipTemplate>& user)
{
    const auto& factory = getFactoryDipTemplates();
    auto current = findDipTemplate (values, factory);
    // The user's templates are searched only when no factory one matches. The ticks below go by
    // name, and an empty `current` ticks nothing, as templates have names.
    if (current.isEmpty())
        current = findDipTemplate (values, user);

    juce::PopupMenu menu;
    menu.addSectionHeader ("FACTORY");
    // Ids start at 1 because JUCE reports 0 for a menu closed without a choice. The 12 factory
    // templates take 1 to 12.
    for (size_t i = 0; i < factory.size(); ++i)
        menu.addItem ((int) i + 1, factory[i].name, true, factory[i].name == current);

    menu.addSectionHeader ("MY TEMPLATES");
    juce::PopupMenu remove;
    for (size_t j = 0; j < user.size(); ++j)
    {
        menu.addItem (TemplateMenuIds::userApplyId ((int) j), user[j].name, true, user[j].name == current);
        remove.addItem (TemplateMenuIds::userDeleteId ((int) j), user[j].name);
    }

    menu.addSeparator();
    menu.addItem (TemplateMenuIds::save, "SAVE CURRENT...");
    // The submenu is greyed out while there is nothing to delete.
    menu.addSubMenu ("DELETE", remove, ! user.empty());
    return menu;
}

void handleTemplateMenu (int id, VellBrisancaProcessor& processor, std::vector<DipTemplate>& user,
                         const StatusSink& status, const std::function<void()>& openSaveDialog)
{
    const auto& factory = getFactoryDipTemplates();
    if (id >= 1 && id <= (int) factory.size())
        return applyTemplate (processor, factory[(size_t) id - 1], status);

    if (id == TemplateMenuIds::save)
    {
        // Calling an empty std::function would throw, so the callback is checked first, as
        // `status` is elsewhere.
        if (openSaveDialog)
            openSaveDialog();
        return;
    }

    // Each user template has two ids, one to apply and one to delete, and halving the offset from
    // userBase gives its index: offsets 0 and 1 are the first template, 2 and 3 the second.
    const int j = (id - TemplateMenuIds::userBase) / 2;
    // Comparing the id itself matters because integer division rounds towards zero: an offset of
    // -1 would give index 0 and pass for the first template.
    if (id < TemplateMenuIds::userBase || j >= (int) user.size())
        return;

    if (id == TemplateMenuIds::userApplyId (j))
        return applyTemplate (processor, user[(size_t) j], status);

    // Copied before the erase, which destroys or overwrites the element, because the status line
    // still needs the name.
    const auto name = user[(size_t) j].name;
    user.erase (user.begin() + j);
    saveUserDipTemplates (user);
    if (status)
        status ("DIPS  |  " + name + " DELETED");
}

void applyTemplate (VellBrisancaProcessor& processor, const DipTemplate& dipTemplate, const StatusSink& status)
{
    setAsStep (processor, [&] (auto values) { return applyDipTemplate (values, dipTemplate); }, "DIPS  " + dipTemplate.name);
    if (status)
        status ("DIPS  |  " + dipTemplate.name);
}

void clearDips (VellBrisancaProcessor& processor, const StatusSink& status)
{
    setAsStep (processor, [] (auto values)
    {
        // Shape 0 is RampShape::off. Only the shape and the 18 switches are cleared: the rate and
        // the depths stay, so a DIP switched on again has its former depth.
        values[P::ramp_shape] = 0.0f;
        for (int d = 1; d <= 18; ++d)
            values[(size_t) dipSwitchRow (d)] = 0.0f;
        return values;
    }, "DIPS CLEARED");
    if (status)
        status ("DIPS CLEARED");
}

juce::String suggestedTemplateName (const std::vector<DipTemplate>& user)
{
    // Counts the list without reading its names: an empty list suggests MY WIND 1, and two
    // templates suggest MY WIND 3.
    return "MY WIND " + juce::String ((int) user.size() + 1);
}

void saveTemplateNamed (const juce::String& typed, VellBrisancaProcessor& processor, std::vector<DipTemplate>& user,
                        const StatusSink& status)
{
    const auto name = inCapitals (typed.trim());
    // A name of nothing but spaces ends here with no save and no status. It could not be kept
    // anyway, since loading drops templates without names.
    if (name.isEmpty())
        return;

    // Added to the list before the write, since the save writes the whole list. If the write fails
    // the template stays in memory until showTemplateMenu() next reloads the file.
    user.push_back (captureDipTemplate (processor.standingValues(), name));
    const bool saved = saveUserDipTemplates (user);
    if (status)
        status (saved ? "DIPS  |  " + name + " SAVED" : juce::String ("DIPS  |  COULDN'T SAVE"));
}

void showTemplateMenu (juce::Component& owner, juce::Component& button, VellBrisancaProcessor& processor,
                       std::vector<DipTemplate>& user, StatusSink status)
{
    // Read again at each opening, so changes made to the file since the last time show up.
    user = loadUserDipTemplates();
    juce::Component::SafePointer<juce::Component> safeOwner (&owner);
    ui::showMenu (templateMenu (processor.standingValues(), user),
                  juce::PopupMenu::Options().withTargetComponent (&button), owner,
                  [safeOwner, &processor, &user, status] (int id) {
                      // The answer may come after the owner is gone, when the SafePointer reads
                      // null. This check also guards `processor` and `user`, as long as they live
                      // at least as long as the owner.
                      if (safeOwner == nullptr)
                          return;
                      handleTemplateMenu (id, processor, user, status, [safeOwner, &processor, &user, status] {
                          if (safeOwner != nullptr)
                              showSaveDialog (*safeOwner, processor, user, status);
                      });
                  });
}

void showSaveDialog (juce::Component& owner, VellBrisancaProcessor& processor, std::vector<DipTemplate>& user,
                     StatusSink status)
{
    auto window = ui::makeDialog ("SAVE DIP TEMPLATE", "A name for this wind:", owner);
    window->addTextEditor ("name", suggestedTemplateName (user));
    window->addButton ("SAVE", 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton ("CANCEL", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    juce::Component::SafePointer<juce::Component> safeOwner (&owner);
    // Taken before the window is moved into showDialog(), after which `window` no longer holds it.
    juce::Component::SafePointer<juce::AlertWindow> safeWindow (window.get());
    ui::showDialog (std::move (window), [=, &processor, &user] (int result) {
        // Only SAVE, or the Return key, gives 1. The text is read from the window itself, so it
        // must still exist, and "name" must be the key given to addTextEditor().
        if (result == 1 && safeOwner != nullptr && safeWindow != nullptr)
            saveTemplateNamed (safeWindow->getTextEditorContents ("name"), processor, user, status);
    });
}
} // namespace vell::brisanca
