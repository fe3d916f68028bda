#pragma once

// A typeface that draws each letter its own (embedded) face has from that face,
// exactly as the face alone would (same glyphs, advances and kerning), and each
// other letter from a face of the system that has it, scaled so its capitals
// stand as tall as the own face's. A letter no face of the system has shows as
// a hollow box; an invisible format character (a joiner, a variation selector)
// no face has takes no room and draws nothing.
//
// A combining mark (a Hebrew point, an Arabic vowel sign, an accent) is drawn
// on the letter before it and takes no room: the letters stand where they
// stand without their marks, and Arabic letters join across them. The mark is
// centred over its letter's ink (the shin and sin dots and the holam go to
// the letter's right or left side, where they belong), and a mark above a
// letter is lifted clear of it and of the marks already above it.
//
// The framework adds a font's extra kerning after each glyph it is given, by
// the glyph's place in the line, and asks the typeface for the glyphs without
// the font: so each face lays out for one extra kerning factor, that of the
// fonts it is suitable for, and the same face for another is had from
// `withKerning`. Marks and joins take back exactly the kerning the font adds.
//
// A line with letters written right to left (Hebrew, Arabic) is laid out as it
// is read: in the order of the Unicode bidirectional algorithm, with Arabic
// letters joined (see WritingOrder.h). A line without any is laid out in the
// order of its characters, as the own face alone would.
//
// The framework's text drawing has no fallback of its own: a typeface made
// from font data draws its .notdef glyph, empty in the two embedded faces, for
// every letter it lacks.

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace vell::brisanca
{
class FaceWithFallback : public juce::Typeface
{
public:
    // What the system face that stands in should look like, nearest first
    // among the faces the system has.
    struct Likeness
    {
        const char* family;
        bool bold;
        bool condensed;
    };

    // `fontData` stays valid for the life of the typeface (embedded data).
    // The face lays out for fonts with no extra kerning.
    FaceWithFallback (const void* fontData, size_t fontDataSize, Likeness);
    ~FaceWithFallback() override;

    // The same face, laid out for fonts drawn with `extraKerning`: it shares
    // this one's glyphs and the system faces found for it. Letters that join
    // (Arabic) stand closer by the kerning, so that they meet; a mark takes
    // back the kerning the font adds after it.
    juce::Typeface::Ptr withKerning (float extraKerning);
    // Suitable for the fonts with the extra kerning it lays out for: the
    // framework asks again for the face of a font whose kerning changes.
    bool isSuitableForFont (const juce::Font&) const override;

    enum class Drawn
    {
        byOwnFace,
        bySystemFace,
        asMark,
        notAtAll
    };

    // How `c` is drawn; the first ask for a letter beyond the own face looks
    // through the system's faces once, later asks are answered from memory.
    Drawn howDrawn (juce::juce_wchar c);

    // The family name of the system face that draws `c`, or empty when the own
    // face draws it or none does.
    juce::String systemFaceOf (juce::juce_wchar c);

    // The own face, as the framework makes it from the data.
    juce::Typeface& ownFace() const;

    float getAscent() const override;
    float getDescent() const override;
    float getHeightToPointsFactor() const override;
    float getStringWidth (const juce::String& text) override;
    void getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets) override;
    bool getOutlineForGlyph (int glyphNumber, juce::Path& path) override;
    juce::EdgeTable* getEdgeTableForGlyph (int glyphNumber, const juce::AffineTransform& transform,
                                          float fontHeight) override;
    bool isHinted() const override;

private:
    FaceWithFallback (FaceWithFallback& face, float extraKerning);

    // The face made from the data, which holds all but the kerning: this one,
    // or the one this was made from by `withKerning`.
    FaceWithFallback& made() { return first != nullptr ? *first : *this; }
    const FaceWithFallback& made() const { return first != nullptr ? *first : *this; }

    struct Stand;
    struct Candidates;

    // A letter beyond the own face, as it is drawn: which stand-in (its index
    // + 1, or one of the two special values) and its advance in the own face's
    // units.
    struct Foreign
    {
        int slot = 0;
        float advance = 0.0f;
    };

    // `text` laid out in the order of its characters, for a font with extra
    // kerning `k`. `joinsNext`, when given, says for each character whether
    // it is joined to the next letter, which then stands closer by the
    // kerning (as placeAsShown places it).
    void placeInOrder (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets, float k,
                       bool withMarks = true, const std::vector<bool>* joinsNext = nullptr);
    // `text` with combining marks on some of its letters, laid out in the
    // order of its characters: its letters as they stand without the marks,
    // each mark on the letter before it.
    void placeWithMarks (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets, float k,
                         const std::vector<bool>* joinsNext);
    // `text` laid out as it is shown, its glyphs handed back one for each of
    // its characters.
    void placeAsShown (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets, float k);

    // Where the marks on one letter go: the letter's ink and the top of what
    // already stands above it, in the face's units (y down).
    struct Cluster
    {
        int letterGlyph = 0;
        juce::Rectangle<float> letter;
        float top = 0.0f;
        bool known = false;
    };

    // Whether `c`, after `before`, is a mark drawn on it.
    bool markOn (juce::juce_wchar c, juce::juce_wchar before);
    // The glyph that draws `c` by itself: the own face's, a stand-in's, a box
    // or nothing.
    int glyphFor (juce::juce_wchar c);
    // The glyph that draws the mark `c` on the letter of `cluster` when the
    // mark is drawn `reach` right of the letter's origin.
    int placeMark (juce::juce_wchar c, float reach, float letterAdvance, Cluster& cluster);
    juce::Rectangle<float> inkOf (int glyph);

    bool ownHas (juce::juce_wchar c) const noexcept;
    Foreign foreign (juce::juce_wchar c);
    Foreign lookUp (juce::juce_wchar c);
    int standFor (juce::juce_wchar c);

    // Set in a face made by `withKerning`, which keeps the face it was made
    // from; all below but the likeness is the first face's alone.
    const juce::ReferenceCountedObjectPtr<FaceWithFallback> first;
    const float kerning = 0.0f;

    juce::Typeface::Ptr own;
    Likeness likeness;
    float ownCapitals = 0.0f;
    std::vector<juce::juce_wchar> ownLetters; // beyond Latin-1, sorted
    juce::Path mark;
    float markAdvance = 0.0f;

    juce::CriticalSection lock;
    std::unique_ptr<Candidates> candidates; // the system's faces, nearest first; found on first need
    std::vector<std::unique_ptr<Stand>> stands; // the system faces loaded so far
    juce::StringArray unusable;                 // files of faces that would not load
    std::unordered_map<juce::juce_wchar, Foreign> foreigners;

    // A mark moved onto a letter: the glyph that draws it and by how much it
    // moves. Each has a glyph number of its own; the same mark on letters of
    // the same shape shares one.
    struct PlacedMark
    {
        int glyph;
        float dx, dy;
    };
    std::vector<PlacedMark> placedMarks;
    std::unordered_map<std::uint64_t, int> placedIndex;
    std::unordered_map<int, juce::Rectangle<float>> inks;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FaceWithFallback)
};
} // namespace vell::brisanca
