// Turns the published VSOP87D series of one body (rows "coord power A B C")
// into the compiled-in tables of the series library, after checking the data
// against everything the library relies on.
#ifndef LUNARDIST_TOOLS_VSOP87DGEN_H
#define LUNARDIST_TOOLS_VSOP87DGEN_H

#include <string>

// The five bodies, in the names of the data files and of the tables.
extern const char* const vsop87dbodies[5];

// Checks the text of <body>.txt and writes the table source into out.
// Returns false with a description of every fault in err when the data is
// not what the tables must hold. exhaustive adds the one slow check (a few
// seconds): that every frequency of Saturn's latitude and radius-vector
// tables is an integer combination of the planetary mean motions.
bool vsop87dgenerate(const std::string& body, const std::string& text,
                     bool exhaustive, std::string& out, std::string& err);

// Name of the generated file of a body, relative to the series folder.
std::string vsop87dfilename(const std::string& body);

#endif
