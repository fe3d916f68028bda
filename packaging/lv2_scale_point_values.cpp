// Sets the values of the LV2 description's scale points to the values that
// select them. Run on the bundle's dsp.ttl after the framework writes it.
//
// The framework writes each discrete parameter's lv2:minimum and lv2:maximum in
// the parameter's own range, and a host sends values in that range, but it
// gives the parameter's scale points their normalised values (0..1): a host
// building a menu from them would send 0.5 for the middle entry of a choice
// ranging over 0..8 and get the first. This writes point i of each switch and
// choice row (the rows whose host parameters are discrete) as min + i, the
// value that selects its label, and stops with a message if the file does not
// hold the rows as the table describes them.
//
// Usage: vell_lv2_scale_point_values PATH_TO_dsp.ttl

#include "engine/BrisancaParams.h"

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace
{
using vell::brisanca::ParamKind;
using vell::brisanca::ParamSpec;

struct Failure
{
    std::string what;
};

// A number in the text: its value and the characters it takes.
struct Number
{
    double value;
    size_t begin, end;
};

// The number after the first `key` at or after `from` and before `end`.
Number numberAfter (const std::string& text, const std::string& key, size_t from, size_t end)
{
    const auto at = text.find (key, from);
    if (at == std::string::npos || at >= end)
        throw Failure { "no " + key };
    const auto* start = text.c_str() + at + key.size();
    char* after = nullptr;
    const auto value = std::strtod (start, &after);
    if (after == start)
        throw Failure { "no number after " + key };
    return { value, (size_t) (start - text.c_str()), (size_t) (after - text.c_str()) };
}

// Rewrites the scale point values of one switch or choice row's description.
void setScalePoints (std::string& ttl, const ParamSpec& row)
{
    const auto heading = "plug:" + row.id.toStdString() + "\n\ta lv2:Parameter ;\n";
    const auto start = ttl.find (heading);
    if (start == std::string::npos)
        throw Failure { "no description" };
    const auto descriptionEnd = [&] { return ttl.find (" .\n\n", start); };
    if (descriptionEnd() == std::string::npos)
        throw Failure { "no end to its description" };

    const auto min = numberAfter (ttl, "\tlv2:minimum ", start, descriptionEnd()).value;
    const auto max = numberAfter (ttl, "\tlv2:maximum ", start, descriptionEnd()).value;
    if (min != (double) row.min || max != (double) row.max)
        throw Failure { "a range other than the table's" };

    // Each point is its label's line, then its value's.
    const std::string labelKey = "\t\trdfs:label \"";
    const int count = (int) (row.max - row.min) + 1;
    int point = 0;
    for (auto at = ttl.find (labelKey, start); at < descriptionEnd(); at = ttl.find (labelKey, at))
    {
        if (point == count)
            throw Failure { "more scale points than the table's " + std::to_string (count) };

        at += labelKey.size();
        const auto label = ttl.substr (at, ttl.find ("\" ;\n", at) - at);
        if (row.kind == ParamKind::choice && label != row.choices[point].toStdString())
            throw Failure { "scale point " + std::to_string (point) + " labelled \"" + label + "\"" };

        const auto old = numberAfter (ttl, "\t\trdf:value ", at, descriptionEnd());
        const auto value = std::to_string ((int) row.min + point);
        ttl.replace (old.begin, old.end - old.begin, value);
        at = old.begin + value.size();
        ++point;
    }

    if (point != count)
        throw Failure { std::to_string (point) + " scale points, not the table's " + std::to_string (count) };
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: " << argv[0] << " PATH_TO_dsp.ttl\n";
        return 2;
    }

    std::string ttl;
    {
        std::ifstream in (argv[1], std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        if (! in)
        {
            std::cerr << argv[0] << ": cannot read " << argv[1] << "\n";
            return 1;
        }
        ttl = text.str();
    }

    for (const auto& row : vell::brisanca::specs())
    {
        if (row.kind != ParamKind::toggle && row.kind != ParamKind::choice)
            continue;
        try
        {
            setScalePoints (ttl, row);
        }
        catch (const Failure& failure)
        {
            std::cerr << argv[0] << ": " << argv[1] << ": " << row.id << ": " << failure.what << "\n";
            return 1;
        }
    }

    std::ofstream out (argv[1], std::ios::binary | std::ios::trunc);
    out << ttl;
    out.close();
    if (! out)
    {
        std::cerr << argv[0] << ": cannot write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
