// Sight reduction and sailings: sextant altitude correction, computed
// altitude and azimuth, geocentric distance of two bodies and the clearing
// of a measured lunar distance, rhumb-line sailing, plane distance and
// course, and dead reckoning.
//
// All routines are pure free functions: no console, no output, no state.
// Angles are degrees; altitude corrections are arcminutes; distances are
// nautical miles.
#ifndef SIGHT_SIGHT_H
#define SIGHT_SIGHT_H

// Turns the sextant altitude hs (degrees) of one sight into the observed
// altitude Ho of the body's centre as seen from the Earth's centre, and
// returns Ho (degrees, signed).
//   spare  not read (callers pass 1)
//   body   body code 0..8 (0/1 Sun lower/upper limb, 2/3 Moon lower/upper
//          limb, 4..7 planets, 8 star)
//   lat    assumed latitude, degrees;  zn  azimuth of the body, degrees
//   hs     sextant altitude, degrees;  ic  index correction, arcminutes
//   temp   air temperature, deg C;     press  air pressure, hPa
//   eye    height of eye, metres;      sd  Sun's semi-diameter, arcminutes
//   hp     horizontal parallax, arcminutes
// Out (arcminutes, all written on every call): par (parallax in altitude
// with the flattening term), dip, refr (standard refraction before the
// temperature/pressure factor), sda (semi-diameter applied), corr
// ((Ho - hs) * 60).
double BESCHICKUNG(int spare, int body, double lat, double zn, double hs,
                   double ic, double temp, double press, double eye, double sd,
                   double hp, double& par, double& dip, double& refr,
                   double& sda, double& corr);

// Local hour angle lha in [0, 360), computed altitude hc in [-90, 90] and
// true azimuth zn in [0, 360) of a body with declination dec and Greenwich
// hour angle gha, seen from (lat, lon).
void HcAz(double lat, double lon, double dec, double gha, double& lha,
          double& hc, double& zn);

// Geocentric angular distance in [0, 180] between two bodies from their
// declinations and right ascensions (or hour angles).
double LDist(double dec1, double dec2, double ra1, double ra2);

// Clears an apparent lunar distance dapp to the geocentric distance, with a
// term for the Earth's flattening.  hom/hob observed altitudes of Moon and
// body, ham/hab apparent altitudes, znm/znb azimuths, parm the Moon's
// parallax in altitude (degrees), lat the assumed latitude.
double Lunaclear(double dapp, double hom, double hob, double ham, double hab,
                 double znm, double znb, double parm, double lat);

// Moves (lat, lon) by a distance along a course (rhumb line; parallel
// sailing within 0.01 degree of 090 and 270).  Mode 1 takes the distance
// from speed and the time hour1:min1 .. hour2:min2, other modes take dist.
// latout is not limited; lonout is in (-180, 180].
void shiftpos(int mode, double dist, int hour1, int min1, int hour2, int min2,
              double lat, double lon, double speed, double course,
              double& latout, double& lonout);

// Distance (mode 1, nautical miles) or course (mode 2, degrees [0, 360))
// from (lat1, x1) to (lat2, x2) in the plane whose longitudes are scaled by
// k (x = longitude * k).
double bestver(int mode, double lat1, double x1, double lat2, double x2,
               double k);

// Dead reckoning from (lat0, lon0) at speed knots along course for the time
// jd1..jd2 (Julian Days); a negative speed is a distance of |speed| nautical
// miles.  Returns 0 normal, 1 run longer than 2000 nautical miles (or not a
// usable distance at all), 2 the track reached a latitude of 90 degrees.
int verspos(double jd1, double jd2, double speed, double course, double lat0,
            double lon0, double& latout, double& lonout);

#endif // SIGHT_SIGHT_H
