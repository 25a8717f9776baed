// Writes suvel-render's manual page (roff, section 1) from the table of options that its parser and
// its --help read (cli/RenderOptionTable.h). Run by the build.
// Usage: suvel_make_man_page VERSION OUTPUT

#include "cli/RenderOptionTable.h"

#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace
{
/** Text as roff shows it literally: backslashes and minus signs escaped, no line read as a request. */
std::string escaped (const std::string& text)
{
    std::string result;
    // Starting as true means a dot or apostrophe that opens the text is guarded as well; roff
    // would otherwise read that line as a request.
    bool lineStart = true;

    for (const char c : text)
    {
        // A zero-width \& before the dot keeps the line as text, so ".5 dB" comes out as "\&.5
        // dB".
        if (lineStart && (c == '.' || c == '\''))
            result += "\\&";

        if (c == '\\')
            result += "\\e";
        else if (c == '-')
            result += "\\-";
        else
            result += c;

        // This is set after the character is written, so only the character right after a newline
        // counts as a line start.
        lineStart = c == '\n';
    }

    return result;
}

std::string manPage (const std::string& version)
{
    using namespace suvel::cli;
    std::ostringstream page;
    const std::string usage = renderUsage;
    // The first word of the usage becomes the bold command name and the rest follows in roman:
    // "suvel-render [options] input" gives ".B suvel\-render" and then "[options] input".
    const auto firstSpace = usage.find (' ');

    page << ".TH SUVEL\\-RENDER 1 \"\" \"Orlavi Suvel " << escaped (version) << "\" \"User Commands\"\n"
         << ".SH NAME\n"
         << "suvel\\-render \\- " << escaped (renderSummary) << "\n"
         << ".SH SYNOPSIS\n"
         << ".B " << escaped (usage.substr (0, firstSpace)) << "\n"
         << escaped (usage.substr (firstSpace + 1)) << "\n"
         << ".SH DESCRIPTION\n"
         << escaped (renderDescription) << "\n"
         << ".PP\n"
         << "Reads WAV, AIFF and FLAC files.\n"
         << ".SH OPTIONS\n";

    for (const auto& option : renderOptionTable)
    {
        page << ".TP\n";
        // Options without a short name show only their long form, and a value name is added only
        // when one is given.
        if (option.shortName != nullptr)
            page << "\\fB\\-" << escaped (option.shortName) << "\\fR, ";

        page << "\\fB\\-\\-" << escaped (option.longName) << "\\fR";
        if (option.valueName != nullptr)
            page << " \\fI" << escaped (option.valueName) << "\\fR";

        // Under .TP the line after the tag becomes the option's indented paragraph.
        page << "\n" << escaped (option.help) << "\n";
    }

    page << ".SH EXIT STATUS\n"
         << escaped (renderExitStatus) << "\n"
         << ".SH SEE ALSO\n"
         << ".BR orlavi\\-suvel (1)\n";
    return page.str();
}
} // namespace

int main (int argc, char** argv)
{
    // An empty version is rejected. Wrong usage exits with 2 and a failed write with 1.
    if (argc != 3 || std::strlen (argv[1]) == 0)
    {
        std::cerr << "usage: suvel_make_man_page VERSION OUTPUT" << std::endl;
        return 2;
    }

    std::ofstream out (argv[2], std::ios::binary | std::ios::trunc);
    out << manPage (argv[1]);
    out.close();

    // The stream's fail state persists, so this one check after close catches a failed open, write
    // or flush.
    if (! out)
    {
        std::cerr << "suvel_make_man_page: cannot write " << argv[2] << std::endl;
        return 1;
    }

    return 0;
}
