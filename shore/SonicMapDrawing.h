#pragma once

// The SHORE map's picture, one layer at a time. Each layer draws from plain
// inputs, so the view's paint only gathers what to show, and each layer can be
// checked on its own. Every colour is fixed: the map looks the same in both
// skins.

#include "shore/Shore.h"
#include "shore/TypeChips.h"
#include "ui/views/DiscLayer.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace vell::brisanca::ui
{
// The sky's gradients and the waterline, kept from frame to frame so that a
// new frame only moves their points and colours. Sky and glow stand still and
// change only down the view, so they are drawn as bands of one colour on
// whole device rows, worked out once per view size and pixel scale.
struct ShoreSky
{
    ShoreSky();

    struct Band
    {
        int top = 0; // device row
        juce::Colour colour;
    };

    juce::ColourGradient sky, glow, aurora, sea;
    juce::Path water;
    std::vector<Band> bands; // top to bottom; the last ends at `bandsEnd`
    int bandsEnd = 0;
    juce::Point<int> bandsSize; // the view size the bands were made for
    float bandsScale = 0.0f;    // and its device pixels per unit
};

// Sky, glow and the aurora band at `clock` seconds, then the moving waterline
// at the foot.
void drawShoreSky (juce::Graphics&, int w, int h, float clock, ShoreSky&);

// One snow flake at view fractions x, y.
void drawFlake (juce::Graphics&, int w, int h, float x, float y, float size, float alpha);

// The faint grid over the map, the title and the axis words.
void drawMapFrame (juce::Graphics&, int w, int h);

// What the map says while there is no folder to show.
void drawNoFolder (juce::Graphics&, int w, int h);

// The CURRENT cursor at map point (x, y), with the box the wind can carry it
// across: to (x + dx, y + dy), kept on the map.
void drawCurrentCursor (juce::Graphics&, int w, int h, float x, float y, float dx, float dy);

// What the stones' pass needs besides the stones.
struct StoneScene
{
    float clock = 0.0f;
    unsigned int typeMask = 0;
    int hover = -1;  // under the mouse
    int chosen = -1; // the CURRENT stone with CURRENT on, else the auditioned one
    bool currentOn = false;
    std::function<bool (int)> isLoaded; // asked only with CURRENT on
};

// The discs the stones are drawn with, in view units: for each dot size step
// k (`stoneDiscStep`), the dot at k, its glow at stoneDiscSteps + k and its
// halo at 2 stoneDiscSteps + k.
inline constexpr int stoneDiscSteps = 15;
std::span<const float> stoneDiscDiameters();

// The step of a dot of `diameter` px (2.5 to 6 px in quarter pixels).
int stoneDiscStep (float diameter);

// Every stone as a glowing dot in its type's colour; stones in the filter
// twinkle, the hovered and the chosen stone get a halo and a snow dot. They
// are blended into `layer` and drawn in one go.
void drawStones (juce::Graphics&, int w, int h, const juce::Array<Shore::Stone>&, const StoneScene&, DiscLayer& layer);

// The HUELLA path over `markStones`, each mark's stone in the stones (or -1
// for a mark whose stone is not on the map): a ring on each marked stone and
// a line from each to the next. A mark not on the map draws nothing, and no
// line leads to or from it.
void drawHuella (juce::Graphics&, int w, int h, const juce::Array<Shore::Stone>&, const juce::Array<int>& markStones);

// The rings of a GATHER: each gathered stone ringed in the colour of the
// AMALGAMA slot it goes to, with the slot's letter, joined in order.
void drawGather (juce::Graphics&, int w, int h, const juce::Array<Shore::Stone>&, const juce::Array<int>& gathered,
                 const juce::Array<int>& freeSlots);

// The CURRENT trail (map points, oldest first): old segments thin and faint,
// new ones thick and bright; its head, and a line from the head to `target`.
void drawTrail (juce::Graphics&, int w, int h, const std::vector<juce::Point<float>>&, float clock,
                std::optional<juce::Point<float>> target);

// A stone's label: its type word (when typed), its name and its length.
juce::String stoneLabel (const Shore::Stone&);

// `text` beside a stone drawn at `at`, kept inside the view.
void drawStoneLabel (juce::Graphics&, int w, int h, const juce::String& text, juce::Point<float> at);

// The font of the chips' labels, by which `chipBoxes` lays them out.
const juce::Font& chipFont();

// Each chip in its box from `chipBoxes`; a chip with an empty box is left out.
void drawTypeChips (juce::Graphics&, const std::vector<TypeChip>&, const std::vector<juce::Rectangle<float>>& boxes);

// What the footer line tells.
struct FooterState
{
    bool listening = false;
    int listened = 0, total = 0; // while listening
    int stones = 0;
    juce::File folder;
    bool currentOn = false;
    bool gathering = false;
    int gathered = 0, freeSlots = 0;
    int skippedNames = 0; // names under the folder that are not UTF-8

    bool operator== (const FooterState&) const = default;
};

juce::String footerText (const FooterState&);

// The footer line at the bottom left.
void drawFooter (juce::Graphics&, int w, int h, const juce::String& text);

// What the map's paint keeps from frame to frame, so that a frame like the
// last allocates nothing of its own: the sky, and the label, the footer and
// the chips, made again only when what they show changes.
class ShoreMapPaintCache
{
public:
    ShoreSky sky;
    DiscLayer stoneLayer;

    // The label of `stone`, which is stone `index` of the copy.
    const juce::String& label (int index, const Shore::Stone& stone);

    const juce::String& footer (const FooterState&);

    // The chips for the stones' type counts and the filter `mask`, and their
    // boxes in a view `width` px wide.
    void layChips (const std::array<int, 16>& counts, unsigned int mask, int width);
    const std::vector<TypeChip>& chips() const { return chipList; }
    const std::vector<juce::Rectangle<float>>& chipBoxes() const { return boxes; }

private:
    int labelIndex = -1;
    juce::String labelPath, labelText;

    std::optional<FooterState> footerState;
    juce::String footerLine;

    std::optional<std::pair<std::array<int, 16>, unsigned int>> chipsMadeFor;
    int chipsWidth = -1;
    std::vector<TypeChip> chipList;
    std::vector<juce::Rectangle<float>> boxes;
};
} // namespace vell::brisanca::ui
