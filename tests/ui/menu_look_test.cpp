// Every kind of popup menu the editor, its views and its panels open, opened
// on a real editor as the user opens it: the menu's window is drawn by the
// editor's look in the current skin, and that look never becomes the
// process-wide default that other instances of the plug-in would share.

#include "shore/ShoreMapGeometry.h"
#include "tests/EditorTestKit.h"
#include "tests/MenuOutline.h"
#include "tests/WallTestKit.h"
#include "ui/kit/Chip.h"
#include "ui/kit/ShowMenu.h"

#include <gtest/gtest.h>

#include <functional>

using namespace vell::brisanca;
using namespace vell::testkit;

namespace
{
// Turns a failed search into an exception, which GoogleTest reports as a failure, so callers get a
// valid reference without checking. They must name W themselves, because it cannot be deduced from
// a lambda through std::function.
template <typename W>
W& foundIn (juce::Component& root, const std::function<bool (W&)>& is)
{
    auto* found = findIn<W> (root, is);
    if (found == nullptr)
        throw std::runtime_error ("not in the editor");
    return *found;
}

struct MenuKind
{
    const char* name;
    std::function<void (VellBrisancaEditor&)> open;
};

// The entries run in this order on one editor for each skin, so each starts from the state the
// earlier ones left. The last two change the left view and the processor's data.
const MenuKind kinds[] {
    { "LOAD", [] (VellBrisancaEditor& e) { e.loadButton.onClick(); } },
    { "preset", [] (VellBrisancaEditor& e) { e.presetDisplay.onClick(); } },
    { "MIDI", [] (VellBrisancaEditor& e) { e.midiButton.onClick(); } },
    { "MIDI learn on a knob",
      [] (VellBrisancaEditor& e) {
          // The event is made for the knob's slider but handed to the editor, whose mouseDown
          // opens the menu.
          auto& knob = *e.knobs.front();
          e.mouseDown (mouseAt (knob.slider, { 2.0f, 2.0f }, rightClick));
      } },
    { "section",
      [] (VellBrisancaEditor& e) {
          auto& fx1 = foundIn<ui::Section> (e.pages[2], [] (ui::Section& s) { return s.title == "FX 1"; });
          e.mouseDown (mouseAt (fx1, { 2.0f, 2.0f }, rightClick));
      } },
    { "chip",
      [] (VellBrisancaEditor& e) {
          auto& read = foundIn<ui::Chip> (e.pages[0], [] (ui::Chip& c) { return (int) c.getProperties()["midiTarget"] == P::read; });
          read.mouseDown (mouseAt (read, { 5.0f, 5.0f }, leftClick));
      } },
    { "AUDIO IN", [] (VellBrisancaEditor& e) { e.showAudioInputMenu (e.pages[3]); } },
    { "TEMPLATES",
      [] (VellBrisancaEditor& e) {
          foundIn<juce::Button> (e.pages[1], [] (juce::Button& b) { return b.getButtonText() == "TEMPLATES"; }).onClick();
      } },
    { "SHORE delete",
      [] (VellBrisancaEditor& e) {
          e.showLeft (VellBrisancaEditor::LeftView::shore);
          Shore::Stone stone;
          stone.path = "/sounds/one.wav";
          stone.x = stone.y = 0.5f;
          juce::Array<Shore::Stone> stones;
          stones.add (stone);
          {
              // The lock is held for the assignment only and released at the end of this block,
              // before the map's timer callback runs.
              const juce::ScopedLock sl (e.processor.shore.lock);
              e.processor.shore.stones = stones;
          }
          e.processor.shoreMine = true;
          // Called by hand, after the stone is in place, because no messages are pumped between
          // here and the click that needs it.
          e.sonicMap.timerCallback();
          // Converts the stone's own position, 0.5 and 0.5, to pixels of the map so that the click
          // lands on the stone.
          const auto at = ui::mapPoint (e.sonicMap.getWidth(), e.sonicMap.getHeight(), 0.5f, 0.5f);
          e.sonicMap.mouseDown (mouseAt (e.sonicMap, at, rightClick));
      } },
    { "MIDI learn on the wall",
      [] (VellBrisancaEditor& e) {
          e.showLeft (VellBrisancaEditor::LeftView::wall);
          e.processor.applyRoot (wallSound());
          e.setVisible (true); // the wall follows its sound only while it shows
          e.wall.step (1000.0);
          // Eight pixels above the top edge of the wall area, halfway across, so the click falls
          // outside that area.
          const juce::Point<float> inSnow { e.wall.wallArea.getCentreX(), e.wall.wallArea.getY() - 8.0f };
          e.wall.mouseDown (mouseAt (e.wall, inSnow, rightClick));
      } },
};
} // namespace

TEST (MenuLook, EveryMenuIsDrawnByTheEditorsLookInItsSkin)
{
    for (const auto skin : bothSkins)
    {
        SkinScope scope (skin);
        EditorRig rig;
        auto& e = *rig.editor;
        e.applySkin (skin, false);
        const auto& p = palette();

        for (const auto& kind : kinds)
        {
            kind.open (e);
            auto* window = openMenuWindow();
            // An assertion, as the window is dereferenced below; the name tells which entry opened
            // nothing.
            ASSERT_NE (window, nullptr) << kind.name;
            // Compares addresses: it has to be this editor's own look, not just another object of
            // the same class.
            EXPECT_EQ (&window->getLookAndFeel(), &e.lookAndFeel) << kind.name;

            // Inside the frame, the skin's background; the frame itself as the look draws it.
            const auto shot = window->createComponentSnapshot (window->getLocalBounds());
            EXPECT_TRUE (near (shot.getPixelAt (2, 2), p.background)) << kind.name;
            // In the space style the frame is the accent at 0x4c, 76 of 255 or about 30%, laid
            // over the background; otherwise it is the plain outline colour.
            const auto frame = p.spaceStyle ? p.background.overlaidWith (p.accent.withAlpha ((juce::uint8) 0x4c)) : p.outline;
            EXPECT_TRUE (near (shot.getPixelAt (0, shot.getHeight() / 2), frame, 3)) << kind.name;

            // Closes this menu and lets pending messages run before the next entry opens its own,
            // so that openMenuWindow does not find the old one.
            juce::PopupMenu::dismissAllActiveMenus();
            pumpMessages();
        }
    }
    EXPECT_EQ (dynamic_cast<vell::brisanca::LookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr)
        << "the instrument's look is never the process-wide default";
}

TEST (MenuLook, ClosingTheEditorClosesItsOpenMenu)
{
    EditorRig rig;
    rig.editor->presetDisplay.onClick();
    ASSERT_NE (openMenuWindow(), nullptr);
    // The check that follows comes before any messages are pumped, so the menu has to be gone by
    // the time the editor's destructor returns.
    rig.editor.reset();
    EXPECT_EQ (openMenuWindow(), nullptr);
    pumpMessages();

    // A menu of another look is left open.
    juce::Component other;
    juce::PopupMenu menu;
    menu.addItem (1, "ONE");
    ui::showMenu (menu, {}, other);
    {
        // Built and destroyed within the block, with the other menu open throughout: an editor may
        // close only menus that use its own look.
        EditorRig second;
    }
    EXPECT_NE (openMenuWindow(), nullptr);
    juce::PopupMenu::dismissAllActiveMenus();
    pumpMessages();
}

TEST (MenuLook, AButtonsMenuOpensBelowTheButton)
{
    EditorRig rig;
    auto& e = *rig.editor;
    auto& templates = foundIn<juce::Button> (e.pages[1], [] (juce::Button& b) { return b.getButtonText() == "TEMPLATES"; });
    // The TEMPLATES button sits on this page, and the page must be showing for the button's screen
    // position to be meaningful. The other tests call onClick without needing a position.
    e.showPage (VellBrisancaEditor::PageId::dips);
    const std::pair<const char*, juce::Button*> buttons[] {
        { "LOAD", &e.loadButton }, { "preset", &e.presetDisplay }, { "MIDI", &e.midiButton }, { "TEMPLATES", &templates }
    };
    for (const auto& [name, button] : buttons)
    {
        SCOPED_TRACE (name);
        button->onClick();
        auto* window = openMenuWindow();
        ASSERT_NE (window, nullptr);
        const auto below = button->getScreenBounds();
        const auto menu = window->getScreenBounds();
        // The menu's top may overlap the button by one pixel or leave a gap of up to eight.
        EXPECT_GE (menu.getY(), below.getBottom() - 1) << menu.toString() << " under " << below.toString();
        EXPECT_LE (menu.getY(), below.getBottom() + 8) << menu.toString() << " under " << below.toString();
        // The two must share some horizontal span. Equal left edges are not required, so a menu
        // may be wider than its button or shifted sideways.
        EXPECT_TRUE (menu.getX() < below.getRight() && menu.getRight() > below.getX()) << menu.toString();
        juce::PopupMenu::dismissAllActiveMenus();
        pumpMessages();
    }
}
