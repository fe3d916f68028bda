#include "processor/TempoAnalysis.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vell::brisanca
{
namespace
{
constexpr double shortestSeconds = 0.25;
constexpr double lowestNameTempo = 40.0, highestNameTempo = 300.0;
constexpr double lowestReference = 40.0, highestReference = 300.0;
constexpr int candidateCounts[] = { 1, 2, 3, 4, 6, 8, 12, 16, 24, 32, 48, 64 };
constexpr double oddCountPenalty = 0.25; // for 1, 2, 3 and 6 beats: rarely a loop's real length
constexpr double lowestCandidateTempo = 70.0, highestCandidateTempo = 180.0;
constexpr double startingCost = 1e9;
constexpr double frameSeconds = 0.01;
constexpr std::size_t fewestOnsetSamples = 64;
constexpr int localMinimumFrames = 5;
constexpr int leastOnsetSpacing = 7;

// Letters are classified as the C locale does, byte by byte, so the result
// never depends on the machine's locale and no byte is ever handed to the C
// library's classification (where a negative char would be undefined).
bool isAsciiLetter (unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isAsciiDigit (unsigned char c) { return c >= '0' && c <= '9'; }
bool isWordChar (unsigned char c) { return isAsciiLetter (c) || isAsciiDigit (c) || c == '.'; }
char asciiLower (unsigned char c) { return (char) (c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c); }

// Splits a name into lower-case tokens of letters, digits and dots, also
// breaking between a digit and a letter ("120bpm" gives 120, bpm).
// The name is UTF-8. Walking its bytes gives the same tokens as walking its
// decoded characters: only ASCII characters are word characters, and every
// byte of a multi-byte or invalid sequence is 0x80 or above, so each such
// character (or replacement character) ends the token just as one byte does.
std::vector<std::string> splitTokens (std::string_view name)
{
    std::vector<std::string> tokens;
    std::string current;
    bool hasPrevious = false;
    unsigned char previous = 0;

    auto endToken = [&]
    {
        if (! current.empty())
            tokens.push_back (current);
        current.clear();
    };

    for (char ch : name)
    {
        const auto c = (unsigned char) ch;

        if (! isWordChar (c))
        {
            endToken();
            hasPrevious = false;
            continue;
        }

        if (hasPrevious && c != '.' && previous != '.' && isAsciiDigit (c) != isAsciiDigit (previous))
            endToken();

        current += asciiLower (c);
        previous = c;
        hasPrevious = true;
    }

    endToken();
    return tokens;
}

// A token made only of digits and dots whose leading decimal number is a
// plausible tempo. from_chars reads the longest number at the start ("1.2.3"
// reads 1.2) and, unlike strtod, ignores the locale's decimal point.
std::optional<double> readTempoToken (const std::string& token)
{
    if (token.empty() || token.find_first_not_of ("0123456789.") != std::string::npos)
        return std::nullopt;

    double value = 0.0;
    const auto result = std::from_chars (token.data(), token.data() + token.size(), value, std::chars_format::fixed);

    if (result.ec != std::errc() || value < lowestNameTempo || value > highestNameTempo)
        return std::nullopt;

    return value;
}

// The tempo next to the first "bpm" token that has one: the number before it
// is preferred, then the number after it.
std::optional<double> findNameTempo (const std::vector<std::string>& tokens)
{
    for (std::size_t i = 0; i < tokens.size(); ++i)
    {
        if (tokens[i] != "bpm")
            continue;

        if (i > 0)
            if (auto tempo = readTempoToken (tokens[i - 1]))
                return tempo;

        if (i + 1 < tokens.size())
            if (auto tempo = readTempoToken (tokens[i + 1]))
                return tempo;
    }

    return std::nullopt;
}

juce::String nameForTempo (const RootSample& sound)
{
    // The file name is the one the user gave; the display name may have been
    // shortened or changed.
    if (sound.file.getFullPathName().isNotEmpty() && sound.file.existsAsFile())
        return sound.file.getFileNameWithoutExtension();

    return sound.name;
}

// The whole number of beats whose tempo is closest (on a log scale) to the
// host's, among the counts a loop usually has.
double beatsFromHostTempo (double seconds, float hostTempo)
{
    double reference = hostTempo;

    if (std::isnan (reference) || reference < lowestReference)
        reference = lowestReference;
    else if (reference > highestReference)
        reference = highestReference;

    int best = 0;
    double bestCost = startingCost;

    for (int count : candidateCounts)
    {
        const double tempo = 60.0 * count / seconds;

        if (tempo < lowestCandidateTempo || tempo > highestCandidateTempo)
            continue;

        double cost = std::abs (std::log2 (tempo / reference));

        if (count == 1 || count == 2 || count == 3 || count == 6)
            cost += oddCountPenalty;

        // Strictly below, so on equal cost the smaller count stays.
        if (cost < bestCost)
        {
            bestCost = cost;
            best = count;
        }
    }

    if (best > 0)
        return best;

    return std::max (1.0, std::round (reference * seconds / 60.0));
}

// Onsets from a 10 ms envelope of the first difference: a frame is an onset
// when it stands well above the envelope's peak share and well above the
// quietest of the frames just before it, and is not too close to the last.
std::vector<float> findOnsets (const std::vector<float>& x, double sampleRate)
{
    std::vector<float> onsets;
    const std::size_t n = x.size();

    if (n < fewestOnsetSamples)
        return onsets;

    // The frame length in samples; kept as a double for the arithmetic so an
    // absurd rate cannot overflow an integer, and stepped by at most n.
    const double hop = std::max (1.0, std::trunc (frameSeconds * sampleRate));
    const std::size_t step = hop >= (double) n ? n : (std::size_t) hop;

    std::vector<float> envelope;
    envelope.reserve (n / step + 1);

    for (std::size_t f = 0; f < n; f += step)
    {
        const std::size_t end = std::min (f + step, n);
        double sum = 0.0;

        for (std::size_t i = std::max<std::size_t> (f, 1); i < end; ++i)
        {
            const double d = (double) x[i] - (double) x[i - 1];
            sum += d * d;
        }

        // A short last frame is still divided by the full frame length.
        envelope.push_back ((float) std::sqrt (sum / hop));
    }

    const double peak = *std::max_element (envelope.begin(), envelope.end());
    const double threshold = peak > 1e-7 ? 0.12 * peak : 1.2e-8;

    long long last = -100;

    for (std::size_t i = 0; i < envelope.size(); ++i)
    {
        double quietest = 0.0; // frames before the first count as silence

        if (i >= (std::size_t) localMinimumFrames)
            quietest = *std::min_element (envelope.begin() + (std::ptrdiff_t) (i - localMinimumFrames),
                                          envelope.begin() + (std::ptrdiff_t) i);

        const double value = envelope[i];
        const auto frame = (long long) i;

        if (value > threshold && value > 3.0 * quietest + 1e-6 && frame - last >= leastOnsetSpacing)
        {
            last = frame;
            const double start = std::max (0.0, hop * (double) i - std::floor (hop / 2.0));
            onsets.push_back ((float) (start / (double) n));
        }
    }

    return onsets;
}
} // namespace

std::optional<double> tempoFromName (std::string_view utf8Name)
{
    return findNameTempo (splitTokens (utf8Name));
}

std::unique_ptr<WarpInfo> analyseTempo (const RootSamplePtr& sound, float hostTempo)
{
    auto info = std::make_unique<WarpInfo>();

    // A rate that is not a positive number gives no usable length or frame
    // size, so such a sound is treated as absent.
    if (sound == nullptr || sound->samples.empty() || ! std::isfinite (sound->sampleRate) || sound->sampleRate <= 0.0)
        return info;

    const double seconds = (double) sound->samples.size() / sound->sampleRate;
    double beats = 0.0;

    if (seconds >= shortestSeconds)
    {
        if (const auto tempo = tempoFromName (nameForTempo (*sound).toStdString()))
            beats = std::max (0.25, 0.25 * std::round (*tempo * seconds / 60.0 * 4.0)); // quarter-beat steps
        else
            beats = beatsFromHostTempo (seconds, hostTempo);
    }

    info->beats = (double) (float) beats;
    info->onsets = findOnsets (sound->samples, sound->sampleRate);

    const double onsetCount = (double) info->onsets.size();
    info->rhythmic = seconds > 0.0 && info->onsets.size() >= 3 && onsetCount / seconds >= 1.2;

    return info;
}
} // namespace vell::brisanca
