#pragma once

#include <string>

namespace suvel
{

/** Writes a line to the program's standard output. A windowed Windows program has none unless one
    was handed to it, so there the line goes to the console of the program that started it. */
void writeConsoleLine (const std::string& line);

} // namespace suvel
