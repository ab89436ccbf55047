// Generator of the compiled-in LEA-406b term table.
//
// The published rows are 147 bytes wide with every field at fixed byte
// columns; neighbouring multipliers may touch ("  1-11"), so the fields are
// cut out by their columns, never split on blanks. The text of each field is
// carried over unchanged (same digits, same decimals) into a row of the
// compiled-in table in which every field is separated from the next by at
// least one blank, so that the series can scan a row field by field.
#include "leagen.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

const char* const leafiles[3] = {"lea406b/table9.dat", "lea406b/table10.dat",
                                 "lea406b/table11.dat"};
const char* const leaoutput = "moon/leatab.cpp";

namespace {

// Terms in each section, as the series expects them.
const int sectionsize[3] = {1029, 1753, 1089};
const char* const sectionname[3] = {"R (distance)", "V (longitude)",
                                    "U (latitude)"};

const int rowbytes = 147;
const int tabwidth = 160;

// One published field: 1-based first and last byte, whether it is a
// decimal number (else an integer), its decimals and the width it takes in
// the compiled-in row.
struct field {
    int first, last;
    bool decimal;
    int decimals;
    int width;
    const char* name;
};

const field fields[21] = {
    {2, 6, false, 0, 6, "term number"},
    {9, 11, false, 0, 3, "multiplier of l"},
    {12, 14, false, 0, 3, "multiplier of l'"},
    {15, 17, false, 0, 3, "multiplier of F"},
    {18, 20, false, 0, 3, "multiplier of D"},
    {21, 23, false, 0, 3, "multiplier of Omega"},
    {25, 27, false, 0, 3, "multiplier of Mercury"},
    {28, 30, false, 0, 3, "multiplier of Venus"},
    {31, 33, false, 0, 3, "multiplier of the Earth"},
    {34, 36, false, 0, 3, "multiplier of Mars"},
    {37, 39, false, 0, 3, "multiplier of Jupiter"},
    {40, 42, false, 0, 3, "multiplier of Saturn"},
    {43, 45, false, 0, 3, "multiplier of Uranus"},
    {46, 48, false, 0, 3, "multiplier of Neptune"},
    {50, 52, false, 0, 3, "multiplier of p_A"},
    {55, 68, true, 7, 14, "A0"},
    {71, 79, true, 6, 9, "A1"},
    {82, 90, true, 6, 9, "A2"},
    {93, 109, true, 12, 17, "phi0"},
    {112, 128, true, 12, 17, "phi1"},
    {131, 147, true, 12, 17, "phi2"},
};

// Blanks written before each field of a compiled-in row: one between
// fields, one more between the groups of multipliers (l .. Omega, the
// planets, p_A) and before the amplitudes, as in the published layout.
const int gap[21] = {0, 1, 1, 1, 1, 1, 2, 1, 1, 1, 1,
                     1, 1, 1, 2, 2, 1, 1, 1, 1, 1};

std::string trimmed(const std::string& s)
{
    size_t a = s.find_first_not_of(' ');
    if (a == std::string::npos) return "";
    size_t b = s.find_last_not_of(' ');
    return s.substr(a, b - a + 1);
}

// A right-aligned integer: blanks, an optional minus sign, digits.
bool isinteger(const std::string& raw)
{
    std::string t = trimmed(raw);
    if (t.empty() || raw.back() == ' ') return false;
    size_t i = (t[0] == '-') ? 1 : 0;
    if (i == t.size()) return false;
    for (; i < t.size(); i++)
        if (t[i] < '0' || t[i] > '9') return false;
    return true;
}

// A right-aligned decimal: blanks, an optional minus sign, digits, a point
// and 1 to `decimals` digits.
bool isdecimal(const std::string& raw, int decimals)
{
    std::string t = trimmed(raw);
    if (t.empty() || raw.back() == ' ') return false;
    size_t i = (t[0] == '-') ? 1 : 0;
    size_t digits = 0;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') {
        i++;
        digits++;
    }
    if (digits == 0 || i == t.size() || t[i] != '.') return false;
    i++;
    size_t frac = 0;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') {
        i++;
        frac++;
    }
    return i == t.size() && frac >= 1 && frac <= static_cast<size_t>(decimals);
}

void fault(std::string& err, int section, int line, const std::string& what)
{
    err += std::string(leafiles[section]) + ":" + std::to_string(line) + ": " +
           what + "\n";
}

// Checks one section and appends its compiled-in rows to rows.
void section(int s, const std::string& text, std::vector<std::string>& rows,
             std::string& err)
{
    std::istringstream in(text);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        n++;
        if (static_cast<int>(line.size()) != rowbytes) {
            fault(err, s, n,
                  "row of " + std::to_string(line.size()) + " bytes, not " +
                      std::to_string(rowbytes));
            continue;
        }
        // Every byte outside the fields must be blank.
        std::vector<bool> used(rowbytes, false);
        for (const field& f : fields)
            for (int b = f.first; b <= f.last; b++) used[b - 1] = true;
        bool ok = true;
        for (int b = 0; b < rowbytes; b++)
            if (!used[b] && line[b] != ' ') {
                fault(err, s, n,
                      "byte " + std::to_string(b + 1) +
                          " between fields is not blank");
                ok = false;
            }
        std::string row;
        for (int k = 0; k < 21; k++) {
            const field& f = fields[k];
            std::string raw = line.substr(f.first - 1, f.last - f.first + 1);
            bool good = f.decimal ? isdecimal(raw, f.decimals) : isinteger(raw);
            if (!good) {
                fault(err, s, n,
                      std::string(f.name) + " \"" + raw +
                          "\" is not a number of its format");
                ok = false;
                continue;
            }
            std::string t = trimmed(raw);
            if (k == 0 && t != std::to_string(n)) {
                fault(err, s, n, "term number " + t + " out of sequence");
                ok = false;
            }
            if ((k == 16 || k == 17) && t[0] == '-') {
                fault(err, s, n, std::string(f.name) + " is negative");
                ok = false;
            }
            row.append(gap[k], ' ');
            row.append(f.width - t.size(), ' ');
            row += t;
        }
        if (ok) rows.push_back(row);
    }
    if (n != sectionsize[s])
        err += std::string(leafiles[s]) + ": section " + sectionname[s] +
               " has " + std::to_string(n) + " terms, the series expects " +
               std::to_string(sectionsize[s]) + "\n";
}

// The result n of formatting a row into a buffer of tabwidth characters:
// false, with the fault in err, when the text failed or was cut.
bool fitsrow(int n, std::string& err)
{
    if (n >= 0 && n < tabwidth) return true;
    err += "a header or closing row does not fit the table width\n";
    return false;
}

} // namespace

bool leagenerate(const std::string& tabr, const std::string& tabv,
                 const std::string& tabu, std::string& out, std::string& err)
{
    err.clear();
    std::vector<std::string> rows;
    char buf[tabwidth];
    int n = std::snprintf(
        buf, sizeof buf,
        "%6d%6d%6d  LEA-406b lunar series, Kudryavtsev 2007, "
        "A&A 471, 1069 (CDS J/A+A/471/1069): R km, V and U arcsec",
        sectionsize[0], sectionsize[1], sectionsize[2]);
    if (!fitsrow(n, err)) return false;
    rows.push_back(buf);
    section(0, tabr, rows, err);
    section(1, tabv, rows, err);
    section(2, tabu, rows, err);
    if (!err.empty()) return false;
    int total = static_cast<int>(rows.size()) + 2;
    n = std::snprintf(buf, sizeof buf,
                      "%6d lines: this table has a header row, %d term rows "
                      "and two closing rows",
                      total, total - 3);
    if (!fitsrow(n, err)) return false;
    rows.push_back(buf);
    rows.push_back("0");

    std::string o;
    o += "// Generated by tools/lea406 from lea406b/table9.dat, "
         "table10.dat, table11.dat \xE2\x80\x94 do not edit.\n";
    o += "//\n";
    o += "// The LEA-406b harmonic development of the lunar ephemeris "
         "(Kudryavtsev 2007,\n";
    o += "// A&A 471, 1069; CDS J/A+A/471/1069): row 0 a header, then the "
         "terms of the\n";
    o += "// distance R (km), the longitude V and the latitude U "
         "(arcseconds), each row\n";
    o += "// holding the term number, 14 multipliers, A0, A1, A2 and the "
         "phases phi0,\n";
    o += "// phi1, phi2 (degrees) as published, then two closing rows.\n";
    o += "#include \"moon/moon.h\"\n\n";
    o += "const char leatab[leatabrows][leatabwidth] = {\n";
    for (const std::string& r : rows) o += "    \"" + r + "\",\n";
    o += "};\n";
    out = o;
    return true;
}

bool leageneratefrom(const std::string& datadir, std::string& out,
                     std::string& err)
{
    std::string text[3];
    for (int s = 0; s < 3; s++) {
        std::string path = datadir + "/" + leafiles[s];
        std::ifstream f(path, std::ios::binary);
        if (!f) {
            err = "cannot read " + path + "\n";
            return false;
        }
        std::ostringstream ss;
        ss << f.rdbuf();
        text[s] = ss.str();
    }
    return leagenerate(text[0], text[1], text[2], out, err);
}
