// IAU 1980 nutation and the obliquity of the ecliptic.
#include "timescales/timescales.h"

#include "foundations/foundations.h"

namespace {
#include "timescales/nuttab.inc"
// Row count taken from the included table, so adding rows needs no other change.
const int nutrows = sizeof nuttab / sizeof nuttab[0];
} // namespace

// t is in Julian centuries from J2000. dpsi, deps, eps0 and eps all come out in degrees, and eps
// is the mean obliquity plus the nutation in obliquity.
void Nutation(double t, double& dpsi, double& deps, double& eps0, double& eps)
{
    double t2 = t * t;
    double t3 = t2 * t;

    // Fundamental arguments in degrees. The whole turns of each rate per
    // century are reduced on their own so that the large product does not
    // swamp the fraction of a turn.
    double l =
        norm360(134.962981389 + 198.867398056 * t + norm360(477000.0 * t) +
                0.008697222222 * t2 + t3 / 56250.0);
    double lp = norm360(357.527723333 + 359.05034 * t + norm360(35640.0 * t) -
                        0.0001602777778 * t2 - t3 / 300000.0);
    double f = norm360(93.271910277 + 82.017538055 * t + norm360(483120.0 * t) -
                       0.0036825 * t2 + t3 / 327272.7273);
    double d = norm360(297.850363055 + 307.11148 * t + norm360(444960.0 * t) -
                       0.001914166667 * t2 + t3 / 189473.6842);
    double om =
        norm360(125.044522222 - 134.136260833 * t - norm360(1800.0 * t) +
                0.002070833333 * t2 + t3 / 450000.0);

    double sumpsi = 0.0;
    double sumeps = 0.0;
    for (int r = 0; r < nutrows; ++r) {
        // Each row holds five multipliers of d, lp, l, f and om in two-column fields. After them
        // come the sine amplitude with its rate per century, then the cosine amplitude with its
        // rate.
        int ml = iarr35(nuttab[0], r, 0, 2);
        int mlp = iarr35(nuttab[0], r, 2, 4);
        int mf = iarr35(nuttab[0], r, 4, 6);
        int md = iarr35(nuttab[0], r, 6, 8);
        int mom = iarr35(nuttab[0], r, 8, 10);
        int s = iarr35(nuttab[0], r, 10, 17);
        double sp = farr35(nuttab[0], r, 17, 23);
        int c = iarr35(nuttab[0], r, 23, 29);
        double cp = farr35(nuttab[0], r, 29, 35);

        // The argument is an integer combination of the fundamental arguments in degrees, which
        // sind and cosd take directly.
        double a = md * d + mlp * lp + ml * l + mf * f + mom * om;
        sumpsi += (s + sp * t) * sind(a);
        sumeps += (c + cp * t) * cosd(a);
    }
    // Amplitudes are in units of 0.0001 arcsecond, and 3600 × 10000 turns them into degrees; an
    // amplitude of 10000 is 1″, or 1/3600 degree.
    dpsi = sumpsi / 36000000.0;
    deps = sumeps / 36000000.0;

    // u counts units of 10000 years. The polynomial gives arcseconds, so at t = 0 the result is
    // 84381.448/3600 ≈ 23.4392911 degrees.
    double u = t / 100.0;
    eps0 =
        ((((((((((2.45 * u + 5.79) * u + 27.87) * u + 7.12) * u - 39.05) * u -
              249.67) *
                 u -
             51.38) *
                u +
            1999.25) *
               u -
           1.55) *
              u -
          4680.93) *
             u +
         84381.448) /
        3600.0;
    eps = eps0 + deps;
}
