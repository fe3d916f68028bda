#include "ui/kit/FallbackFace.h"

#include "ui/kit/WritingOrder.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>

namespace vell::brisanca
{
namespace
{
// A glyph number carries the character in its low 21 bits and, above them,
// who draws it: 0 the own face (so its glyph numbers are the own face's),
// 1.. a system face, or one of the two special values.
constexpr int slotShift = 21;
constexpr int charMask = (1 << slotShift) - 1;
constexpr int placedSlot = 1021;
constexpr int markSlot = 1022;
constexpr int noneSlot = 1023;

// At most this many marks moved onto letters are kept; beyond them a mark is
// drawn where it stands, after its letter.
constexpr size_t maxPlacedMarks = 1 << 16;
// How far a mark above a letter stays clear of it, in the face's units.
constexpr float markGap = 0.05f;
// Moves of marks are kept in steps of this fraction of the face's height.
constexpr float markStep = 1.0f / 4096.0f;

int glyphOf (int slot, juce::juce_wchar c) { return (slot << slotShift) | ((int) c & charMask); }
int slotOf (int glyph) { return glyph < 0 ? 0 : glyph >> slotShift; }
juce::juce_wchar charOf (int glyph) { return (juce::juce_wchar) (glyph & charMask); }

// The characters beyond Latin-1 a face's character map holds, sorted.
std::vector<juce::juce_wchar> lettersBeyondLatin1 (const void* data, size_t size)
{
    std::vector<juce::juce_wchar> letters;
    FT_Library library = nullptr;
    if (FT_Init_FreeType (&library) != 0)
        return letters;
    FT_Face face = nullptr;
    if (FT_New_Memory_Face (library, static_cast<const FT_Byte*> (data), (FT_Long) size, 0, &face) == 0)
    {
        FT_UInt index = 0;
        for (auto c = FT_Get_First_Char (face, &index); index != 0; c = FT_Get_Next_Char (face, c, &index))
            if (c >= 0x100)
                letters.push_back ((juce::juce_wchar) c);
        FT_Done_Face (face);
    }
    FT_Done_FreeType (library);
    std::sort (letters.begin(), letters.end());
    return letters;
}

// Characters that are never seen by themselves (joiners, marks of direction,
// variation selectors, tags): when no face has one, it takes no room.
bool invisibleFormat (juce::juce_wchar c)
{
    static constexpr std::pair<juce::juce_wchar, juce::juce_wchar> ranges[] {
        { 0x034f, 0x034f },   { 0x061c, 0x061c },   { 0x115f, 0x1160 },   { 0x17b4, 0x17b5 },
        { 0x180b, 0x180f },   { 0x200b, 0x200f },   { 0x202a, 0x202e },   { 0x2060, 0x206f },
        { 0x3164, 0x3164 },   { 0xfe00, 0xfe0f },   { 0xfeff, 0xfeff },   { 0xffa0, 0xffa0 },
        { 0xfff0, 0xfff8 },   { 0x1bca0, 0x1bca3 }, { 0x1d173, 0x1d17a }, { 0xe0000, 0xe0fff },
    };
    for (const auto& [first, last] : ranges)
        if (c >= first && c <= last)
            return true;
    return false;
}

// Height of a face's capital H, as a proportion of its font height.
float capitalHeight (juce::Typeface& face)
{
    juce::Path h;
    face.getOutlineForGlyph ('H', h);
    return h.getBounds().getHeight();
}
} // namespace

// The system's outline faces (TrueType and OpenType), nearest to the likeness
// first, as the system's font configuration ranks them.
struct FaceWithFallback::Candidates
{
    explicit Candidates (Likeness likeness)
    {
        auto* pattern = FcPatternCreate();
        if (pattern == nullptr)
            return;
        FcPatternAddString (pattern, FC_FAMILY, reinterpret_cast<const FcChar8*> (likeness.family));
        FcPatternAddInteger (pattern, FC_WEIGHT, likeness.bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        FcPatternAddInteger (pattern, FC_WIDTH, likeness.condensed ? FC_WIDTH_CONDENSED : FC_WIDTH_NORMAL);
        FcPatternAddInteger (pattern, FC_SLANT, FC_SLANT_ROMAN);
        FcConfigSubstitute (nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute (pattern);
        FcResult result = FcResultNoMatch;
        fonts = FcFontSort (nullptr, pattern, FcFalse, nullptr, &result);
        FcPatternDestroy (pattern);
    }

    ~Candidates()
    {
        if (fonts != nullptr)
            FcFontSetDestroy (fonts);
    }

    int size() const { return fonts != nullptr ? fonts->nfont : 0; }

    // The file of the i-th face when it is an outline face that has `c`.
    juce::String fileWith (int i, juce::juce_wchar c) const
    {
        auto* font = fonts->fonts[i];
        FcBool outline = FcFalse;
        FcCharSet* letters = nullptr;
        FcChar8* format = nullptr;
        FcChar8* file = nullptr;
        if (FcPatternGetBool (font, FC_OUTLINE, 0, &outline) != FcResultMatch || outline == FcFalse
            || FcPatternGetCharSet (font, FC_CHARSET, 0, &letters) != FcResultMatch
            || FcCharSetHasChar (letters, (FcChar32) c) == FcFalse
            || FcPatternGetString (font, FC_FONTFORMAT, 0, &format) != FcResultMatch
            || FcPatternGetString (font, FC_FILE, 0, &file) != FcResultMatch)
            return {};
        const auto kind = juce::String::fromUTF8 (reinterpret_cast<const char*> (format));
        if (kind != "TrueType" && kind != "CFF")
            return {};
        return juce::String::fromUTF8 (reinterpret_cast<const char*> (file));
    }

    bool hasCapitalH (int i) const
    {
        FcCharSet* letters = nullptr;
        return FcPatternGetCharSet (fonts->fonts[i], FC_CHARSET, 0, &letters) == FcResultMatch
               && FcCharSetHasChar (letters, 'H') != FcFalse;
    }

    FcFontSet* fonts = nullptr;

    JUCE_DECLARE_NON_COPYABLE (Candidates)
};

// A system face that stands in for the own face, and the scale that makes its
// capitals as tall as the own face's.
struct FaceWithFallback::Stand
{
    juce::String file;
    juce::Typeface::Ptr face;
    float scale = 1.0f;
};

FaceWithFallback::FaceWithFallback (const void* fontData, size_t fontDataSize, Likeness look)
    : juce::Typeface ({}, {}),
      own (juce::Typeface::createSystemTypefaceFor (fontData, fontDataSize)),
      likeness (look),
      ownLetters (lettersBeyondLatin1 (fontData, fontDataSize))
{
    name = own->getName();
    style = own->getStyle();
    ownCapitals = capitalHeight (*own);

    // The mark: a hollow box as tall as a capital.
    const auto c = ownCapitals > 0.0f ? ownCapitals : 0.7f;
    const auto side = 0.08f * c, w = 0.6f * c, stroke = 0.09f * c;
    mark.addRectangle (side, -c, w, c);
    const auto ix = side + stroke, iy = -c + stroke, iw = w - 2.0f * stroke, ih = c - 2.0f * stroke;
    mark.startNewSubPath (ix, iy); // the inner edge runs the other way round, so the box stays hollow
    mark.lineTo (ix, iy + ih);
    mark.lineTo (ix + iw, iy + ih);
    mark.lineTo (ix + iw, iy);
    mark.closeSubPath();
    markAdvance = w + 2.0f * side;
}

FaceWithFallback::FaceWithFallback (FaceWithFallback& face, float extraKerning)
    : juce::Typeface (face.getName(), face.getStyle()), first (&face), kerning (extraKerning), likeness (face.likeness)
{
}

FaceWithFallback::~FaceWithFallback() = default;

juce::Typeface::Ptr FaceWithFallback::withKerning (float extraKerning)
{
    if (extraKerning == kerning)
        return this;
    auto& face = made();
    return extraKerning == face.kerning ? juce::Typeface::Ptr (&face) : juce::Typeface::Ptr (new FaceWithFallback (face, extraKerning));
}

bool FaceWithFallback::isSuitableForFont (const juce::Font& font) const { return font.getExtraKerningFactor() == kerning; }

bool FaceWithFallback::ownHas (juce::juce_wchar c) const noexcept
{
    // Latin-1 (and the control characters) always stays with the own face.
    return c < 0x100 || std::binary_search (ownLetters.begin(), ownLetters.end(), c);
}

int FaceWithFallback::standFor (juce::juce_wchar c)
{
    if (candidates == nullptr)
        candidates = std::make_unique<Candidates> (likeness);

    for (int i = 0; i < candidates->size(); ++i)
    {
        const auto file = candidates->fileWith (i, c);
        if (file.isEmpty())
            continue;
        for (size_t s = 0; s < stands.size(); ++s)
            if (stands[s]->file == file)
                return (int) s + 1;
        if ((int) stands.size() + 1 >= placedSlot)
            return 0;

        if (unusable.contains (file))
            continue;

        juce::MemoryBlock data;
        auto stand = std::make_unique<Stand>();
        stand->file = file;
        if (juce::File (file).loadFileAsData (data) && ! data.isEmpty())
            stand->face = juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
        if (stand->face == nullptr || stand->face->getName().isEmpty())
        {
            unusable.add (file); // unreadable, or not a face the framework reads
            continue;
        }
        const auto theirs = candidates->hasCapitalH (i) ? capitalHeight (*stand->face) : 0.0f;
        if (theirs > 0.0f && ownCapitals > 0.0f)
            stand->scale = ownCapitals / theirs;
        stands.push_back (std::move (stand));
        return (int) stands.size();
    }
    return 0;
}

FaceWithFallback::Foreign FaceWithFallback::lookUp (juce::juce_wchar c)
{
    if (c <= (juce::juce_wchar) 0x10ffff)
        if (const auto slot = standFor (c); slot > 0)
        {
            const auto& stand = *stands[(size_t) slot - 1];
            juce::Array<int> glyphs;
            juce::Array<float> offsets;
            stand.face->getGlyphPositions (juce::String::charToString (c), glyphs, offsets);
            return { slot, offsets.size() > 1 ? offsets[1] * stand.scale : 0.0f };
        }
    if (invisibleFormat (c))
        return { noneSlot, 0.0f };
    return { markSlot, markAdvance };
}

FaceWithFallback::Foreign FaceWithFallback::foreign (juce::juce_wchar c)
{
    const juce::ScopedLock hold (lock);
    if (const auto known = foreigners.find (c); known != foreigners.end())
        return known->second;
    const auto found = lookUp (c);
    foreigners.emplace (c, found);
    return found;
}

FaceWithFallback::Drawn FaceWithFallback::howDrawn (juce::juce_wchar c)
{
    if (first != nullptr)
        return first->howDrawn (c);
    if (ownHas (c))
        return Drawn::byOwnFace;
    const auto slot = foreign (c).slot;
    return slot == markSlot ? Drawn::asMark : slot == noneSlot ? Drawn::notAtAll : Drawn::bySystemFace;
}

juce::String FaceWithFallback::systemFaceOf (juce::juce_wchar c)
{
    if (first != nullptr)
        return first->systemFaceOf (c);
    if (howDrawn (c) != Drawn::bySystemFace)
        return {};
    const juce::ScopedLock hold (lock);
    return stands[(size_t) foreign (c).slot - 1]->face->getName();
}

juce::Typeface& FaceWithFallback::ownFace() const { return *made().own; }
float FaceWithFallback::getAscent() const { return made().own->getAscent(); }
float FaceWithFallback::getDescent() const { return made().own->getDescent(); }
float FaceWithFallback::getHeightToPointsFactor() const { return made().own->getHeightToPointsFactor(); }
bool FaceWithFallback::isHinted() const { return made().own->isHinted(); }

void FaceWithFallback::getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs,
                                          juce::Array<float>& xOffsets)
{
    auto& face = made();
    if (hasRightToLeft (text))
        face.placeAsShown (text, glyphs, xOffsets, kerning);
    else
        face.placeInOrder (text, glyphs, xOffsets, kerning);
}

bool FaceWithFallback::markOn (juce::juce_wchar c, juce::juce_wchar before)
{
    // A mark at the start of a line has no letter, nor one no face draws
    // (it shows as a box of its own).
    if (before == 0 || before == '\n' || before == '\r' || ! combiningMark (c) || invisibleFormat (c))
        return false;
    return ownHas (c) || foreign (c).slot < placedSlot;
}

int FaceWithFallback::glyphFor (juce::juce_wchar c)
{
    // The own face numbers its glyphs by their characters.
    return ownHas (c) ? (int) c : glyphOf (foreign (c).slot, c);
}

juce::Rectangle<float> FaceWithFallback::inkOf (int glyph)
{
    const juce::ScopedLock hold (lock);
    if (const auto known = inks.find (glyph); known != inks.end())
        return known->second;
    juce::Path path;
    const auto ink = getOutlineForGlyph (glyph, path) ? path.getBounds() : juce::Rectangle<float>();
    inks.emplace (glyph, ink);
    return ink;
}

int FaceWithFallback::placeMark (juce::juce_wchar c, float reach, float letterAdvance, Cluster& cluster)
{
    const auto glyph = glyphFor (c);
    const auto ink = inkOf (glyph);
    if (ink.isEmpty())
        return glyph;
    if (! cluster.known)
    {
        cluster.letter = inkOf (cluster.letterGlyph);
        cluster.top = cluster.letter.getY();
        cluster.known = true;
    }

    // Across the letter's ink, or across its room when it has none (a space).
    const bool inked = ! cluster.letter.isEmpty();
    const auto letter = inked ? cluster.letter : juce::Rectangle<float> (0.0f, 0.0f, std::max (letterAdvance, 0.0f), 0.0f);
    float left = letter.getCentreX() - 0.5f * ink.getWidth();
    if (c == 0x5c1) // the shin dot, on the right arm
        left = letter.getRight() - ink.getWidth();
    else if (c == 0x5c2 || c == 0x5b9 || c == 0x5ba) // the sin dot and the holam, on the left
        left = letter.getX();
    const auto dx = left - ink.getX() - reach;

    // A mark above the letter's middle goes above it and above the marks
    // already there, when it would come closer than the gap.
    float dy = 0.0f;
    if (inked && ink.getBottom() <= letter.getCentreY())
    {
        if (ink.getBottom() > cluster.top - markGap)
            dy = cluster.top - markGap - ink.getBottom();
        cluster.top = std::min (cluster.top, ink.getY() + dy);
    }

    const auto step = [] (float v) { return (int) std::clamp (std::round (v / markStep), -32767.0f, 32767.0f); };
    const auto sx = step (dx), sy = step (dy);
    const auto key = ((std::uint64_t) (std::uint32_t) glyph << 32) | ((std::uint64_t) (std::uint16_t) (std::int16_t) sx << 16)
                     | (std::uint64_t) (std::uint16_t) (std::int16_t) sy;
    const juce::ScopedLock hold (lock);
    if (const auto known = placedIndex.find (key); known != placedIndex.end())
        return glyphOf (placedSlot, (juce::juce_wchar) known->second);
    if (placedMarks.size() >= maxPlacedMarks)
        return glyph;
    placedMarks.push_back ({ glyph, (float) sx * markStep, (float) sy * markStep });
    placedIndex.emplace (key, (int) placedMarks.size() - 1);
    return glyphOf (placedSlot, (juce::juce_wchar) placedMarks.size() - 1);
}

void FaceWithFallback::placeWithMarks (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets,
                                       float k, const std::vector<bool>* joinsNext)
{
    // The letters alone, laid out as they are without their marks.
    thread_local std::vector<juce::juce_wchar> letters;
    thread_local juce::Array<int> letterGlyphs;
    thread_local juce::Array<float> letterOffsets;
    letters.clear();
    juce::juce_wchar before = 0;
    for (auto t = text.getCharPointer(); ! t.isEmpty();)
    {
        const auto c = t.getAndAdvance();
        if (! markOn (c, before))
            letters.push_back (c);
        before = c;
    }
    letterGlyphs.clearQuick();
    letterOffsets.clearQuick();
    placeInOrder (juce::String (juce::CharPointer_UTF32 (letters.data()), letters.size()), letterGlyphs, letterOffsets, k,
                  false);

    // The font adds its extra kerning `k` after every glyph it is given,
    // marks too: a mark stands where the next letter starts and takes that
    // back, so that it takes no room, and is drawn moved onto its letter.
    // Positions below are where the font puts a glyph, kerning included. A
    // letter joined to the next has the next (and so its marks) pulled closer
    // by the kerning.
    int letter = -1, letterAt = 0, marks = 0, i = 0;
    Cluster cluster;
    before = 0;
    for (auto t = text.getCharPointer(); ! t.isEmpty(); ++i)
    {
        const auto c = t.getAndAdvance();
        if (letter >= 0 && markOn (c, before))
        {
            const auto origin = letterOffsets[letter] + (float) letter * k;
            const auto next = letterOffsets[letter + 1] + (float) (letter + 1) * k;
            const auto pulled = joinsNext != nullptr && (size_t) letterAt < joinsNext->size() && (*joinsNext)[(size_t) letterAt];
            glyphs.add (placeMark (c, next - origin - (pulled ? k : 0.0f), next - origin - k, cluster));
            xOffsets.add (next - (float) i * k);
            ++marks;
        }
        else
        {
            ++letter;
            letterAt = i;
            glyphs.add (letterGlyphs[letter]);
            xOffsets.add (letterOffsets[letter] - (float) marks * k);
            cluster = {};
            cluster.letterGlyph = letterGlyphs[letter];
        }
        before = c;
    }
    xOffsets.add (letterOffsets[letter + 1] - (float) marks * k);
}

void FaceWithFallback::placeInOrder (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets,
                                     float k, bool withMarks, const std::vector<bool>* joinsNext)
{
    if (withMarks)
    {
        juce::juce_wchar before = 0;
        for (auto t = text.getCharPointer(); ! t.isEmpty();)
        {
            const auto c = t.getAndAdvance();
            if (c >= 0x300 && markOn (c, before))
            {
                placeWithMarks (text, glyphs, xOffsets, k, joinsNext);
                return;
            }
            before = c;
        }
    }

    const auto firstGlyph = glyphs.size(), firstOffset = xOffsets.size();
    own->getGlyphPositions (text, glyphs, xOffsets);

    bool allOwn = true;
    for (auto t = text.getCharPointer(); allOwn && ! t.isEmpty();)
        allOwn = ownHas (t.getAndAdvance());
    if (allOwn)
        return;

    // The own face has placed every character, with its kerning between its
    // own letters; each other letter takes the advance of its stand-in, and
    // every later offset moves by the difference.
    float before = xOffsets[firstOffset], shift = 0.0f;
    int i = 0;
    for (auto t = text.getCharPointer(); ! t.isEmpty(); ++i)
    {
        const auto c = t.getAndAdvance();
        const auto after = xOffsets[firstOffset + i + 1];
        if (! ownHas (c))
        {
            const auto drawn = foreign (c);
            glyphs.set (firstGlyph + i, glyphOf (drawn.slot, c));
            shift += drawn.advance - (after - before);
        }
        xOffsets.set (firstOffset + i + 1, after + shift);
        before = after;
    }
}

void FaceWithFallback::placeAsShown (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets,
                                     float k)
{
    thread_local ShownLine line;
    thread_local juce::Array<int> shownGlyphs;
    thread_local juce::Array<float> shownOffsets;
    shownOrder (text, line);
    const auto& shown = line.characters;
    shownGlyphs.clearQuick();
    shownOffsets.clearQuick();
    placeInOrder (juce::String (juce::CharPointer_UTF32 (shown.data()), shown.size()), shownGlyphs, shownOffsets, k, true,
                  &line.joinsNext);

    // The framework takes glyph i for the text's character i: it leaves the
    // glyph of a space undrawn, breaks lines after one, and walks the offsets
    // from left to right. So the glyphs go back in the text's order of spaces
    // and others: the k-th character that is no space takes the k-th glyph
    // from the left that is none, and a space sits, drawing nothing, where
    // the glyphs before it end (where a space is shown there too).
    const auto space = [] (juce::juce_wchar c) {
        return c == 0xa0 || c == 0x2007 || c == 0x202f || c == 0x2060 || juce::CharacterFunctions::isWhitespace (c);
    };
    const int count = (int) shown.size();
    const auto nextOf = [&] (int from, bool wantSpace) {
        while (from < count && space (shown[(size_t) from]) != wantSpace)
            ++from;
        return from;
    };
    const auto glyphAt = [&] (int i) { return i < count ? shownGlyphs[i] : glyphOf (noneSlot, 0); };

    // The font adds its extra kerning `k` after every glyph it is given, by
    // the glyph's place among them: a glyph given at place i to be shown at
    // place j is moved by the kerning of j - i places, so that it stands
    // where the line as shown puts it. Between two joined letters the
    // kerning is taken back (from the first glyph after the letter on the
    // left: its first mark, when it has marks, which stand where the next
    // letter starts, or a space given there).
    float pull = 0.0f;
    int letter = nextOf (0, false), blank = nextOf (0, true), end = 0, spacesSince = 0, given = 0, pulled = 0;
    const auto at = [&] (int shownAt) { return shownOffsets[shownAt] + (float) (shownAt - given++) * k - pull; };
    for (auto t = text.getCharPointer(); ! t.isEmpty();)
    {
        if (end > pulled && letter == end && letter < count && line.joinsNext[(size_t) end - 1])
        {
            pull += k;
            pulled = end;
        }
        if (space (t.getAndAdvance()))
        {
            glyphs.add (glyphAt (blank));
            xOffsets.add (at (std::min (end + spacesSince++, letter)));
            blank = nextOf (blank + 1, true);
        }
        else
        {
            glyphs.add (glyphAt (letter));
            xOffsets.add (at (std::min (letter, count)));
            end = std::min (letter + 1, count);
            spacesSince = 0;
            letter = nextOf (end, false);
        }
    }
    xOffsets.add (shownOffsets[count] - pull);
}

float FaceWithFallback::getStringWidth (const juce::String& text)
{
    // Marks take no room, unlike in the own face's measure.
    auto& face = made();
    bool allOwn = true;
    for (auto t = text.getCharPointer(); allOwn && ! t.isEmpty();)
    {
        const auto c = t.getAndAdvance();
        allOwn = face.ownHas (c) && ! (c >= 0x300 && combiningMark (c));
    }
    if (allOwn && ! hasRightToLeft (text))
        return face.own->getStringWidth (text);

    thread_local juce::Array<int> glyphs;
    thread_local juce::Array<float> offsets;
    glyphs.clearQuick();
    offsets.clearQuick();
    getGlyphPositions (text, glyphs, offsets);
    return offsets.getLast();
}

bool FaceWithFallback::getOutlineForGlyph (int glyphNumber, juce::Path& path)
{
    if (first != nullptr)
        return first->getOutlineForGlyph (glyphNumber, path);
    const auto slot = slotOf (glyphNumber);
    if (slot == 0)
        return own->getOutlineForGlyph (glyphNumber, path);
    if (slot == placedSlot)
    {
        PlacedMark placed {};
        {
            const juce::ScopedLock hold (lock);
            const auto index = (size_t) charOf (glyphNumber);
            if (index >= placedMarks.size())
            {
                path.clear();
                return false;
            }
            placed = placedMarks[index];
        }
        if (! getOutlineForGlyph (placed.glyph, path))
            return false;
        path.applyTransform (juce::AffineTransform::translation (placed.dx, placed.dy));
        return true;
    }
    if (slot == markSlot)
    {
        path = mark;
        return true;
    }
    path.clear();
    if (slot == noneSlot)
        return false;

    const juce::ScopedLock hold (lock);
    if (slot > (int) stands.size())
        return false;
    const auto& stand = *stands[(size_t) slot - 1];
    if (! stand.face->getOutlineForGlyph ((int) charOf (glyphNumber), path))
        return false;
    path.applyTransform (juce::AffineTransform::scale (stand.scale));
    return true;
}

juce::EdgeTable* FaceWithFallback::getEdgeTableForGlyph (int glyphNumber, const juce::AffineTransform& transform,
                                                        float fontHeight)
{
    if (first != nullptr)
        return first->getEdgeTableForGlyph (glyphNumber, transform, fontHeight);
    if (slotOf (glyphNumber) == 0)
        return own->getEdgeTableForGlyph (glyphNumber, transform, fontHeight);

    juce::Path path;
    if (! getOutlineForGlyph (glyphNumber, path) || path.isEmpty())
        return nullptr;
    return new juce::EdgeTable (path.getBoundsTransformed (transform).getSmallestIntegerContainer().expanded (1, 0),
                                path, transform);
}
} // namespace vell::brisanca
