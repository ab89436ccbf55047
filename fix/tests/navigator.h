// Test helper: the answers a navigator types for a whole run (first start in
// an empty directory, both sights, the lunar distance), and the reading of
// the last LUNAR RESULT page of a transcript.
#ifndef FIX_TESTS_NAVIGATOR_H
#define FIX_TESTS_NAVIGATOR_H

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "session.h"

// What the navigator enters.
struct navsight {
    int year = 2017, month = 6, day = 17;
    int hour = 3, minute = 57, second = 14; // assumed UTC time
    double temp = 16.1, press = 1026.4;
    int latdeg = 44;
    double latmin = 46.99;
    int londeg = -17;
    double lonmin = -11.6;
    int moonbody = 2;
    double ic = 0.0, eye = 1.83;
    int hs1deg = 24;
    double hs1min = 14.0;
    int body2 = 4;
    int star = 33; // typed only for body 8
    int hs2deg = 7;
    double hs2min = 47.8;
    double limb = 1.0;
    double sideanswer = 1.0;
    bool sidebyenter = false; // the side question answered by ENTER alone
    int lddeg = 48;
    double ldmin = 7.0;
};

inline std::string numtext(double x)
{
    char buf[64];
    (void)std::snprintf(buf, sizeof buf, "%.12g", x);
    return buf;
}

// Answers of a first start up to the end of the entry of sight 2's sextant
// altitude (the Result page of sight 2 is the next to wait).
inline std::string scriptsights(const navsight& n)
{
    std::string s;
    s += "\n\n"; // no reset of the files; the wait after it
    s += "\n";   // the EXAMPLE page
    s += std::to_string(n.year) + " " + std::to_string(n.month) + " " +
         std::to_string(n.day) + "\n";
    s += std::to_string(n.hour) + " " + std::to_string(n.minute) + " " +
         std::to_string(n.second) + "\n";
    // Earth conditions: modify, keep Delta-T, temperature, pressure, ENTER.
    s += "1\n\n" + numtext(n.temp) + "\n" + numtext(n.press) + "\n\n";
    s += std::to_string(n.latdeg) + " " + numtext(n.latmin) + "\n";
    s += std::to_string(n.londeg) + " " + numtext(n.lonmin) + "\n";
    s += std::to_string(n.moonbody) + "\n";
    s += numtext(n.ic) + "\n" + numtext(n.eye) + "\n";
    s += std::to_string(n.hs1deg) + " " + numtext(n.hs1min) + "\n";
    s += "\n\n"; // Result page of sight 1, observation menu (go on)
    s += std::to_string(n.body2) + "\n";
    if (n.body2 == 8) s += std::to_string(n.star) + "\n\n";
    s += std::to_string(n.hs2deg) + " " + numtext(n.hs2min) + "\n";
    return s;
}

// Answers of the lunar-distance dialogue (limb, the wait after the side
// report, side, distance, the wait after it) and the wait before the
// iteration.
inline std::string scriptdistance(const navsight& n)
{
    const std::string side = n.sidebyenter ? "" : numtext(n.sideanswer);
    return numtext(n.limb) + "\n\n" + side + "\n" + std::to_string(n.lddeg) +
           " " + numtext(n.ldmin) + "\n\n\n";
}

// The whole run: both sights, the distance, the automatic run to the
// converged fix, then 9 (stop) and the closing wait.
inline std::string scriptrun(const navsight& n)
{
    return scriptsights(n) + "\n\n" + scriptdistance(n) + "9\n\n";
}

// The side note and the side question with its default, as the lunar
// distance dialogue prints them for a body east (or west) of the Moon.
inline std::string sideoffered(bool east)
{
    return std::string(" Star or Planet  is  ") + (east ? "EAST" : "WEST") +
           "  of MOON!\n To which side of Moon? 1=EAST 2=WEST:\n [Default: " +
           (east ? "1" : "2") + " ] Input: ";
}

// The figures of the last LUNAR RESULT page of a transcript.
struct lunarresult {
    bool found = false;
    bool converged = false;
    int hour = 0, minute = 0, second = 0;
    int latdeg = 0, londeg = 0;
    double latmin = 0.0, lonmin = 0.0;
    double lat() const { return latdeg + latmin / 60.0; }
    double lon() const { return londeg + lonmin / 60.0; }
    double hours() const { return hour + minute / 60.0 + second / 3600.0; }
};

inline lunarresult lastresult(const std::string& out)
{
    lunarresult r;
    size_t p = out.rfind(" ~~~~~~~~~~~~~~~ LUNAR RESULT ~~~~~~~~~~~~~\n");
    if (p == std::string::npos) return r;
    std::string page = out.substr(p);
    size_t t = page.find(" ==> TIME-UTC: ");
    size_t a = page.find("    Latitude  = ");
    size_t b = page.find("    Longitude = ");
    if (t == std::string::npos || a == std::string::npos ||
        b == std::string::npos)
        return r;
    r.found = std::sscanf(page.c_str() + t, " ==> TIME-UTC: %dh %dm %ds",
                          &r.hour, &r.minute, &r.second) == 3 &&
              std::sscanf(page.c_str() + a, "    Latitude  = %d deg %lf'",
                          &r.latdeg, &r.latmin) == 2 &&
              std::sscanf(page.c_str() + b, "    Longitude = %d deg %lf'",
                          &r.londeg, &r.lonmin) == 2;
    size_t c = page.find(" ==> POSITION has CONVERGED:\n");
    r.converged = c != std::string::npos && c < a;
    return r;
}

// Distance between two positions in nautical miles (plane, mean latitude).
inline double nmapart(double lat1, double lon1, double lat2, double lon2)
{
    double dlon = std::remainder(lon2 - lon1, 360.0);
    double k = std::cos((lat1 + lat2) / 2.0 * 3.141592653589793 / 180.0);
    return 60.0 * std::hypot(lat2 - lat1, dlon * k);
}

// Runs one session per script side by side, each in its own directory;
// with `captureErr` their standard error is kept in the results.
inline std::vector<session> runsessions(const std::vector<workdir>& dirs,
                                        const std::vector<std::string>& scripts,
                                        double seconds, bool captureErr = false)
{
    std::vector<testsupport::ChildRun> runs;
    for (size_t i = 0; i < scripts.size(); ++i)
        runs.push_back({{}, scripts[i], dirs[i].path, captureErr});
    return testsupport::runChildren(LUNARDIST_EXE, runs, seconds);
}

#endif // FIX_TESTS_NAVIGATOR_H
