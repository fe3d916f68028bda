#include "ui/kit/ShowMenu.h"

namespace vell::brisanca::ui
{
void showMenu (juce::PopupMenu menu, const juce::PopupMenu::Options& options, juce::Component& owner,
               std::function<void (int)> chosen)
{
    menu.setLookAndFeel (&owner.getLookAndFeel());
    menu.showMenuAsync (options, std::move (chosen));
}

void dismissMenusOf (const juce::LookAndFeel& look)
{
    // A menu window is a desktop window of its own; submenus take their parent's look.
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = desktop.getComponent (i); window->getName() == "menu" && &window->getLookAndFeel() == &look)
        {
            juce::PopupMenu::dismissAllActiveMenus();
            return;
        }
}
} // namespace vell::brisanca::ui
