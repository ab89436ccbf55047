// The compiled-in star catalogue and the two star name tables.
#include "stars/stars.h"

#include "foundations/foundations.h"

// J2000.0 mean places of the FK5 catalogue with proper motions and parallaxes.
// Columns: right ascension (h) 0-12, declination (deg) 14-27, proper motion
// in right ascension (s/cy) 29-36, proper motion in declination ("/cy) 38-46,
// parallax (") 49-54; blanks between, NUL after the last field. Rows 58 and
// 59 repeat Polaris.
const char startab[STARROWS][STARTABWIDTH] = {
    " 2.9710266670 -40.3047138890  -0.3910    1.9400  0.0280 ", // 0
    " 1.6285700000 -57.2367166670   1.1730   -3.4700  0.0230 ", // 1
    "12.4432975000 -63.0990500000  -0.5240   -1.2100  0.0000 ", // 2
    " 6.9770966670 -28.9720833330   0.0310    0.2800  0.0000 ", // 3
    " 4.5986769440  16.5092750000   0.4390  -18.9700  0.0480 ", // 4
    "12.9004855560  55.9598527780   1.3280   -0.5800  0.0090 ", // 5
    "13.7923427780  49.3133194440  -1.2490   -1.0900  0.0350 ", // 6
    "22.1372222220 -46.9609972220   1.2590  -15.1000  0.0510 ", // 7
    " 5.6035580560  -1.2019500000   0.0060   -0.2400  0.0000 ", // 8
    " 9.4597908330  -8.6586527780  -0.0930    3.2800  0.0170 ", // 9
    "15.5781322220  26.7147055560   0.9060   -8.8600  0.0430 ", // 10
    " 0.1397958330  29.0904388890   1.0390  -16.3300  0.0240 ", // 11
    "19.8463894440   8.8683416670   3.6290   38.6300  0.1981 ", // 12
    " 0.4380638890 -42.3060583330   1.8330  -39.5700  0.0350 ", // 13
    "16.4901219440 -26.4319861110  -0.0710   -2.0300  0.0190 ", // 14
    "14.2610213890  19.1824194440  -7.7140 -199.8400  0.0900 ", // 15
    "16.8110747220 -69.0277277780   0.2600   -3.4000  0.0240 ", // 16
    " 8.3752313890 -59.5095861110  -0.3460    1.4400  0.0000 ", // 17
    " 5.4188491670   6.3496500000  -0.0590   -1.3900  0.0260 ", // 18
    " 5.9195297220   7.4070416670   0.1730    0.8700  0.0050 ", // 19
    " 6.3991997220 -52.6956944440   0.2450    2.0700  0.0180 ", // 20
    " 5.2781536110  45.9980277780   0.7280  -42.4700  0.0730 ", // 21
    "20.6905325000  45.2803638890   0.0270    0.2300  0.0000 ", // 22
    "11.8176611110  14.5720416670  -3.4220  -11.4100  0.0760 ", // 23
    " 0.7264922220 -17.9866166670   1.6370    3.2500  0.0570 ", // 24
    "11.0621294440  61.7508944440  -1.6750   -6.6500  0.0310 ", // 25
    " 5.4381975000  28.6074083330   0.1690  -17.5100  0.0180 ", // 26
    "17.9434352780  51.4889472220  -0.0810   -1.9400  0.0170 ", // 27
    "21.7364344440   9.8749777780   0.2070   -0.0600  0.0060 ", // 28
    "22.9608486110 -29.6222500000   2.5510  -16.4700  0.1440 ", // 29
    "12.5194247220 -57.1131944440   0.2850  -26.2300  0.0000 ", // 30
    "12.2634350000 -17.5419361110  -1.1240    2.3300  0.0000 ", // 31
    "14.0637244440 -60.3729972220  -0.4260   -1.9300  0.0160 ", // 32
    " 2.1195563890  23.4624055560   1.3830  -14.8300  0.0430 ", // 33
    "18.4028686110 -34.3846472220  -0.3090  -12.4100  0.0150 ", // 34
    "14.8450961110  74.1554944440  -0.7630    1.2200  0.0310 ", // 35
    "23.0793494440  15.2052500000   0.4360   -4.2500  0.0300 ", // 36
    " 3.0379925000   4.0897027780  -0.0630   -7.8000  0.0090 ", // 37
    "14.1113752780 -36.3700083330  -4.2930  -51.9000  0.0590 ", // 38
    " 9.2199880560 -69.7172083330  -3.1080   10.7800  0.0380 ", // 39
    " 3.4053791670  49.8612055560   0.2460   -2.4600  0.0290 ", // 40
    "18.9210900000 -26.2967305560   0.0990   -5.4200  0.0000 ", // 41
    "20.4274588890 -56.7351055560   0.0820   -8.9100  0.0000 ", // 42
    " 2.5301955560  89.2640888890  19.8770    -1.520  0.0070 ", // 43
    " 7.7552627780  28.0261833330  -4.7400   -4.5900  0.0930 ", // 44
    " 7.6550313890   5.2250166670  -4.7550 -102.2900  0.2880 ", // 45
    "17.5822433330  12.5600388890   0.8220  -22.6400  0.0560 ", // 46
    "10.1395319440  11.9671916670  -1.6930    0.6400  0.0390 ", // 47
    " 5.2422966670  -8.2016611110   0.0030   -0.1300  0.0130 ", // 48
    "14.6599680560 -60.8354000000 -49.8260   69.9300  0.7516 ", // 49
    "17.1729669440 -15.7249194400   0.2600    9.5000  0.0520 ", // 50
    " 0.6751250000  56.5373500000   0.6360   -3.1900  0.0160 ", // 51
    "17.5601483330 -37.1038111110  -0.0110   -2.9200  0.0000 ", // 52
    " 6.7524641670 -16.7161083330  -3.8470 -120.5300  0.3751 ", // 53
    "13.4198852780 -11.1613083330  -0.2780   -2.8300  0.0210 ", // 54
    " 9.1332711110 -43.4326055560  -0.1720    1.2700  0.0150 ", // 55
    "18.6156477780  38.7836583330   1.7260   28.6100  0.1230 ", // 56
    "14.8479758330 -16.0417833330  -0.7340   -6.6800  0.0490 ", // 57
    " 2.5301955560  89.2640888890  19.8770    -1.520  0.0070 ", // 58
    " 2.5301955560  89.2640888890  19.8770    -1.520  0.0070 ", // 59
};

// List form of the names, printed one per line by starlistx and looked up by star number there, so
// row n must hold star n. The longest entry, " 57 > Zubenelgenubi", is 19 characters and fills the
// 20-character row together with its NUL, so no longer name fits. Row 58 is the text shown when a
// choice is invalid, and row 59 prints as a blank line.
const char starnames[STARROWS][STARNAMEWIDTH] = {
    " 0 > Acamar",         " 1 > Achernar",     " 2 > Acrux",
    " 3 > Adhara",         " 4 > Aldebaran",    " 5 > Alioth",
    " 6 > Alkaid",         " 7 > Al Na'ir",     " 8 > Alnilam",
    " 9 > Alphard",        " 10 > Alphecca",    " 11 > Alpheratz",
    " 12 > Altair",        " 13 > Ankaa",       " 14 > Antares",
    " 15 > Arcturus",      " 16 > Atria",       " 17 > Avior",
    " 18 > Bellatrix",     " 19 > Betelgeuse",  " 20 > Canopus",
    " 21 > Capella",       " 22 > Deneb",       " 23 > Denebola",
    " 24 > Diphda",        " 25 > Dubhe",       " 26 > Elnath",
    " 27 > Eltanin",       " 28 > Enif",        " 29 > Fomalhaut",
    " 30 > Gacrux",        " 31 > Gienah",      " 32 > Hadar",
    " 33 > Hamal",         " 34 > Kaus Aust.",  " 35 > Kochab",
    " 36 > Markab",        " 37 > Menkar",      " 38 > Menkent",
    " 39 > Miaplacidus",   " 40 > Mirfak",      " 41 > Nunki",
    " 42 > Peacock",       " 43 > POLARIS",     " 44 > Pollux",
    " 45 > Procyon",       " 46 > Rasalhague",  " 47 > Regulus",
    " 48 > Rigel",         " 49 > Rigil Kent.", " 50 > Sabik",
    " 51 > Schedar",       " 52 > Shaula",      " 53 > Sirius",
    " 54 > Spica",         " 55 > Suhail",      " 56 > Vega",
    " 57 > Zubenelgenubi", " 58 > DUMMY",       " ",
};

// Menu form of the names, with several names shortened such as "19=Betelgeus" and "57=Zub.elgenu".
// starlist prints row i beside rows i+20 and i+40 for i from 0 to 19. The first page line
// therefore reads 0, 20 and 40, and the last reads 19, 39 and 59. Rows 58 ("58=DUMMY") and the
// blank row 59 end the third column, and row 58 is echoed after an invalid choice.
const char starmenu[STARROWS][STARNAMEWIDTH] = {
    "0=Acamar",    "1=Achernar",     "2=Acrux",       "3=Adhara",
    "4=Aldebaran", "5=Alioth",       "6=Alkaid",      "7=Al Na'ir",
    "8=Alnilam",   "9=Alphard",      "10=Alphecca",   "11=Alpheratz",
    "12=Altair",   "13=Ankaa",       "14=Antares",    "15=Arcturus",
    "16=Atria",    "17=Avior",       "18=Bellatrix",  "19=Betelgeus",
    "20=Canopus",  "21=Capella",     "22=Deneb",      "23=Denebola",
    "24=Diphda",   "25=Dubhe",       "26=Elnath",     "27=Eltanin",
    "28=Enif",     "29=Fomalhaut",   "30=Gacrux",     "31=Gienah",
    "32=Hadar",    "33=Hamal",       "34=Kaus Aust",  "35=Kochab",
    "36=Markab",   "37=Menkar",      "38=Menkent",    "39=Miaplacid",
    "40=Mirfak",   "41=Nunki",       "42=Peacock",    "43=Polaris",
    "44=Pollux",   "45=Procyon",     "46=Rasalhague", "47=Regulus",
    "48=Rigel",    "49=Rigil Kent.", "50=Sabik",      "51=Schedar",
    "52=Shaula",   "53=Sirius",      "54=Spica",      "55=Suhail",
    "56=Vega",     "57=Zub.elgenu",  "58=DUMMY",      " ",
};

// Catalogue lookup. The whole text table is converted at every call, field by
// field in the order of its columns; nothing is cached between calls.
void starlookup(int starno, double& ra, double& dec, double& pmra,
                double& pmdec, double& parallax, double& vrad)
{
    // Five per-row arrays of 60 doubles on the stack. Every row is filled although only one row is
    // returned, so each call makes 300 field conversions.
    double ras[STARROWS], decs[STARROWS], pmras[STARROWS], pmdecs[STARROWS],
        pars[STARROWS];
    // Each row is converted in full, one field per column range. The arrays are complete before
    // starno is checked, so the loop does not depend on the requested number.
    for (int row = 0; row < STARROWS; ++row) {
        // farr60 receives the table's base pointer, the row and the column range of the field. For
        // row 12 (Altair) the five calls yield 19.8463894440 h, 8.8683416670 deg, 3.6290 s/cy,
        // 38.6300 "/cy and 0.1981". The ranges passed here must stay in step with the column
        // layout of startab.
        ras[row] = farr60(startab[0], row, 0, 13);
        decs[row] = farr60(startab[0], row, 14, 28);
        pmras[row] = farr60(startab[0], row, 29, 37);
        pmdecs[row] = farr60(startab[0], row, 38, 47);
        pars[row] = farr60(startab[0], row, 49, 55);
    }
    // A number outside the tables reads the invalid-choice row (Polaris's
    // place, no radial velocity) rather than memory beyond the arrays.
    if (starno < 0 || starno >= STARROWS) starno = STARDUMMY;
    // By this point starno lies between 0 and 59, so these reads stay inside the arrays. For
    // example, starno 60 or -1 becomes 58 and returns Polaris's place, and 59 is passed through
    // and also returns Polaris's place.
    ra = ras[starno];
    dec = decs[starno];
    pmra = pmras[starno];
    pmdec = pmdecs[starno];
    parallax = pars[starno];

    // Radial velocities (km/s, negative when approaching) are known for four
    // stars only; every other row, the marker rows included, has none.
    vrad = 0.0;
    // Each test compares against a different row number, so at most one of these four assignments
    // fires and their order does not matter. Rows 58 and 59 carry Polaris's place but keep 0,
    // because only row 43 matches.
    if (starno == 49) vrad = -22.2; // Rigil Kent.
    // Row 12 is Altair, the first star in the catalogue with a known radial velocity, -26.3 km/s.
    // Adding another star means adding one more test of this kind.
    if (starno == 12) vrad = -26.3; // Altair
    // Polaris is tested only by its own row 43. Its copies in rows 58 and 59 are reached through
    // invalid or spare numbers and fall through with 0.
    if (starno == 43) vrad = -17.0; // Polaris
    // Row 53 is Sirius, whose parallax in the table is 0.3751". This is the last of the four stars
    // given a radial velocity.
    if (starno == 53) vrad = -7.6;  // Sirius
}
