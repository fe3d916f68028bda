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
constexpr int markSlot = 1022;
constexpr int noneSlot = 1023;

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

FaceWithFallback::FaceWithFallback (const void* fontData, size_t fontDataSize, Likeness look, float fontTracking)
    : juce::Typeface ({}, {}),
      own (juce::Typeface::createSystemTypefaceFor (fontData, fontDataSize)),
      likeness (look),
      tracking (fontTracking),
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

FaceWithFallback::~FaceWithFallback() = default;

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
        if ((int) stands.size() + 1 >= markSlot)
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
    if (ownHas (c))
        return Drawn::byOwnFace;
    const auto slot = foreign (c).slot;
    return slot == markSlot ? Drawn::asMark : slot == noneSlot ? Drawn::notAtAll : Drawn::bySystemFace;
}

juce::String FaceWithFallback::systemFaceOf (juce::juce_wchar c)
{
    if (howDrawn (c) != Drawn::bySystemFace)
        return {};
    const juce::ScopedLock hold (lock);
    return stands[(size_t) foreign (c).slot - 1]->face->getName();
}

float FaceWithFallback::getAscent() const { return own->getAscent(); }
float FaceWithFallback::getDescent() const { return own->getDescent(); }
float FaceWithFallback::getHeightToPointsFactor() const { return own->getHeightToPointsFactor(); }
bool FaceWithFallback::isHinted() const { return own->isHinted(); }

void FaceWithFallback::getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs,
                                          juce::Array<float>& xOffsets)
{
    if (hasRightToLeft (text))
        placeAsShown (text, glyphs, xOffsets);
    else
        placeInOrder (text, glyphs, xOffsets);
}

void FaceWithFallback::placeInOrder (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets)
{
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

void FaceWithFallback::placeAsShown (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets)
{
    thread_local ShownLine line;
    thread_local juce::Array<int> shownGlyphs;
    thread_local juce::Array<float> shownOffsets;
    shownOrder (text, line);
    const auto& shown = line.characters;
    shownGlyphs.clearQuick();
    shownOffsets.clearQuick();
    placeInOrder (juce::String (juce::CharPointer_UTF32 (shown.data()), shown.size()), shownGlyphs, shownOffsets);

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

    // The font adds its tracking after every glyph it is given; between two
    // joined letters, and at each space given between them, it is taken back.
    float pull = 0.0f;
    int letter = nextOf (0, false), blank = nextOf (0, true), end = 0, spacesSince = 0;
    for (auto t = text.getCharPointer(); ! t.isEmpty();)
    {
        if (end > 0 && letter == end && letter < count && line.joinsNext[(size_t) end - 1])
            pull += tracking;
        if (space (t.getAndAdvance()))
        {
            glyphs.add (glyphAt (blank));
            xOffsets.add (shownOffsets[std::min (end + spacesSince++, letter)] - pull);
            blank = nextOf (blank + 1, true);
        }
        else
        {
            glyphs.add (glyphAt (letter));
            xOffsets.add (shownOffsets[std::min (letter, count)] - pull);
            end = std::min (letter + 1, count);
            spacesSince = 0;
            letter = nextOf (end, false);
        }
    }
    xOffsets.add (shownOffsets[count] - pull);
}

float FaceWithFallback::getStringWidth (const juce::String& text)
{
    bool allOwn = true;
    for (auto t = text.getCharPointer(); allOwn && ! t.isEmpty();)
        allOwn = ownHas (t.getAndAdvance());
    if (allOwn && ! hasRightToLeft (text))
        return own->getStringWidth (text);

    thread_local juce::Array<int> glyphs;
    thread_local juce::Array<float> offsets;
    glyphs.clearQuick();
    offsets.clearQuick();
    getGlyphPositions (text, glyphs, offsets);
    return offsets.getLast();
}

bool FaceWithFallback::getOutlineForGlyph (int glyphNumber, juce::Path& path)
{
    const auto slot = slotOf (glyphNumber);
    if (slot == 0)
        return own->getOutlineForGlyph (glyphNumber, path);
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
    if (slotOf (glyphNumber) == 0)
        return own->getEdgeTableForGlyph (glyphNumber, transform, fontHeight);

    juce::Path path;
    if (! getOutlineForGlyph (glyphNumber, path) || path.isEmpty())
        return nullptr;
    return new juce::EdgeTable (path.getBoundsTransformed (transform).getSmallestIntegerContainer().expanded (1, 0),
                                path, transform);
}
} // namespace vell::brisanca
