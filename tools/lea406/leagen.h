// Turns the published LEA-406b lunar series (three fixed-width tables: the
// distance R, the longitude V and the latitude U) into the compiled-in term
// table of the moon library, after checking every row of the data.
#ifndef LUNARDIST_TOOLS_LEAGEN_H
#define LUNARDIST_TOOLS_LEAGEN_H

#include <string>

// The data files of the three sections, in table order (R, V, U), relative
// to the data folder.
extern const char* const leafiles[3];

// Name of the generated file, relative to the source root.
extern const char* const leaoutput;

// Checks the texts of the three tables (R, V, U) and writes the source of
// the term table into out. Returns false with a description of every fault
// in err when the data is not what the table must hold.
bool leagenerate(const std::string& tabr, const std::string& tabv,
                 const std::string& tabu, std::string& out, std::string& err);

// Reads the three tables from the data folder and generates; false (with
// err) when a file cannot be read or the data is faulty.
bool leageneratefrom(const std::string& datadir, std::string& out,
                     std::string& err);

#endif
