#pragma once

// Popup menus read back as plain lines: one per item, submenus indented under
// their title, for tests and for the gallery's text outlines; the window of
// the menu open now; and the component a menu is opened from.

#include <juce_gui_basics/juce_gui_basics.h>

namespace vell::testkit
{
// The first component of type W under `root` (itself included) for which `is` holds.
template <typename W, typename Is>
W* findIn (juce::Component& root, Is is)
{
    if (auto* w = dynamic_cast<W*> (&root); w != nullptr && is (*w))
        return w;
    for (auto* child : root.getChildren())
        if (auto* found = findIn<W> (*child, is))
            return found;
    return nullptr;
}

struct MenuLine
{
    int depth = 0;
    int id = 0; // 0 for headers, separators and submenu titles
    juce::String text;
    bool enabled = true, ticked = false, header = false, separator = false, submenu = false;
};

inline void readMenu (const juce::PopupMenu& menu, int depth, std::vector<MenuLine>& lines)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        MenuLine line { depth, item.subMenu != nullptr ? 0 : item.itemID, item.text, item.isEnabled, item.isTicked,
                        item.isSectionHeader, item.isSeparator, item.subMenu != nullptr };
        lines.push_back (line);
        if (item.subMenu != nullptr)
            readMenu (*item.subMenu, depth + 1, lines);
    }
}

inline std::vector<MenuLine> menuLines (const juce::PopupMenu& menu)
{
    std::vector<MenuLine> lines;
    readMenu (menu, 0, lines);
    return lines;
}

// The first line whose text is `text`, or null.
inline const MenuLine* findLine (const std::vector<MenuLine>& lines, const juce::String& text)
{
    for (const auto& line : lines)
        if (line.text == text)
            return &line;
    return nullptr;
}

// "  [id] text  (off) (ticked)" lines; headers in capitals between ==, separators as ----.
inline juce::String outline (const juce::PopupMenu& menu)
{
    juce::String text;
    for (const auto& line : menuLines (menu))
    {
        text << juce::String::repeatedString ("    ", line.depth);
        if (line.separator)
            text << "----";
        else if (line.header)
            text << "== " << line.text << " ==";
        else
            text << (line.submenu ? juce::String ("[>]") : "[" + juce::String (line.id) + "]") << " " << line.text
                 << (line.enabled ? "" : "  (off)") << (line.ticked ? "  (ticked)" : "");
        text << "\n";
    }
    return text;
}

// The window of the menu open now (the newest, when a submenu is open too), or null.
inline juce::Component* openMenuWindow()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* c = desktop.getComponent (i); c->getName() == "menu" && c->isVisible())
            return c;
    return nullptr;
}
} // namespace vell::testkit
