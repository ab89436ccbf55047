// Sight reduction and sailings.
#include "sight/sight.h"

#include <cmath>

#include "foundations/foundations.h"

namespace {

// The Earth's flattening, 1/298.257.
const double kFlattening = 0.0033528131778969143;

// Divisors below this magnitude are treated as zero (a body in the zenith,
// a position at a pole, a cleared distance of 0 or 180 degrees).
const double kTinyDivisor = 1e-12;

// Arguments of arc sines and arc cosines that rounding carries just outside
// [-1, 1] (a body on the meridian, two bodies at the same place) are
// brought back to the interval.
double clampUnit(double x)
{
    if (x > 1.0) return 1.0;
    if (x < -1.0) return -1.0;
    return x;
}

// Standard refraction (arcminutes) at apparent altitude ha (degrees) by the
// rational formula, good down to the horizon.
double refrRational(double ha)
{
    return (34.133 + 4.197 * ha + 0.00428 * ha * ha) /
           (1.0 + 0.505 * ha + 0.0845 * ha * ha);
}

} // namespace

double BESCHICKUNG(int spare, int body, double lat, double zn, double hs,
                   double ic, double temp, double press, double eye, double sd,
                   double hp, double& par, double& dip, double& refr,
                   double& sda, double& corr)
{
    (void)spare;

    // Limb sign: lower limb adds the semi-diameter, upper limb subtracts it,
    // planets and stars are observed at their centre.
    double m = 0.0;
    if (body == 0 || body == 2) m = 1.0;
    if (body == 1 || body == 3) m = -1.0;

    // Dip of the horizon; an eye below the sea surface counts as at the
    // surface.
    if (eye < 0.0) eye = 0.0;
    const double dipv = 1.76 * std::sqrt(eye);

    // Apparent altitude.
    const double ha = hs + ic / 60.0 - dipv / 60.0;

    // Standard refraction in arcminutes. The sextant altitude chooses the
    // formula; both are evaluated at the apparent altitude. The tangent
    // formula is useless once the apparent altitude is at or below the
    // horizon (tan Ha <= 0), and there the rational formula takes over.
    double r;
    if (hs < 15.0) {
        r = refrRational(ha);
    } else {
        const double t = tand(ha);
        if (t > 0.0) {
            r = 0.96474 / t - 0.00113 / (t * t * t);
        } else {
            r = refrRational(ha);
        }
    }

    // Temperature and pressure factor; a temperature at or below absolute
    // zero is limited the way the earth-conditions entry limits it.
    if (temp <= -273.15) temp = -99.0;
    const double f = 283.15 * press / ((273.15 + temp) * 1010.0);
    const double h0 = ha - f * r / 60.0;

    // Semi-diameter in degrees.
    const double hpd = hp / 60.0;
    double sdd = 0.0;
    if (body == 2 || body == 3) {
        // The Moon's augmented (topocentric) semi-diameter; k is the ratio of
        // the Moon's radius to the Earth's.
        const double k = 0.2725;
        const double shp = sind(hpd);
        const double c = cosd(h0) + m * k;
        sdd = std::atan(k / (std::sqrt(1.0 / (shp * shp) - c * c) - sind(h0))) *
              RAD_TO_DEG_HIGH;
    } else if (body == 0 || body == 1) {
        sdd = sd / 60.0;
    }

    // Altitude of the centre, still topocentric.
    const double h1 = h0 + m * sdd;

    // Parallax in altitude with the term for the Earth's flattening.
    const double sl = sind(lat);
    double p = std::asin(clampUnit(cosd(h1) * sind(hpd))) * RAD_TO_DEG_HIGH;
    p = p + kFlattening * hpd *
                (sind(2.0 * lat) * cosd(zn) * sind(h1) - sl * sl * cosd(h1));

    const double ho = h1 + p;

    par = 60.0 * p;
    dip = dipv;
    refr = r;
    sda = 60.0 * sdd;
    corr = 60.0 * (ho - hs);
    return ho;
}

void HcAz(double lat, double lon, double dec, double gha, double& lha,
          double& hc, double& zn)
{
    lha = norm360(gha + lon);

    const double slat = std::sin(lat * DEG_TO_RAD_LOW);
    const double clat = std::cos(lat * DEG_TO_RAD_LOW);
    const double sdec = std::sin(dec * DEG_TO_RAD_LOW);
    const double cdec = std::cos(dec * DEG_TO_RAD_LOW);

    const double shc =
        clampUnit(slat * sdec + clat * cdec * std::cos(lha * DEG_TO_RAD_LOW));
    hc = std::asin(shc) * RAD_TO_DEG_HIGH;
    // The degree factor is a shade above 180/pi: keep the zenith at 90.
    if (hc > 90.0) hc = 90.0;
    if (hc < -90.0) hc = -90.0;

    // Azimuth angle from north, 0 to 180. In the zenith or at a pole the
    // formula has no divisor: the body then lies north when its declination
    // is at least the latitude, south otherwise.
    const double den = clat * std::cos(hc * DEG_TO_RAD_LOW);
    double z;
    if (std::fabs(den) < kTinyDivisor) {
        z = (dec - lat >= 0.0) ? 0.0 : 180.0;
    } else {
        z = std::acos(clampUnit((sdec - slat * shc) / den)) * RAD_TO_DEG_HIGH;
    }

    // West of the meridian the azimuth is counted from 360 back.
    if (lha > 0.0 && lha < 180.0) {
        zn = 360.0 - z;
        if (zn >= 360.0) zn = 0.0;
    } else {
        zn = z;
    }
}

double LDist(double dec1, double dec2, double ra1, double ra2)
{
    const double c =
        sind(dec1) * sind(dec2) + cosd(dec1) * cosd(dec2) * cosd(ra1 - ra2);
    const double d = std::acos(clampUnit(c)) * RAD_TO_DEG_HIGH;
    // The degree factor is a shade above 180/pi: keep opposite places at 180.
    return (d > 180.0) ? 180.0 : d;
}

double Lunaclear(double dapp, double hom, double hob, double ham, double hab,
                 double znm, double znb, double parm, double lat)
{
    // Exact clearing of the distance for refraction and parallax.
    const double c = (cosd(dapp) + cosd(ham + hab)) * cosd(hom) * cosd(hob) /
                         (cosd(ham) * cosd(hab)) -
                     cosd(hom + hob);
    const double d0 = std::acos(clampUnit(c)) * RAD_TO_DEG_HIGH;

    // Term for the Earth's flattening. It is a displacement of the Moon
    // projected on the direction to the second body; for a cleared distance
    // of 0 or 180 degrees that direction is undefined and the term is left
    // out. The arc cosine resolves distances near 0 and 180 degrees only to
    // about 1e-8 radian, so anything below 1e-6 radian counts as such.
    const double sd0 = sind(d0);
    if (std::fabs(sd0) < 1e-6) return d0;
    const double term = kFlattening * parm * cosd(hob) * sind(2.0 * lat) *
                        sind(znm) * sind(znm - znb) / sd0;
    return d0 + term;
}

void shiftpos(int mode, double dist, int hour1, int min1, int hour2, int min2,
              double lat, double lon, double speed, double course,
              double& latout, double& lonout)
{
    // Parallel-sailing decision of this call.
    int kchk = 0;

    if (lat > 89.0) lat = 89.0;
    if (lat < -89.0) lat = -89.0;

    speed = std::fabs(speed);
    course = std::fabs(course);
    if (course > 360.0) course -= 360.0;

    if (std::fabs(course - 90.0) < 0.01) kchk = 1;
    if (std::fabs(course - 270.0) < 0.01) kchk = -1;

    double d;
    if (mode == 1) {
        d = (static_cast<double>(hour2 - hour1) +
             static_cast<double>(min2 - min1) / 60.0) *
            speed;
    } else {
        d = dist;
    }

    const double lat2 = lat + std::cos(course * DEG_TO_RAD_SHORT) * d / 60.0;

    // Beyond a pole neither sailing formula has a meaning: keep the start
    // longitude and hand back the raw latitude for the caller to reject.
    if (std::fabs(lat2) >= 90.0) {
        latout = lat2;
        lonout = lim180(norm360(lon));
        return;
    }

    double lon2;
    if (kchk != 0) {
        lon2 = lon + kchk * (d / 60.0) /
                         std::cos((lat + lat2) / 2.0 * DEG_TO_RAD_SHORT);
    } else {
        lon2 =
            (std::tan(course * DEG_TO_RAD_SHORT) *
                 std::log(
                     std::tan(PI_SHORT / 4.0 + lat2 * DEG_TO_RAD_SHORT / 2.0) /
                     std::tan(PI_SHORT / 4.0 + lat * DEG_TO_RAD_SHORT / 2.0)) +
             lon * DEG_TO_RAD_SHORT) *
            RAD_TO_DEG_SHORT;
    }

    // Within a hair of a pole the Mercator tangent (with its rounded pi) can
    // pass pi/2, and its logarithm is then undefined: keep the start
    // longitude there as at the pole itself.
    if (!std::isfinite(lon2)) lon2 = lon;

    latout = lat2;
    lonout = lim180(norm360(lon2));
}

double bestver(int mode, double lat1, double x1, double lat2, double x2,
               double k)
{
    double dlat = lat2 - lat1;
    const double dep = lim180(norm360((x2 - x1) / k)) * k;
    const double dist = 60.0 * std::sqrt(dlat * dlat + dep * dep);

    if (mode != 2) return dist;

    if (std::fabs(dlat) < 0.001) dlat = (dlat < 0.0) ? -0.001 : 0.001;
    const double a = std::atan(std::fabs(dep / dlat)) / DEG_TO_RAD_SHORT;

    double crs;
    if (dep > 0.0) {
        crs = (dlat > 0.0) ? a : 180.0 - a;
    } else if (dep < 0.0) {
        crs = (dlat > 0.0) ? 360.0 - a : 180.0 + a;
    } else {
        crs = (dlat > 0.0) ? 0.0 : 180.0;
    }
    return crs;
}

int verspos(double jd1, double jd2, double speed, double course, double lat0,
            double lon0, double& latout, double& lonout)
{
    double d = speed * 24.0 * (jd2 - jd1);
    if (speed < 0.0) d = -speed;

    double lat = lat0;
    double lon = lon0;

    // A distance that is not a number, or one too large to count in steps,
    // is no run at all.
    if (!std::isfinite(d) || d > 2147483647.0) {
        latout = lat;
        lonout = lim180(norm360(lon));
        return 1;
    }

    int status = (d > 2000.0) ? 1 : 0;

    double nd = std::floor(d);
    if (nd > 200.0) nd = 200.0;
    const int n = (nd > 0.0) ? toint(nd) : 0;

    if (n > 0) {
        const double step = d / n;
        const double dlat = cosd(course) * step / 60.0;
        const double dlon = sind(course) * step / 60.0;
        for (int i = 0; i < n; ++i) {
            const double latnew = lat + dlat;
            if (std::fabs(std::trunc(latnew)) > 89.0) status = 2;
            // A step whose mean latitude is a pole changes no longitude.
            const double c = cosd((lat + latnew) / 2.0);
            if (std::fabs(c) >= kTinyDivisor) lon += dlon / c;
            lat = latnew;
        }
    }

    latout = lat;
    lonout = lim180(norm360(lon));
    return status;
}
