// The compiled-in catalogue and name tables: their layout, every field read
// back through the catalogue lookup, and the name rows byte for byte.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundations/foundations.h"
#include "stars/stars.h"

namespace {

// One catalogue row as the tests expect it: the two name strings and the six numbers that the
// lookup must return for that row.
struct StarRow {
    const char* listname; // the starnames row
    // The short name used by the three-column menu; five rows abbreviate or recase the list name.
    const char* menuname; // the starmenu row
    // Right ascension in hours, declination in degrees, proper motions in s/cy and "/cy, parallax
    // in ", radial velocity in km/s, the units the lookup returns before any conversion.
    double ra, dec, pmra, pmdec, parallax, vrad;
};

// The catalogue as published: names, J2000.0 places (h, deg), proper motions
// (s/cy, "/cy), parallax (") and radial velocity (km/s).
const StarRow kStars[STARROWS] = {
    {" 0 > Acamar", "0=Acamar", 2.9710266670, -40.3047138890, -0.3910, 1.9400,
     0.0280, 0},
    {" 1 > Achernar", "1=Achernar", 1.6285700000, -57.2367166670, 1.1730,
     -3.4700, 0.0230, 0},
    {" 2 > Acrux", "2=Acrux", 12.4432975000, -63.0990500000, -0.5240, -1.2100,
     0.0000, 0},
    {" 3 > Adhara", "3=Adhara", 6.9770966670, -28.9720833330, 0.0310, 0.2800,
     0.0000, 0},
    {" 4 > Aldebaran", "4=Aldebaran", 4.5986769440, 16.5092750000, 0.4390,
     -18.9700, 0.0480, 0},
    {" 5 > Alioth", "5=Alioth", 12.9004855560, 55.9598527780, 1.3280, -0.5800,
     0.0090, 0},
    {" 6 > Alkaid", "6=Alkaid", 13.7923427780, 49.3133194440, -1.2490, -1.0900,
     0.0350, 0},
    {" 7 > Al Na'ir", "7=Al Na'ir", 22.1372222220, -46.9609972220, 1.2590,
     -15.1000, 0.0510, 0},
    {" 8 > Alnilam", "8=Alnilam", 5.6035580560, -1.2019500000, 0.0060, -0.2400,
     0.0000, 0},
    {" 9 > Alphard", "9=Alphard", 9.4597908330, -8.6586527780, -0.0930, 3.2800,
     0.0170, 0},
    {" 10 > Alphecca", "10=Alphecca", 15.5781322220, 26.7147055560, 0.9060,
     -8.8600, 0.0430, 0},
    {" 11 > Alpheratz", "11=Alpheratz", 0.1397958330, 29.0904388890, 1.0390,
     -16.3300, 0.0240, 0},
    {" 12 > Altair", "12=Altair", 19.8463894440, 8.8683416670, 3.6290, 38.6300,
     0.1981, -26.3},
    {" 13 > Ankaa", "13=Ankaa", 0.4380638890, -42.3060583330, 1.8330, -39.5700,
     0.0350, 0},
    {" 14 > Antares", "14=Antares", 16.4901219440, -26.4319861110, -0.0710,
     -2.0300, 0.0190, 0},
    {" 15 > Arcturus", "15=Arcturus", 14.2610213890, 19.1824194440, -7.7140,
     -199.8400, 0.0900, 0},
    {" 16 > Atria", "16=Atria", 16.8110747220, -69.0277277780, 0.2600, -3.4000,
     0.0240, 0},
    {" 17 > Avior", "17=Avior", 8.3752313890, -59.5095861110, -0.3460, 1.4400,
     0.0000, 0},
    {" 18 > Bellatrix", "18=Bellatrix", 5.4188491670, 6.3496500000, -0.0590,
     -1.3900, 0.0260, 0},
    {" 19 > Betelgeuse", "19=Betelgeus", 5.9195297220, 7.4070416670, 0.1730,
     0.8700, 0.0050, 0},
    {" 20 > Canopus", "20=Canopus", 6.3991997220, -52.6956944440, 0.2450,
     2.0700, 0.0180, 0},
    {" 21 > Capella", "21=Capella", 5.2781536110, 45.9980277780, 0.7280,
     -42.4700, 0.0730, 0},
    {" 22 > Deneb", "22=Deneb", 20.6905325000, 45.2803638890, 0.0270, 0.2300,
     0.0000, 0},
    {" 23 > Denebola", "23=Denebola", 11.8176611110, 14.5720416670, -3.4220,
     -11.4100, 0.0760, 0},
    {" 24 > Diphda", "24=Diphda", 0.7264922220, -17.9866166670, 1.6370, 3.2500,
     0.0570, 0},
    {" 25 > Dubhe", "25=Dubhe", 11.0621294440, 61.7508944440, -1.6750, -6.6500,
     0.0310, 0},
    {" 26 > Elnath", "26=Elnath", 5.4381975000, 28.6074083330, 0.1690, -17.5100,
     0.0180, 0},
    {" 27 > Eltanin", "27=Eltanin", 17.9434352780, 51.4889472220, -0.0810,
     -1.9400, 0.0170, 0},
    {" 28 > Enif", "28=Enif", 21.7364344440, 9.8749777780, 0.2070, -0.0600,
     0.0060, 0},
    {" 29 > Fomalhaut", "29=Fomalhaut", 22.9608486110, -29.6222500000, 2.5510,
     -16.4700, 0.1440, 0},
    {" 30 > Gacrux", "30=Gacrux", 12.5194247220, -57.1131944440, 0.2850,
     -26.2300, 0.0000, 0},
    {" 31 > Gienah", "31=Gienah", 12.2634350000, -17.5419361110, -1.1240,
     2.3300, 0.0000, 0},
    {" 32 > Hadar", "32=Hadar", 14.0637244440, -60.3729972220, -0.4260, -1.9300,
     0.0160, 0},
    {" 33 > Hamal", "33=Hamal", 2.1195563890, 23.4624055560, 1.3830, -14.8300,
     0.0430, 0},
    {" 34 > Kaus Aust.", "34=Kaus Aust", 18.4028686110, -34.3846472220, -0.3090,
     -12.4100, 0.0150, 0},
    {" 35 > Kochab", "35=Kochab", 14.8450961110, 74.1554944440, -0.7630, 1.2200,
     0.0310, 0},
    {" 36 > Markab", "36=Markab", 23.0793494440, 15.2052500000, 0.4360, -4.2500,
     0.0300, 0},
    {" 37 > Menkar", "37=Menkar", 3.0379925000, 4.0897027780, -0.0630, -7.8000,
     0.0090, 0},
    {" 38 > Menkent", "38=Menkent", 14.1113752780, -36.3700083330, -4.2930,
     -51.9000, 0.0590, 0},
    {" 39 > Miaplacidus", "39=Miaplacid", 9.2199880560, -69.7172083330, -3.1080,
     10.7800, 0.0380, 0},
    {" 40 > Mirfak", "40=Mirfak", 3.4053791670, 49.8612055560, 0.2460, -2.4600,
     0.0290, 0},
    {" 41 > Nunki", "41=Nunki", 18.9210900000, -26.2967305560, 0.0990, -5.4200,
     0.0000, 0},
    {" 42 > Peacock", "42=Peacock", 20.4274588890, -56.7351055560, 0.0820,
     -8.9100, 0.0000, 0},
    {" 43 > POLARIS", "43=Polaris", 2.5301955560, 89.2640888890, 19.8770,
     -1.520, 0.0070, -17.0},
    {" 44 > Pollux", "44=Pollux", 7.7552627780, 28.0261833330, -4.7400, -4.5900,
     0.0930, 0},
    {" 45 > Procyon", "45=Procyon", 7.6550313890, 5.2250166670, -4.7550,
     -102.2900, 0.2880, 0},
    {" 46 > Rasalhague", "46=Rasalhague", 17.5822433330, 12.5600388890, 0.8220,
     -22.6400, 0.0560, 0},
    {" 47 > Regulus", "47=Regulus", 10.1395319440, 11.9671916670, -1.6930,
     0.6400, 0.0390, 0},
    {" 48 > Rigel", "48=Rigel", 5.2422966670, -8.2016611110, 0.0030, -0.1300,
     0.0130, 0},
    {" 49 > Rigil Kent.", "49=Rigil Kent.", 14.6599680560, -60.8354000000,
     -49.8260, 69.9300, 0.7516, -22.2},
    {" 50 > Sabik", "50=Sabik", 17.1729669440, -15.7249194400, 0.2600, 9.5000,
     0.0520, 0},
    {" 51 > Schedar", "51=Schedar", 0.6751250000, 56.5373500000, 0.6360,
     -3.1900, 0.0160, 0},
    {" 52 > Shaula", "52=Shaula", 17.5601483330, -37.1038111110, -0.0110,
     -2.9200, 0.0000, 0},
    {" 53 > Sirius", "53=Sirius", 6.7524641670, -16.7161083330, -3.8470,
     -120.5300, 0.3751, -7.6},
    {" 54 > Spica", "54=Spica", 13.4198852780, -11.1613083330, -0.2780, -2.8300,
     0.0210, 0},
    {" 55 > Suhail", "55=Suhail", 9.1332711110, -43.4326055560, -0.1720, 1.2700,
     0.0150, 0},
    {" 56 > Vega", "56=Vega", 18.6156477780, 38.7836583330, 1.7260, 28.6100,
     0.1230, 0},
    {" 57 > Zubenelgenubi", "57=Zub.elgenu", 14.8479758330, -16.0417833330,
     -0.7340, -6.6800, 0.0490, 0},
    {" 58 > DUMMY", "58=DUMMY", 2.5301955560, 89.2640888890, 19.8770, -1.520,
     0.0070, 0},
    {" ", " ", 2.5301955560, 89.2640888890, 19.8770, -1.520, 0.0070, 0},
};

// Exact equality throughout: the lookup must yield the same double the compiler makes from each
// literal, so any rounding in the parse of the table text shows up here.
TEST(StarCatalogue, EveryFieldOfEveryRowReadsBack)
{
    for (int s = 0; s < STARROWS; ++s) {
        SCOPED_TRACE("star " + std::to_string(s));
        // The -1 fill makes any output the lookup leaves unwritten fail, since no row holds -1 in
        // any field.
        double ra = -1, dec = -1, pmra = -1, pmdec = -1, par = -1, vr = -1;
        starlookup(s, ra, dec, pmra, pmdec, par, vr);
        EXPECT_EQ(ra, kStars[s].ra);
        EXPECT_EQ(dec, kStars[s].dec);
        EXPECT_EQ(pmra, kStars[s].pmra);
        EXPECT_EQ(pmdec, kStars[s].pmdec);
        EXPECT_EQ(par, kStars[s].parallax);
        EXPECT_EQ(vr, kStars[s].vrad);
    }
}

// Row 0 reads as: blank at 0, right ascension at 1 to 12, declination at 14 to 27, motion in right
// ascension at 30 to 36, motion in declination at 41 to 46, parallax at 49 to 54, blank at 55.
// Radial velocity has no column in this text.
TEST(StarCatalogue, RowsKeepTheirFixedColumns)
{
    // Row 0 as it stands, then the layout of every row: each field ends at
    // its fixed column, the separating columns are blank, and NUL fills the
    // row after column 55.
    EXPECT_EQ(std::string(startab[0]),
              " 2.9710266670 -40.3047138890  -0.3910    1.9400  0.0280 ");
    for (int s = 0; s < STARROWS; ++s) {
        SCOPED_TRACE("row " + std::to_string(s));
        const char* row = startab[s];
        // 47 and 48 are both blank, so the parallax field starts no earlier than 49.
        for (int col : {13, 28, 37, 47, 48, 55})
            EXPECT_EQ(row[col], ' ') << col;
        // The last column of each field must be a digit, so every field carries its full count of
        // decimals.
        for (int col : {12, 27, 36, 46, 54})
            EXPECT_TRUE(row[col] >= '0' && row[col] <= '9') << col;
        // Everything past column 55 up to the row width must be NUL, so no row carries stray text
        // after its last field.
        for (int col = 56; col < STARTABWIDTH; ++col)
            EXPECT_EQ(row[col], '\0') << col;
        // Fields read straight from the text agree with the lookup.
        EXPECT_EQ(farr60(startab[0], s, 0, 13), kStars[s].ra);
        // Both calls pass the table's start with the row number, so the row is found from the base
        // pointer; columns 49 to 55 span the parallax field and its trailing blank.
        EXPECT_EQ(farr60(startab[0], s, 49, 55), kStars[s].parallax);
    }
    // Polaris's motion in declination is written with three decimals.
    EXPECT_EQ(std::string(startab[43] + 38, 9), "   -1.520");
    // Rows 58 and 59 must equal Polaris's row across the full width, padding included.
    EXPECT_EQ(std::memcmp(startab[58], startab[43], STARTABWIDTH), 0);
    EXPECT_EQ(std::memcmp(startab[59], startab[43], STARTABWIDTH), 0);
}

// The nine-decimal literals here denote the same doubles as the ten-decimal ones in the table,
// since the dropped digit is a trailing zero.
TEST(StarCatalogue, LookupOfAcamar)
{
    double ra, dec, pmra, pmdec, par, vr;
    starlookup(0, ra, dec, pmra, pmdec, par, vr);
    EXPECT_EQ(ra, 2.971026667);
    EXPECT_EQ(dec, -40.304713889);
    EXPECT_EQ(pmra, -0.391);
    EXPECT_EQ(pmdec, 1.94);
    EXPECT_EQ(par, 0.028);
    EXPECT_EQ(vr, 0.0);
}

// The markers share all five text fields with Polaris, yet read a radial velocity of 0 where
// Polaris reads -17, so the radial velocity comes from somewhere other than the text rows.
TEST(StarCatalogue, MarkerRowsGivePolarisWithoutRadialVelocity)
{
    double p[6], m[6];
    starlookup(43, p[0], p[1], p[2], p[3], p[4], p[5]);
    EXPECT_EQ(p[5], -17.0);
    for (int s : {58, 59}) {
        starlookup(s, m[0], m[1], m[2], m[3], m[4], m[5]);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(m[i], p[i]) << s << " field " << i;
        EXPECT_EQ(m[5], 0.0) << s;
    }
}

// A zero parallax gives these ten stars no parallax shift in starseph and a zero perspective
// factor, because that factor is the product of time, radial velocity and parallax.
TEST(StarCatalogue, TenZeroParallaxesAndFourRadialVelocities)
{
    std::string zeropar, moving;
    // Only rows 0 to 57; the two marker rows are left out.
    for (int s = 0; s < 58; ++s) {
        double ra, dec, pmra, pmdec, par, vr;
        starlookup(s, ra, dec, pmra, pmdec, par, vr);
        if (par == 0.0) zeropar += std::string(starmenu[s]) + ";";
        // std::to_string prints six decimals, hence the expected "-26.300000".
        if (vr != 0.0)
            moving += std::to_string(s) + ":" + std::to_string(vr) + ";";
    }
    // Names are collected in row order, so the expected string lists them by ascending number.
    EXPECT_EQ(
        zeropar,
        "2=Acrux;3=Adhara;8=Alnilam;17=Avior;22=Deneb;30=Gacrux;31=Gienah;"
        "41=Nunki;42=Peacock;52=Shaula;");
    EXPECT_EQ(moving,
              "12:-26.300000;43:-17.000000;49:-22.200000;53:-7.600000;");
}

// Numbers below 0 or above 59 must match row 58 in all six fields, radial velocity included.
TEST(StarCatalogue, OutOfRangeNumberReadsTheMarkerRow)
{
    double a[6], b[6];
    starlookup(58, a[0], a[1], a[2], a[3], a[4], a[5]);
    for (int s : {-1, 60, 1000}) {
        starlookup(s, b[0], b[1], b[2], b[3], b[4], b[5]);
        for (int i = 0; i < 6; ++i) EXPECT_EQ(b[i], a[i]) << s;
    }
}

// Each expected row is zeroed before the copy, so the comparison also requires NUL from the end of
// the name to the full name width; each name and its NUL must fit in that width.
TEST(StarNames, BothTablesByteForByte)
{
    for (int s = 0; s < STARROWS; ++s) {
        SCOPED_TRACE("row " + std::to_string(s));
        char want[STARNAMEWIDTH];
        std::memset(want, 0, sizeof want);
        std::strcpy(want, kStars[s].listname);
        EXPECT_EQ(std::memcmp(starnames[s], want, STARNAMEWIDTH), 0)
            << starnames[s];
        std::memset(want, 0, sizeof want);
        std::strcpy(want, kStars[s].menuname);
        EXPECT_EQ(std::memcmp(starmenu[s], want, STARNAMEWIDTH), 0)
            << starmenu[s];
    }
    EXPECT_STREQ(starnames[43], " 43 > POLARIS");
    EXPECT_STREQ(starmenu[43], "43=Polaris");
    // Gives the longest list name's length, which the name width must exceed.
    EXPECT_EQ(std::strlen(starnames[57]), 19u); // " 57 > Zubenelgenubi"
    EXPECT_STREQ(starnames[58], " 58 > DUMMY");
    EXPECT_STREQ(starmenu[58], "58=DUMMY");
    // The spare row is a single space in both tables.
    EXPECT_STREQ(starnames[59], " ");
    EXPECT_STREQ(starmenu[59], " ");
}

// The name after "> " in the list table is set against the name after "=" in the menu table.
TEST(StarNames, MenuNamesDifferFromListNamesInFiveRows)
{
    std::string differ;
    for (int s = 0; s < 58; ++s) {
        // Each of rows 0 to 57 holds "> " and "=", so neither search returns null here.
        const char* list = std::strstr(starnames[s], "> ") + 2;
        const char* menu = std::strchr(starmenu[s], '=') + 1;
        // The comparison is case-sensitive, so "Polaris" counts against "POLARIS" even though only
        // its case differs.
        if (std::strcmp(list, menu) != 0) differ += std::string(menu) + ";";
    }
    EXPECT_EQ(differ, "Betelgeus;Kaus Aust;Miaplacid;Polaris;Zub.elgenu;");
}

} // namespace
