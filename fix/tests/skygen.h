// Test helper: makes the sextant readings that a navigator would take at a
// true time and position, using the program's own ephemerides and sight
// reduction backwards. Fed to the program with a wrong time and position,
// they must lead it back to the truth.
#ifndef FIX_TESTS_SKYGEN_H
#define FIX_TESTS_SKYGEN_H

#include <cmath>

#include "fix/fix.h"
#include "foundations/foundations.h"
#include "navigator.h"
#include "sight/sight.h"
#include "timescales/timescales.h"

// One sight as the reduction sees it at the true position.
struct gensight {
    double hs = 0;                 // sextant altitude, degrees
    double ho = 0, ha = 0, zn = 0; // observed, apparent altitude, azimuth
    double sda = 0, par = 0;       // arcminutes
};

// The sextant altitude whose reduction gives exactly the computed altitude
// at the true position.
inline gensight sextantalt(int body, const bodyplace& p, double lat, double lon,
                           double ic, double eye, double temp, double press)
{
    gensight g;
    double lha, hc;
    HcAz(lat, lon, p.dec, p.gha, lha, hc, g.zn);
    g.hs = hc;
    double dip = 0, refr, corr;
    for (int i = 0; i < 100; ++i) {
        g.ho = std::fabs(BESCHICKUNG(1, body, lat, g.zn, g.hs, ic, temp, press,
                                     eye, p.sd, p.hp, g.par, dip, refr, g.sda,
                                     corr));
        if (std::fabs(hc - g.ho) < 1e-13) break;
        g.hs += hc - g.ho;
    }
    g.ha = apparentalt(body, g.hs, ic, dip, g.sda);
    return g;
}

// Readings for a true instant and position: both sextant altitudes and the
// measured lunar distance (near limb of the Moon), with the side answer that
// fits the sky. The navigator's date, time and position are left as given
// in `n` (the assumed ones); deltat is the model's value for the year.
// With dh1, dh2 (degrees) the sextant altitudes are read that much too high,
// and the distance is made to clear exactly with these wrong altitudes.
inline gensight offsetsight(int body, const bodyplace& p, double lat,
                            const gensight& g, double dh, const navsight& n)
{
    gensight w = g;
    w.hs = g.hs + dh;
    double dip, refr, corr;
    w.ho = std::fabs(BESCHICKUNG(1, body, lat, g.zn, w.hs, n.ic, n.temp,
                                 n.press, n.eye, p.sd, p.hp, w.par, dip, refr,
                                 w.sda, corr));
    w.ha = apparentalt(body, w.hs, n.ic, dip, w.sda);
    return w;
}

inline void makereadings(navsight& n, int y, int mo, int d, int h, int mi,
                         int s, double lat, double lon, double dh1 = 0.0,
                         double dh2 = 0.0)
{
    const double deltat = deltatime(y, 1);
    bodyplace pm = placeof(n.moonbody, 0, 1, deltat, y, mo, d, h, mi, s);
    bodyplace p2 = placeof(n.body2, n.star, 1, deltat, y, mo, d, h, mi, s);
    gensight g1 =
        sextantalt(n.moonbody, pm, lat, lon, n.ic, n.eye, n.temp, n.press);
    gensight g2 =
        sextantalt(n.body2, p2, lat, lon, n.ic, n.eye, n.temp, n.press);
    if (dh1 != 0.0 || dh2 != 0.0) {
        g1 = offsetsight(n.moonbody, pm, lat, g1, dh1, n);
        g2 = offsetsight(n.body2, p2, lat, g2, dh2, n);
    }
    n.hs1deg = static_cast<int>(std::floor(g1.hs));
    n.hs1min = (g1.hs - n.hs1deg) * 60.0;
    n.hs2deg = static_cast<int>(std::floor(g2.hs));
    n.hs2min = (g2.hs - n.hs2deg) * 60.0;

    // The apparent distance that clears to the true geocentric distance.
    const double ldtrue = LDist(pm.dec, p2.dec, pm.ra, p2.ra);
    double ldapp = ldtrue;
    for (int i = 0; i < 100; ++i) {
        double f = Lunaclear(ldapp, g1.ho, g2.ho, g1.ha, g2.ha, g1.zn, g2.zn,
                             g1.par / 60.0, lat);
        if (std::fabs(ldtrue - f) < 1e-13) break;
        ldapp += ldtrue - f;
    }
    const bool sun2 = issun(n.body2);
    const double ldmeas =
        ldapp - n.ic / 60.0 - g1.sda / 60.0 - (sun2 ? p2.sd / 60.0 : 0.0);
    n.limb = 1;
    n.lddeg = static_cast<int>(std::floor(ldmeas));
    n.ldmin = (ldmeas - n.lddeg) * 60.0;

    // Side: the distance shrinks when the body lies east of the Moon.
    bodyplace pm1 = placeof(n.moonbody, 0, 1, deltat, y, mo, d, h, mi, s + 60);
    bodyplace p21 =
        placeof(n.body2, n.star, 1, deltat, y, mo, d, h, mi, s + 60);
    n.sideanswer = LDist(pm1.dec, p21.dec, pm1.ra, p21.ra) < ldtrue ? 1 : 2;
}

#endif // FIX_TESTS_SKYGEN_H
