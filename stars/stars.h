// Star catalogue and star places: the compiled-in catalogue of the 58
// navigational stars with its two name tables, the star selection menu and
// the apparent geocentric place of a star.
//
// A star is identified everywhere by its number `starno`: 0 to 57 are the
// navigational stars in alphabetical order, 58 marks an invalid menu choice
// (its name rows read "DUMMY"), 59 is a spare row. The catalogue and both name
// tables have exactly the rows 0 to 59; rows 58 and 59 of the catalogue repeat
// Polaris (row 43).
#ifndef STARS_STARS_H
#define STARS_STARS_H

// Number of rows of the catalogue and of each name table.
constexpr int STARROWS = 60;
// Width of a catalogue row and of a name row, in characters.
constexpr int STARTABWIDTH = 60;
constexpr int STARNAMEWIDTH = 20;
// The number of the invalid-choice marker row.
constexpr int STARDUMMY = 58;

// The catalogue: a text table of 60 rows of 60 characters (J2000.0 mean
// places). Fields by 0-based inclusive column range, read with farr60:
//   0-13  right ascension, hours
//   14-28 declination, degrees, north positive
//   29-37 proper motion in right ascension, seconds of time per century
//   38-47 proper motion in declination, arcseconds per century
//   49-55 parallax, arcseconds
// Pass it to the field readers as startab[0].
extern const char startab[STARROWS][STARTABWIDTH];

// List form of the names: row n is " n > Name" (row 58 " 58 > DUMMY",
// row 59 a single blank); NUL-terminated, at most 19 characters.
extern const char starnames[STARROWS][STARNAMEWIDTH];

// Menu form of the names: row n is "n=Name" (row 58 "58=DUMMY", row 59 a
// single blank).
extern const char starmenu[STARROWS][STARNAMEWIDTH];

// Catalogue lookup: the parsed star of row `starno` (0 to 59), converted from
// the text table at every call. Right ascension (hours), declination
// (degrees), proper motion in right ascension (seconds of time per Julian
// century), proper motion in declination (arcseconds per Julian century),
// parallax (arcseconds), radial velocity (km/s, negative when the star
// approaches; non-zero only for Altair, Polaris, Rigil Kent. and Sirius).
void starlookup(int starno, double& ra, double& dec, double& pmra,
                double& pmdec, double& parallax, double& vrad);

// The star menu: prints the catalogue page in three columns and returns the
// chosen star number, always 0 to 57. automode nonzero takes a valid default
// without reading the keyboard. The menu never loops without reading: at
// the end of standard input it returns the last valid star (the default if
// valid, else 0), and in automatic mode an invalid default makes it read the
// answer from the keyboard.
int starlist(int automode, int def);

// One-star-per-line form of the same dialogue over starnames; returns 0 to 57
// or 59 (not used by the program).
int starlistx(int automode, int def);

// The FK5 star reduction: apparent geocentric place of catalogue star
// `starno` (J2000.0 FK5 mean place) at the UT instant year..second, with
// deltat = TT - UT in seconds: proper motion, precession, annual parallax,
// IAU 1980 nutation and annual aberration. flag is not read.
// Out (degrees): dec (apparent declination), gha (Greenwich hour angle,
// [0, 360)), gast (Greenwich apparent sidereal time, [0, 360)), ra (apparent
// right ascension in (-180, 180], not reduced to [0, 360)), sha (sidereal
// hour angle 360 - ra, [0, 360)). Returns starno unchanged.
int starseph(int flag, int starno, double deltat, int year, int month, int day,
             int hour, int minute, int second, double& dec, double& gha,
             double& gast, double& ra, double& sha);

#endif
