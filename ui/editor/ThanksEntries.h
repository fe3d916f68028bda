#pragma once

// What the acknowledgements page says, in the order it says it: a dedication,
// then the libraries the instrument is built from, the typefaces and tools
// that make and test it, the distribution that carries them, and the people
// whose ideas it plays, then a closing dedication. Texts are UTF-8.

namespace vell::thanks
{
struct Entry
{
    int kind = 1;           // 0 heading, 1 name, 3 closing dedication, 4 featured dedication
    const char* text = "";  // the heading, the name or the dedication's title
    const char* detail = ""; // the dedication's sentence; empty for headings and names
};

inline constexpr Entry entries[] {
    { 4, "For the musicians who play it",
      "Every sound you lay into the wall, every grain the light reads and every take you keep is yours: "
      "this instrument was made to be played by you." },

    { 0, "FAMILY", "" },
    { 1, "JUCE", "" },
    { 1, "libFLAC", "" },
    { 1, "libogg", "" },
    { 1, "libvorbis", "" },
    { 1, "ALSA", "" },
    { 1, "FreeType", "" },
    { 1, "libpng", "" },
    { 1, "libjpeg-turbo", "" },
    { 1, "zlib", "" },
    { 1, "Brotli", "" },
    { 1, "Xlib", "" },
    { 1, "GNU C Library", "" },
    { 1, "GNU C++ Library", "" },

    { 0, "FRIENDS", "" },
    { 1, "Saira Condensed", "" },
    { 1, "Omnibus-Type", "" },
    { 1, "Syncopate", "" },
    { 1, "Brian J. Bonislawsky", "" },
    { 1, "Astigmatic", "" },
    { 1, "GCC", "" },
    { 1, "CMake", "" },
    { 1, "Ninja", "" },
    { 1, "ccache", "" },
    { 1, "pkg-config", "" },
    { 1, "GoogleTest", "" },
    { 1, "Xvfb", "" },
    { 1, "Mesa", "" },
    { 1, "Lilv", "" },
    { 1, "Python", "" },
    { 1, "pyo", "" },

    { 0, "COMMUNITY", "" },
    { 1, "Debian", "" },
    { 1, "Debian Multimedia Maintainers", "" },
    { 1, "Debian CMake Team", "" },
    { 1, "Debian X Strike Force", "" },

    { 0, "INSPIRATION", "" },
    { 1, "Dennis Gabor", "" },
    { 1, "Iannis Xenakis", "" },
    { 1, "Curtis Roads", "" },
    { 1, "Barry Truax", "" },
    { 1, "Alain de Cheveign\xc3\xa9", "" },
    { 1, "Hideki Kawahara", "" },
    { 1, "Makoto Matsumoto", "" },
    { 1, "Takuji Nishimura", "" },
    { 1, "Godfried Toussaint", "" },
    { 1, "Homer Dudley", "" },
    { 1, "James L. Flanagan", "" },
    { 1, "Roger M. Golden", "" },
    { 1, "James W. Cooley", "" },
    { 1, "John W. Tukey", "" },
    { 1, "Manfred Schroeder", "" },
    { 1, "Jean-Marc Jot", "" },
    { 1, "Robert Bristow-Johnson", "" },
    { 1, "Andrew Simper", "" },
    { 1, "Olli Niemitalo", "" },
    { 1, "Edwin Catmull", "" },
    { 1, "Raphael Rom", "" },
    { 1, "Vesa V\xc3\xa4lim\xc3\xa4ki", "" },
    { 1, "Antti Huovilainen", "" },

    { 3, "And for you", "Thank you for playing. Lay a sound into the wall and listen to what it becomes." },
};
} // namespace vell::thanks
