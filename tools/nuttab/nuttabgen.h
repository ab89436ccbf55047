// Builds the compiled-in IAU 1980 nutation table (timescales/nuttab.inc) from
// the published 106-term series.
#ifndef TOOLS_NUTTAB_NUTTABGEN_H
#define TOOLS_NUTTAB_NUTTABGEN_H

#include <string>

// Reads the series file at `datapath` (rows "l l' F D Om S S' C C'", lines
// starting with '#' are comments) and writes the complete text of the
// generated source into `out`. Returns false with a reason in `err` when the
// file cannot be read or a row does not fit the 35-character layout.
bool makenuttab(const std::string& datapath, std::string& out,
                std::string& err);

#endif
