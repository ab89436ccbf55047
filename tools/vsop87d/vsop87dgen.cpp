// Generator of the compiled-in VSOP87D tables.
//
// Reads the published series of one body, one row "coord power A B C" per
// line in published order, checks it against everything the series library
// relies on (row counts per power, the place and signed value of every
// constant row, identifying rows, value ranges, table order properties) and
// writes one C++ table per coordinate. The numbers are written as the decimal
// text of the data file, so that the compiler reads the same doubles.
#include "vsop87dgen.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <utility>
#include <vector>

const char* const vsop87dbodies[5] = {"earth", "venus", "mars", "jupiter",
                                      "saturn"};

namespace {

const double twopi = 3.141592653589793 + 3.141592653589793;
const char* const negphase = "3.14159265359";

struct row {
    int line;             // line number in the data file
    std::string a, b, c;  // the decimal text as published
    double av, bv, cv;    // the doubles
    long long ai, bi, ci; // the values in units of 1e-11 (exact)
    int adec, bdec, cdec; // number of decimals of each text
    bool constant;        // frequency 0
    double value;         // signed value of a constant row
};

// table[coord][power] = rows in file order
typedef std::vector<row> powerlist;
typedef std::map<char, std::vector<powerlist>> tables;

// Parses a plain decimal "digits[.digits]"; fills the exact value in units
// of 1e-11 when it has at most 11 decimals.
bool parsedecimal(const std::string& s, double& v, long long& scaled,
                  int& decimals)
{
    size_t i = 0;
    long long ip = 0;
    if (s.empty()) return false;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        if (ip > 100000000LL) return false;
        ip = ip * 10 + (s[i] - '0');
        ++i;
    }
    if (i == 0) return false;
    long long fp = 0;
    decimals = 0;
    if (i < s.size()) {
        if (s[i] != '.') return false;
        ++i;
        if (i == s.size()) return false;
        while (i < s.size()) {
            if (s[i] < '0' || s[i] > '9') return false;
            if (decimals < 11) fp = fp * 10 + (s[i] - '0');
            ++decimals;
            ++i;
        }
    }
    for (int d = decimals; d < 11; ++d) fp *= 10;
    scaled = ip * 100000000000LL + fp;
    v = std::strtod(s.c_str(), nullptr);
    return true;
}

double num(const char* s) { return std::strtod(s, nullptr); }

long long scaled(const char* s)
{
    double v;
    long long x = 0;
    int d;
    if (!parsedecimal(s, v, x, d) || d > 11) {
        std::fprintf(stderr, "vsop87d: bad built-in decimal %s\n", s);
        std::abort();
    }
    return x;
}

struct constcheck {
    char coord;
    int power;
    int place;         // 1-based place in the power list
    const char* value; // signed value
};

struct rowcheck {
    char coord;
    int power;
    int place; // 1-based place in the power list
    const char* a;
    const char* b;
    const char* c;
};

struct bodycheck {
    const char* body;
    const char* name; // the body as named in comments
    int counts[3][6]; // rows per power for L, B, R; -1 past the highest power
    std::vector<constcheck> consts;
    std::vector<rowcheck> rows;
};

// clang-format off
const bodycheck checks[5] = {
    {"earth", "the Earth",
     {{559, 341, 142, 22, 11, 5}, {184, 99, 49, 11, 5, -1}, {526, 292, 139, 27, 10, 3}},
     {{'L', 0, 1, "1.75347045673"}, {'L', 1, 1, "6283.31966747491"}, {'L', 2, 1, "0.0005291887"},
      {'L', 3, 2, "0.00000034955"}, {'L', 4, 1, "-0.00000114084"}, {'L', 5, 1, "-0.00000000878"},
      {'B', 0, 61, "-0.00000001039"}, {'B', 1, 44, "0.00000000143"},
      {'R', 0, 1, "1.00013988799"}, {'R', 1, 3, "-0.00000702215"}, {'R', 2, 3, "-0.00000012341"},
      {'R', 3, 3, "0.00000000774"}},
     {{'L', 0, 2, "0.03341656456", "4.66925680417", "6283.0758499914"},
      {'L', 0, 3, "0.00034894275", "4.62610241759", "12566.1516999828"},
      {'L', 0, 559, "0.00000000049", "2.44790934886", "13613.804277336"},
      {'L', 1, 2, "0.00206058863", "2.67823455584", "6283.0758499914"},
      {'L', 5, 5, "0.00000000005", "1.75600058765", "18849.2275499742"},
      {'B', 0, 1, "0.0000027962", "3.19870156017", "84334.66158130829"},
      {'B', 0, 2, "0.00000101643", "5.42248619256", "5507.5532386674"},
      {'B', 0, 184, "0.00000000039", "3.1123991069", "96900.81328129109"},
      {'B', 4, 1, "0.00000000004", "0.79662198849", "6438.4962494256"},
      {'R', 0, 2, "0.01670699626", "3.09846350771", "6283.0758499914"},
      {'R', 0, 3, "0.00013956023", "3.0552460962", "12566.1516999828"},
      {'R', 0, 526, "0.0000000005", "6.15760345261", "78051.34191383338"},
      {'R', 5, 3, "0.00000000001", "0.38068797142", "18849.2275499742"}}},
    {"venus", "Venus",
     {{367, 215, 70, 9, 5, 5}, {210, 133, 59, 15, 5, 4}, {330, 180, 63, 7, 3, 2}},
     {{'L', 0, 1, "3.17614666774"}, {'L', 1, 1, "10213.52943052898"}, {'L', 2, 1, "0.00054127076"},
      {'L', 3, 3, "2.6023e-07"}, {'L', 4, 1, "-1.14016e-06"}, {'L', 5, 1, "-8.74e-09"},
      {'B', 0, 3, "-0.00032814918"}, {'B', 1, 4, "1.99162e-06"}, {'B', 2, 2, "2.81739e-06"},
      {'B', 3, 2, "-1.9952e-07"}, {'B', 4, 4, "-2.14e-09"}, {'B', 5, 2, "3.9e-10"},
      {'R', 0, 1, "0.72334820905"}, {'R', 1, 3, "-2.33998e-06"}, {'R', 2, 3, "1.3059e-07"},
      {'R', 3, 3, "-1.12e-09"}, {'R', 4, 3, "-6e-11"}},
     {{'L', 0, 2, "0.01353968419", "5.59313319619", "10213.285546211"},
      {'L', 1, 2, "0.00095707712", "2.46424448979", "10213.285546211"},
      {'L', 2, 2, "3.89146e-05", "0.34514360047", "10213.285546211"},
      {'L', 3, 1, "1.35742e-06", "4.80389020993", "10213.285546211"},
      {'L', 4, 2, "3.209e-08", "5.20514170164", "20426.571092422"},
      {'L', 5, 2, "1.17e-09", "0.54643013", "20426.571092422"},
      {'L', 5, 3, "1.18e-09", "1.90548541922", "10213.285546211"},
      {'B', 0, 1, "0.05923638472", "0.26702775813", "10213.285546211"},
      {'B', 1, 1, "0.00513347602", "1.80364310797", "10213.285546211"},
      {'B', 2, 1, "0.00022377665", "3.38509143877", "10213.285546211"},
      {'B', 3, 1, "6.46671e-06", "4.99166565277", "10213.285546211"},
      {'B', 4, 1, "1.4102e-07", "0.31537190181", "10213.285546211"},
      {'B', 5, 1, "2.39e-09", "2.05201727566", "10213.285546211"},
      {'R', 0, 2, "0.00489824185", "4.02151832268", "10213.285546211"},
      {'R', 1, 1, "0.00034551039", "0.89198710598", "10213.285546211"},
      {'R', 2, 1, "1.406587e-05", "5.0636639519", "10213.285546211"},
      {'R', 3, 1, "4.9582e-07", "3.2226355452", "10213.285546211"},
      {'R', 4, 1, "5.73e-09", "0.9222969782", "10213.285546211"},
      {'R', 5, 1, "4.5e-10", "0.30032866722", "10213.285546211"}}},
    {"mars", "Mars",
     {{1217, 686, 310, 129, 36, 15}, {441, 287, 130, 41, 11, 5}, {1118, 596, 313, 111, 28, 9}},
     {{'L', 0, 1, "6.20347711583"}, {'L', 1, 1, "3340.85627474342"}, {'L', 2, 2, "0.00054187645"},
      {'L', 3, 6, "2.5994e-07"}, {'L', 4, 1, "-1.13969e-06"}, {'L', 5, 2, "-8.68e-09"},
      {'B', 0, 3, "0.00289104742"}, {'B', 1, 2, "-0.0001411603"}, {'B', 2, 2, "-4.986799e-05"},
      {'B', 3, 2, "4.2611e-07"}, {'B', 4, 2, "1.3369e-07"}, {'B', 5, 5, "7e-11"},
      {'R', 0, 1, "1.53033488276"}, {'R', 1, 3, "0.000128772"}, {'R', 2, 6, "-5.2396e-07"},
      {'R', 3, 6, "-4.693e-08"}, {'R', 4, 9, "1.48e-09"}, {'R', 5, 9, "-1.2e-10"}},
     {{'L', 0, 2, "0.186563681", "5.05037100303", "3340.6124266998"},
      {'L', 1, 2, "0.01458227051", "3.60426053609", "3340.6124266998"},
      {'L', 2, 1, "0.00058015791", "2.04979463279", "3340.6124266998"},
      {'L', 3, 1, "1.482423e-05", "0.44434694876", "3340.6124266998"},
      {'L', 4, 2, "2.8725e-07", "5.63662412043", "6681.2248533996"},
      {'L', 5, 1, "7.1e-09", "4.04089996521", "6681.2248533996"},
      {'B', 0, 1, "0.03197134986", "3.76832042432", "3340.6124266998"},
      {'B', 1, 1, "0.00350068845", "5.36847836211", "3340.6124266998"},
      {'B', 2, 1, "0.0001672669", "0.60221392419", "3340.6124266998"},
      {'B', 3, 1, "6.06506e-06", "1.98050633529", "3340.6124266998"},
      {'B', 4, 1, "1.1334e-07", "3.45724352586", "3340.6124266998"},
      {'B', 5, 1, "4.57e-09", "4.86794125358", "3340.6124266998"},
      {'R', 0, 2, "0.14184953153", "3.47971283519", "3340.6124266998"},
      {'R', 1, 1, "0.0110743334", "2.0325052495", "3340.6124266998"},
      {'R', 2, 1, "0.00044242247", "0.47930603943", "3340.6124266998"},
      {'R', 3, 1, "1.113107e-05", "5.14987350142", "3340.6124266998"},
      {'R', 4, 1, "1.9552e-07", "3.58211650473", "3340.6124266998"},
      {'R', 5, 1, "4.76e-09", "2.47617204701", "6681.2248533996"}}},
    {"jupiter", "Jupiter",
     {{760, 369, 191, 109, 45, 10}, {249, 141, 81, 42, 12, 5}, {745, 381, 190, 98, 46, 9}},
     {{'L', 0, 1, "0.59954691495"}, {'L', 1, 1, "529.93480757497"}, {'L', 2, 3, "0.0003896555"},
      {'L', 3, 9, "4.4378e-07"}, {'L', 4, 3, "-1.14019e-06"}, {'L', 5, 7, "-8.45e-09"},
      {'B', 0, 3, "0.00110090358"}, {'B', 1, 5, "-1.694232e-05"}, {'B', 2, 3, "-8.13244e-06"},
      {'B', 3, 9, "-2.798e-08"}, {'B', 4, 4, "3.422e-08"},
      {'R', 0, 1, "5.20887429471"}, {'R', 1, 5, "0.00041390257"}, {'R', 2, 11, "-4.9792e-06"},
      {'R', 3, 8, "-8.9729e-07"}, {'R', 4, 22, "1.697e-08"}},
     {{'L', 0, 2, "0.09695898711", "5.06191793105", "529.6909650946"},
      {'L', 0, 3, "0.00573610145", "1.44406205976", "7.1135470008"},
      {'L', 0, 4, "0.0030638918", "5.41734729976", "1059.3819301892"},
      {'L', 0, 5, "0.0009717828", "4.14264708819", "632.7837393132"},
      {'L', 0, 760, "7.9e-10", "2.9060220289", "2114.8317071153"},
      {'L', 1, 2, "0.00489741194", "4.22066689928", "529.6909650946"},
      {'L', 2, 1, "0.00047233598", "4.32148323554", "7.1135470008"},
      {'L', 3, 1, "6.501665e-05", "2.59862880482", "7.1135470008"},
      {'L', 4, 1, "6.69483e-06", "0.8528242109", "7.1135470008"},
      {'L', 5, 1, "4.9577e-07", "5.25658966184", "7.1135470008"},
      {'B', 0, 1, "0.02268615703", "3.55852606718", "529.6909650946"},
      {'B', 0, 2, "0.00109971634", "3.90809347389", "1059.3819301892"},
      {'B', 0, 249, "9.5e-10", "1.66362447044", "1151.4290041439"},
      {'B', 1, 1, "0.00177351787", "5.70166488486", "529.6909650946"},
      {'B', 2, 1, "8.094051e-05", "1.46322843658", "529.6909650946"},
      {'B', 3, 1, "2.51624e-06", "3.38087923084", "529.6909650946"},
      {'B', 4, 1, "1.505e-07", "4.52956999637", "522.5774180938"},
      {'B', 5, 1, "1.445e-08", "0.09198554072", "522.5774180938"},
      {'R', 0, 2, "0.2520932702", "3.49108640015", "529.6909650946"},
      {'R', 0, 3, "0.00610599902", "3.84115365602", "1059.3819301892"},
      {'R', 0, 745, "5.09e-09", "5.53328407404", "1128.534454464"},
      {'R', 1, 1, "0.01271801596", "2.64937511122", "529.6909650946"},
      {'R', 2, 1, "0.00079644833", "1.35865896596", "529.6909650946"},
      {'R', 3, 1, "3.519257e-05", "6.05800633846", "529.6909650946"},
      {'R', 4, 1, "1.28628e-06", "0.08419309557", "536.8045120954"},
      {'R', 5, 1, "1.1188e-07", "4.75249399945", "536.8045120954"},
      {'R', 5, 9, "1.033e-08", "4.50671820436", "529.6909650946"}}},
    {"saturn", "Saturn",
     {{1152, 642, 321, 148, 68, 27}, {500, 260, 111, 58, 26, 11}, {1205, 639, 342, 157, 64, 28}},
     {{'L', 0, 1, "0.87401354029"}, {'L', 1, 1, "213.54295595986"}, {'L', 2, 3, "0.00090592251"},
      {'L', 3, 38, "-3.701e-08"}, {'L', 4, 6, "-1.13953e-06"}, {'L', 5, 15, "-1.007e-08"},
      {'B', 0, 3, "0.00084745939"}, {'B', 1, 2, "-0.00049478641"}, {'B', 2, 4, "0.00001346067"},
      {'B', 3, 3, "0.00000398051"}, {'B', 4, 4, "-0.00000011844"}, {'B', 5, 4, "-0.00000000967"},
      {'R', 0, 1, "9.55758135801"}, {'R', 1, 5, "-0.0018626154"}, {'R', 2, 14, "0.00002326801"},
      {'R', 3, 11, "0.00000393174"}, {'R', 4, 25, "-0.00000009552"}, {'R', 5, 22, "0.00000001678"}},
     {{'L', 0, 2, "0.1110765978", "3.96205090194", "213.299095438"},
      {'L', 0, 3, "0.01414150958", "4.58581515873", "7.1135470008"},
      {'L', 0, 4, "0.00398379386", "0.52112025957", "206.1855484372"},
      {'L', 0, 1152, "7.2e-10", "5.15715918322", "110.1581371096"},
      {'L', 1, 2, "0.01296855005", "1.82820544701", "213.299095438"},
      {'L', 2, 1, "0.00116441181", "1.17987850633", "7.1135470008"},
      {'L', 3, 1, "0.00016038734", "5.73945377424", "7.1135470008"},
      {'L', 4, 1, "1.661894e-05", "3.99826248978", "7.1135470008"},
      {'L', 5, 1, "1.23615e-06", "2.25923345732", "7.1135470008"},
      {'L', 5, 27, "1.02e-09", "0.49450039082", "117.3198682202"},
      {'B', 0, 1, "0.0433067804", "3.60284428399", "213.299095438"},
      {'B', 0, 2, "0.00240348303", "2.8523848939", "426.598190876"},
      {'B', 0, 4, "0.00030863357", "3.48441504465", "220.4126424388"},
      {'B', 0, 5, "0.00034116063", "0.57297307844", "206.1855484372"},
      {'B', 0, 500, "0.00000000083", "0.11133738383", "402.2191684878"},
      {'B', 1, 1, "0.00397554998", "5.33289992556", "213.299095438"},
      {'B', 1, 3, "0.00018571607", "6.09919206378", "426.598190876"},
      {'B', 1, 4, "0.00014800587", "2.3058606052", "206.1855484372"},
      {'B', 1, 260, "0.00000000087", "2.71469794199", "617.8058857862"},
      {'B', 2, 1, "0.00020629977", "0.50482422817", "213.299095438"},
      {'B', 2, 2, "0.00003719555", "3.99833475829", "206.1855484372"},
      {'B', 2, 3, "0.00001627158", "6.181899395", "220.4126424388"},
      {'B', 2, 111, "0.00000000072", "5.47328223678", "337.732510659"},
      {'B', 3, 1, "0.00000666252", "1.99006340181", "213.299095438"},
      {'B', 3, 2, "0.0000063235", "5.69778316807", "206.1855484372"},
      {'B', 3, 4, "0.00000187838", "4.33779804809", "220.4126424388"},
      {'B', 3, 58, "0.00000000084", "4.10158366806", "224.3447957019"},
      {'B', 4, 1, "0.00000080384", "1.11918414679", "206.1855484372"},
      {'B', 4, 2, "0.0000003166", "3.12218745098", "213.299095438"},
      {'B', 4, 3, "0.00000017143", "2.48073200414", "220.4126424388"},
      {'B', 4, 26, "0.00000000115", "0.44589613974", "110.2063212194"},
      {'B', 5, 1, "0.00000007895", "2.81927558645", "206.1855484372"},
      {'B', 5, 2, "0.00000001014", "0.5118721027", "220.4126424388"},
      {'B', 5, 3, "0.00000000772", "2.99484124049", "199.0720014364"},
      {'B', 5, 11, "0.00000000089", "0.5839686453", "213.299095438"},
      {'R', 0, 2, "0.52921382465", "2.39226219733", "213.299095438"},
      {'R', 0, 3, "0.01873679934", "5.23549605091", "206.1855484372"},
      {'R', 0, 844, "0.00000001752", "5.21532265401", "25448.00585526019"},
      {'R', 0, 872, "0.00000001489", "4.10155671855", "77837.11123384659"},
      {'R', 0, 1015, "0.00000001122", "5.7216130664", "78263.70942472259"},
      {'R', 0, 1205, "0.00000000735", "3.05650026582", "66.9172920411"},
      {'R', 1, 1, "0.06182981282", "0.25843515034", "213.299095438"},
      {'R', 1, 2, "0.00506577574", "0.71114650941", "206.1855484372"},
      {'R', 1, 3, "0.00341394136", "5.7963577396", "426.598190876"},
      {'R', 1, 523, "0.00000001249", "2.97028182853", "51749.20809227239"},
      {'R', 1, 639, "0.00000000721", "1.62872794201", "2200.5159935946"},
      {'R', 2, 1, "0.00436902464", "4.78671673044", "213.299095438"},
      {'R', 2, 2, "0.0007192276", "2.50069994874", "206.1855484372"},
      {'R', 2, 3, "0.00049766792", "4.9716815087", "220.4126424388"},
      {'R', 2, 342, "0.00000000745", "6.22304530635", "1269.4996318895"},
      {'R', 3, 1, "0.00020315005", "3.02186626038", "213.299095438"},
      {'R', 3, 2, "0.00008923581", "3.19144205755", "220.4126424388"},
      {'R', 3, 3, "0.00006908677", "4.35174889353", "206.1855484372"},
      {'R', 3, 157, "0.00000000691", "3.13193109668", "56.6223513026"},
      {'R', 4, 1, "0.0000120205", "1.41499446465", "220.4126424388"},
      {'R', 4, 2, "0.00000707796", "1.16153570102", "213.299095438"},
      {'R', 4, 3, "0.00000516121", "6.2397356833", "206.1855484372"},
      {'R', 4, 64, "0.00000000716", "1.11042181341", "1169.5882514086"},
      {'R', 5, 1, "0.00000128612", "5.91282565136", "220.4126424388"},
      {'R', 5, 2, "0.00000032273", "0.69256228602", "7.1135470008"},
      {'R', 5, 3, "0.00000026698", "5.91428528629", "227.5261894396"},
      {'R', 5, 28, "0.00000000837", "5.04769794123", "124.433415221"}}},
};
// clang-format on

const char coordnames[3] = {'L', 'B', 'R'};

struct checker {
    std::ostringstream err;
    int faults = 0;
    void fail(const std::string& what)
    {
        err << what << "\n";
        ++faults;
    }
};

std::string where(char coord, int power, int place)
{
    std::ostringstream s;
    s << coord << power << " row " << place;
    return s.str();
}

const row* rowat(const tables& t, char coord, int power, int place, checker& ck)
{
    auto it = t.find(coord);
    if (it == t.end() || power >= (int)it->second.size() || place < 1 ||
        place > (int)it->second[power].size()) {
        ck.fail(where(coord, power, place) + ": no such row");
        return nullptr;
    }
    return &it->second[power][place - 1];
}

// Value of a 1e-11 scaled decimal in the table text versus an expected decimal.
void expectscaled(const row* r, char field, const char* expected,
                  const std::string& at, checker& ck)
{
    if (!r) return;
    long long have = field == 'A' ? r->ai : field == 'B' ? r->bi : r->ci;
    int dec = field == 'A' ? r->adec : field == 'B' ? r->bdec : r->cdec;
    if (dec > 11 || have != scaled(expected))
        ck.fail(at + ": " + field + " is not " + expected);
}

void expectamplitude(const tables& t, char coord, int power, int place,
                     const char* a, checker& ck)
{
    const row* r = rowat(t, coord, power, place, ck);
    if (r && r->av != num(a))
        ck.fail(where(coord, power, place) + ": amplitude is not " + a);
}

void expectfrequency(const tables& t, char coord, int power, int place,
                     const char* c, checker& ck)
{
    const row* r = rowat(t, coord, power, place, ck);
    if (r && r->cv != num(c))
        ck.fail(where(coord, power, place) + ": frequency is not " + c);
}

// Checks the frequency of a row against an integer combination of the mean
// motions of Mercury ... Neptune (exact, in units of 1e-11), less an offset.
void expectcombination(const tables& t, char coord, int power, int place,
                       const int n[8], long long offset, checker& ck)
{
    static const char* const motions[8] = {
        "26087.9031415742", "10213.285546211", "6283.0758499914",
        "3340.6124266998",  "529.6909650946",  "213.299095438",
        "74.7815985673",    "38.1330356378"};
    const row* r = rowat(t, coord, power, place, ck);
    if (!r) return;
    long long sum = -offset;
    for (int i = 0; i < 8; ++i) sum += n[i] * scaled(motions[i]);
    if (r->cdec > 11 || r->ci != sum)
        ck.fail(where(coord, power, place) + ": frequency " + r->c +
                " is not the expected combination of mean motions");
}

// Number of neighbouring pairs where the second amplitude is the larger one:
// over all rows (a constant row by its magnitude) or over periodic rows only.
int rises(const powerlist& p, bool periodiconly)
{
    int n = 0;
    double prev = -1;
    for (const row& r : p) {
        if (periodiconly && r.constant) continue;
        if (prev >= 0 && r.av > prev) ++n;
        prev = r.av;
    }
    return n;
}

void frequencyrange(const tables& t, char coord, const char* lo, const char* hi,
                    checker& ck)
{
    double mn = 1e300, mx = 0;
    for (const powerlist& p : t.at(coord))
        for (const row& r : p)
            if (!r.constant) {
                if (r.cv < mn) mn = r.cv;
                if (r.cv > mx) mx = r.cv;
            }
    if (mn != num(lo) || mx != num(hi))
        ck.fail(std::string(1, coord) + ": frequencies do not run from " + lo +
                " to " + hi);
}

void fieldrange(const tables& t, char coord, char field, const char* lo,
                const char* hi, checker& ck)
{
    double mn = 1e300, mx = -1e300;
    for (const powerlist& p : t.at(coord))
        for (const row& r : p)
            if (!r.constant) {
                double v = field == 'A' ? r.av : field == 'B' ? r.bv : r.cv;
                if (v < mn) mn = v;
                if (v > mx) mx = v;
            }
    if (mn != num(lo) || mx != num(hi))
        ck.fail(std::string(1, coord) + ": " + field + " does not run from " +
                lo + " to " + hi);
}

// No two periodic rows of one power list share a frequency.
void distinctfrequencies(const tables& t, char coord, checker& ck)
{
    const std::vector<powerlist>& ps = t.at(coord);
    for (size_t k = 0; k < ps.size(); ++k) {
        std::set<long long> seen;
        for (const row& r : ps[k])
            if (!r.constant && !seen.insert(r.ci).second)
                ck.fail(std::string(1, coord) + std::to_string(k) +
                        ": frequency " + r.c + " occurs twice");
    }
}

// The first periodic row of every power is the largest of its list (or the
// given place where the data says otherwise).
void largestrow(const tables& t, char coord, int power, int place, checker& ck)
{
    const powerlist& p = t.at(coord)[power];
    int best = 0;
    double a = -1;
    for (size_t i = 0; i < p.size(); ++i)
        if (!p[i].constant && p[i].av > a) {
            a = p[i].av;
            best = (int)i + 1;
        }
    if (best != place)
        ck.fail(where(coord, power, place) +
                ": is not the largest periodic row");
}

int firstperiodic(const powerlist& p)
{
    for (size_t i = 0; i < p.size(); ++i)
        if (!p[i].constant) return (int)i + 1;
    return 0;
}

// The smallest amplitude of all rows of a body.
void smallestamplitude(const tables& t, const char* expected, checker& ck)
{
    double mn = 1e300;
    for (char c : coordnames)
        for (const powerlist& p : t.at(c))
            for (const row& r : p)
                if (r.av < mn) mn = r.av;
    if (mn != num(expected))
        ck.fail(std::string("smallest amplitude is not ") + expected);
}

void risecheck(const tables& t, char coord, int power, bool periodiconly,
               int expected, checker& ck)
{
    int n = rises(t.at(coord)[power], periodiconly);
    if (n != expected)
        ck.fail(std::string(1, coord) + std::to_string(power) +
                ": amplitude rises at " + std::to_string(n) + " places, not " +
                std::to_string(expected));
}

void meanmotioncombinations(const tables& t, checker& ck);

// The Earth: its largest frequency.
void earthextras(const tables& t, checker& ck)
{
    double mx = 0;
    for (char c : coordnames)
        for (const powerlist& p : t.at(c))
            for (const row& r : p)
                if (r.cv > mx) mx = r.cv;
    if (!(mx > 327574.0 && mx < 327575.0))
        ck.fail("largest frequency is not about 327574.5");
}

// Venus: frequency ranges, distinct frequencies, the largest rows, the
// smallest amplitude, the order of the longitude tables and the precession
// in the longitude constant.
void venusextras(const tables& t, checker& ck)
{
    frequencyrange(t, 'L', "1.4844727083", "94138.32702008578", ck);
    frequencyrange(t, 'B', "7.1135470008", "65236.2212932854", ck);
    frequencyrange(t, 'R', "7.1135470008", "105460.99111839019", ck);
    for (char c : coordnames) {
        distinctfrequencies(t, c, ck);
        for (int k = 0; k < 6; ++k)
            if (!(c == 'L' && k == 5))
                largestrow(t, c, k, firstperiodic(t.at(c)[k]), ck);
    }
    largestrow(t, 'L', 5, 3, ck);
    smallestamplitude(t, "2e-11", ck);
    const int lrises[6] = {155, 76, 15, 0, 0, 1};
    for (int k = 0; k < 6; ++k) risecheck(t, 'L', k, true, lrises[k], ck);
    if (scaled("10213.52943052898") - scaled("10213.285546211") !=
        scaled("0.24388431798"))
        ck.fail("precession of the longitude constant");
}

// Mars: as Venus, every first periodic row the largest.
void marsextras(const tables& t, checker& ck)
{
    frequencyrange(t, 'L', "0.0172536522", "48835.19385644859", ck);
    frequencyrange(t, 'B', "3.523118349", "33561.5446664322", ck);
    frequencyrange(t, 'R', "0.0673103028", "97670.38771289718", ck);
    for (char c : coordnames) {
        distinctfrequencies(t, c, ck);
        for (int k = 0; k < 6; ++k)
            largestrow(t, c, k, firstperiodic(t.at(c)[k]), ck);
    }
    smallestamplitude(t, "7e-11", ck);
    risecheck(t, 'L', 0, true, 556, ck);
    risecheck(t, 'B', 0, true, 188, ck);
    risecheck(t, 'R', 0, true, 513, ck);
    if (scaled("3340.85627474342") - scaled("3340.6124266998") !=
        scaled("0.24384804362"))
        ck.fail("precession of the longitude constant");
}

// Jupiter: value ranges, the order of the first power lists and the places
// where it breaks, and no latitude phase repeated with its frequency.
void jupiterextras(const tables& t, checker& ck)
{
    frequencyrange(t, 'L', "0.0481841098", "77734.01845962799", ck);
    risecheck(t, 'L', 0, false, 324, ck);
    expectamplitude(t, 'L', 0, 12, "8.246362e-05", ck);
    expectamplitude(t, 'L', 0, 13, "8.768686e-05", ck);
    fieldrange(t, 'B', 'A', "7.2e-10", "0.02268615703", ck);
    fieldrange(t, 'B', 'B', "0.00874408003", "6.23817512863", ck);
    frequencyrange(t, 'B', "1.4844727083", "10213.285546211", ck);
    std::set<std::pair<long long, long long>> seen;
    for (const powerlist& p : t.at('B'))
        for (const row& r : p)
            if (!r.constant && !seen.insert(std::make_pair(r.bi, r.ci)).second)
                ck.fail(std::string("B: phase ") + r.b + " with frequency " +
                        r.c + " occurs twice");
    risecheck(t, 'B', 0, false, 96, ck);
    expectamplitude(t, 'B', 0, 5, "6.043996e-05", ck);
    expectamplitude(t, 'B', 0, 6, "6.437782e-05", ck);
    frequencyrange(t, 'R', "0.7507595254", "77734.01845962799", ck);
    distinctfrequencies(t, 'R', ck);
    risecheck(t, 'R', 0, false, 341, ck);
    expectamplitude(t, 'R', 0, 9, "0.0002913462", ck);
    expectamplitude(t, 'R', 0, 10, "0.00030135275", ck);
}

// Saturn: value ranges, distinct frequencies and single rows.
void saturnrows(const tables& t, checker& ck)
{
    frequencyrange(t, 'L', "0.0481841098", "77837.11123384659", ck);
    distinctfrequencies(t, 'L', ck);
    risecheck(t, 'L', 0, false, 527, ck);
    expectamplitude(t, 'L', 0, 10, "0.00014906995", ck);
    expectamplitude(t, 'L', 0, 11, "0.000158203", ck);

    fieldrange(t, 'B', 'A', "0.00000000072", "0.0433067804", ck);
    fieldrange(t, 'B', 'B', "0.01680378777", "6.27769966148", ck);
    fieldrange(t, 'B', 'C', "0.9632078465", "10213.285546211", ck);
    distinctfrequencies(t, 'B', ck);
    expectamplitude(t, 'B', 5, 10, "0.00000000088", ck);
    expectfrequency(t, 'B', 1, 240, "213.4109700226", ck);
    fieldrange(t, 'R', 'A', "0.00000000683", "0.52921382465", ck);
    fieldrange(t, 'R', 'B', "0.00471764868", "6.27716072818", ck);
    fieldrange(t, 'R', 'C', "0.0481841098", "78263.70942472259", ck);
    distinctfrequencies(t, 'R', ck);
    expectfrequency(t, 'R', 1, 593, "0.0481841098", ck);
    expectfrequency(t, 'R', 0, 562, "426.4863162914", ck);
    expectamplitude(t, 'R', 0, 22, "0.00011380261", ck);
    expectamplitude(t, 'R', 0, 23, "0.00012884128", ck);
    expectamplitude(t, 'R', 5, 4, "0.00000019923", ck);
    expectamplitude(t, 'R', 5, 5, "0.00000020223", ck);
}

// Saturn: frequencies carry at most 10 decimals, except four of the radius
// vector which lie 1e-11 below their combination of mean motions.
void saturndecimals(const tables& t, checker& ck)
{
    std::set<std::pair<int, int>> eleven = {
        {0, 844}, {0, 872}, {0, 1015}, {1, 523}};
    for (char c : {'B', 'R'}) {
        const std::vector<powerlist>& ps = t.at(c);
        for (size_t k = 0; k < ps.size(); ++k)
            for (size_t i = 0; i < ps[k].size(); ++i) {
                bool special = c == 'R' &&
                               eleven.count(std::make_pair((int)k, (int)i + 1));
                if (!ps[k][i].constant && (ps[k][i].cdec > 10) != special)
                    ck.fail(where(c, (int)k, (int)i + 1) +
                            ": frequency decimals");
            }
    }
}

// Saturn: single frequencies as combinations of the mean motions (Mercury,
// Venus, Earth, Mars, Jupiter, Saturn, Uranus, Neptune).
void saturncombinations(const tables& t, checker& ck)
{
    const int sat[8] = {0, 0, 0, 0, 0, 1, 0, 0};
    const int sat2[8] = {0, 0, 0, 0, 0, 2, 0, 0};
    const int b04[8] = {0, 0, 0, 0, -2, 6, 0, 0};
    const int b1240[8] = {0, 0, 0, 0, 0, -3, 16, -9};
    const int r03[8] = {0, 0, 0, 0, 2, -4, 0, 0};
    const int r52[8] = {0, 0, 0, 0, -2, 5, 0, 0};
    const int r1593[8] = {0, 0, 0, 0, 3, -8, -2, 7};
    const int r0562[8] = {0, 0, 0, 0, 0, 6, -16, 9};
    const int r0844[8] = {1, 0, 0, 0, 0, -3, 0, 0};
    const int r0872[8] = {3, 0, 0, 0, 0, -2, 0, 0};
    const int r01015[8] = {3, 0, 0, 0, 0, 0, 0, 0};
    const int r1523[8] = {2, 0, 0, 0, 0, -2, 0, 0};
    expectcombination(t, 'B', 0, 1, sat, 0, ck);
    expectcombination(t, 'B', 0, 2, sat2, 0, ck);
    expectcombination(t, 'B', 0, 4, b04, 0, ck);
    expectcombination(t, 'B', 1, 240, b1240, 0, ck);
    expectcombination(t, 'R', 0, 2, sat, 0, ck);
    expectcombination(t, 'R', 0, 3, r03, 0, ck);
    expectcombination(t, 'R', 1, 3, sat2, 0, ck);
    expectcombination(t, 'R', 5, 2, r52, 0, ck);
    expectcombination(t, 'R', 1, 593, r1593, 0, ck);
    expectcombination(t, 'R', 0, 562, r0562, 0, ck);
    expectcombination(t, 'R', 0, 844, r0844, 1, ck);
    expectcombination(t, 'R', 0, 872, r0872, 1, ck);
    expectcombination(t, 'R', 0, 1015, r01015, 1, ck);
    expectcombination(t, 'R', 1, 523, r1523, 1, ck);
}

// Properties stated for one body beyond counts, constants and identifying rows.
void bodyextras(const std::string& body, const tables& t, bool exhaustive,
                checker& ck)
{
    if (body == "earth") {
        earthextras(t, ck);
    } else if (body == "venus") {
        venusextras(t, ck);
    } else if (body == "mars") {
        marsextras(t, ck);
    } else if (body == "jupiter") {
        jupiterextras(t, ck);
    } else if (body == "saturn") {
        saturnrows(t, ck);
        saturndecimals(t, ck);
        saturncombinations(t, ck);
        if (exhaustive) meanmotioncombinations(t, ck);
    }
}

// Every frequency of Saturn's latitude and radius-vector tables is an integer
// combination of the eight mean motions (exactly; the four frequencies that
// carry 11 decimals lie 1e-11 below theirs). Searched with the inner planets'
// coefficients up to 4 and the outer planets' up to 25 in magnitude, which
// covers every row: a sorted list of the outer planets' combinations is
// looked up for each combination of the inner ones.
void meanmotioncombinations(const tables& t, checker& ck)
{
    static const char* const motions[8] = {
        "26087.9031415742", "10213.285546211", "6283.0758499914",
        "3340.6124266998",  "529.6909650946",  "213.299095438",
        "74.7815985673",    "38.1330356378"};
    long long m[8];
    for (int i = 0; i < 8; ++i) m[i] = scaled(motions[i]);
    const int ni = 4, no = 25;
    std::vector<long long> outer;
    outer.reserve((size_t)(2 * no + 1) * (2 * no + 1) * (2 * no + 1) *
                  (2 * no + 1));
    for (int a = -no; a <= no; ++a)
        for (int b = -no; b <= no; ++b)
            for (int c = -no; c <= no; ++c)
                for (int d = -no; d <= no; ++d)
                    outer.push_back(a * m[4] + b * m[5] + c * m[6] + d * m[7]);
    std::sort(outer.begin(), outer.end());
    std::vector<long long> inner;
    for (int a = -ni; a <= ni; ++a)
        for (int b = -ni; b <= ni; ++b)
            for (int c = -ni; c <= ni; ++c)
                for (int d = -ni; d <= ni; ++d)
                    inner.push_back(a * m[0] + b * m[1] + c * m[2] + d * m[3]);
    for (char coord : {'B', 'R'}) {
        const std::vector<powerlist>& ps = t.at(coord);
        for (size_t k = 0; k < ps.size(); ++k)
            for (size_t i = 0; i < ps[k].size(); ++i) {
                const row& r = ps[k][i];
                if (r.constant) continue;
                long long target = r.ci + (r.cdec == 11 ? 1 : 0);
                bool found = false;
                for (long long x : inner)
                    if (std::binary_search(outer.begin(), outer.end(),
                                           target - x)) {
                        found = true;
                        break;
                    }
                if (!found)
                    ck.fail(where(coord, (int)k, (int)i + 1) + ": frequency " +
                            r.c + " is no combination of the mean motions");
            }
    }
}

std::string plural(int n, const char* what)
{
    return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

// The coordinate and power of a data line into ci (0 to 2 for L, B, R) and k,
// and its three values as text into r. False, with the fault noted, when the
// line is not five fields of that form.
bool parsefields(const std::string& line, const std::string& at, row& r,
                 int& ci, int& k, checker& ck)
{
    std::istringstream ls(line);
    std::string coord, power, extra;
    if (!(ls >> coord >> power >> r.a >> r.b >> r.c) || (ls >> extra)) {
        ck.fail(at + ": not five fields");
        return false;
    }
    ci = -1;
    for (int i = 0; i < 3; ++i)
        if (coord.size() == 1 && coord[0] == coordnames[i]) ci = i;
    if (ci < 0 || power.size() != 1 || power[0] < '0' || power[0] > '5') {
        ck.fail(at + ": bad coordinate or power");
        return false;
    }
    k = power[0] - '0';
    return true;
}

// The values of a row from its text, and the checks of a single row. False,
// with the fault noted, when a value is not a plain decimal (the row is then
// left out); the other faults are noted and the row kept.
bool parsevalues(row& r, const std::string& at, checker& ck)
{
    if (!parsedecimal(r.a, r.av, r.ai, r.adec) ||
        !parsedecimal(r.b, r.bv, r.bi, r.bdec) ||
        !parsedecimal(r.c, r.cv, r.ci, r.cdec)) {
        ck.fail(at + ": a value is not a plain decimal");
        return false;
    }
    if (r.adec > 11 || r.bdec > 11 || r.cdec > 11)
        ck.fail(at + ": more than 11 decimals");
    r.constant = r.cv == 0.0;
    if (r.constant) {
        if (r.b == "0")
            r.value = r.av;
        else if (r.b == negphase)
            r.value = -r.av;
        else
            ck.fail(at + ": constant row with phase " + r.b);
    } else {
        r.value = 0;
        if (!(r.bv >= 0.0 && r.bv < twopi))
            ck.fail(at + ": phase outside [0, 2pi)");
    }
    if (!(r.av > 0.0)) ck.fail(at + ": amplitude not positive");
    return true;
}

// Parse: rows grouped by coordinate (L, B, R in this order) and power
// (0, 1, ... in this order), in file order within a power.
void parsetables(const std::string& body, const std::string& text, tables& t,
                 checker& ck)
{
    std::istringstream in(text);
    std::string line;
    int lineno = 0;
    int lastcoord = -1, lastpower = -1;
    while (std::getline(in, line)) {
        ++lineno;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        row r;
        r.line = lineno;
        std::string at = body + ".txt line " + std::to_string(lineno);
        int ci = -1, k = 0;
        if (!parsefields(line, at, r, ci, k, ck)) continue;
        if (ci < lastcoord || (ci == lastcoord && k < lastpower)) {
            ck.fail(at + ": rows out of coordinate or power order");
            continue;
        }
        lastcoord = ci;
        lastpower = k;
        if (!parsevalues(r, at, ck)) continue;
        std::vector<powerlist>& ps = t[coordnames[ci]];
        while ((int)ps.size() <= k) ps.push_back(powerlist());
        ps[k].push_back(r);
    }
}

// At most one constant row in power list k of coordinate c, and exactly the
// listed one, at its place, with its signed value.
void checkconstant(const bodycheck& bc, char c, int k, const powerlist& p,
                   checker& ck)
{
    int place = 0, nconst = 0;
    for (size_t i = 0; i < p.size(); ++i)
        if (p[i].constant) {
            ++nconst;
            place = (int)i + 1;
        }
    const constcheck* expect = nullptr;
    for (const constcheck& cc : bc.consts)
        if (cc.coord == c && cc.power == k) expect = &cc;
    if (!expect) {
        if (nconst != 0)
            ck.fail(std::string(1, c) + std::to_string(k) +
                    ": has a constant row, expected none");
        return;
    }
    if (nconst != 1 || place != expect->place) {
        ck.fail(std::string(1, c) + std::to_string(k) +
                ": constant row not (only) at row " +
                std::to_string(expect->place));
        return;
    }
    if (p[place - 1].value != num(expect->value))
        ck.fail(where(c, k, place) + ": constant is not " + expect->value);
}

// Row counts per power, and the constant row of every power.
void checkcounts(const bodycheck& bc, const tables& t, checker& ck)
{
    for (int ci = 0; ci < 3; ++ci) {
        char c = coordnames[ci];
        const std::vector<powerlist>& ps = t.at(c);
        int npow = 0;
        while (npow < 6 && bc.counts[ci][npow] >= 0) ++npow;
        if ((int)ps.size() != npow) {
            ck.fail(std::string(1, c) + ": " + plural((int)ps.size(), "power") +
                    ", not " + std::to_string(npow));
            continue;
        }
        for (int k = 0; k < npow; ++k) {
            if ((int)ps[k].size() != bc.counts[ci][k])
                ck.fail(std::string(1, c) + std::to_string(k) + ": " +
                        plural((int)ps[k].size(), "row") + ", not " +
                        std::to_string(bc.counts[ci][k]));
            checkconstant(bc, c, k, ps[k], ck);
        }
    }
}

// The identifying rows of a body, each at its place with its values.
void checkrows(const bodycheck& bc, const tables& t, checker& ck)
{
    for (const rowcheck& rc : bc.rows) {
        const row* r = rowat(t, rc.coord, rc.power, rc.place, ck);
        if (!r) continue;
        if (r->constant || r->av != num(rc.a) || r->bv != num(rc.b) ||
            r->cv != num(rc.c))
            ck.fail(where(rc.coord, rc.power, rc.place) + ": is not " + rc.a +
                    " " + rc.b + " " + rc.c);
        expectscaled(r, 'B', rc.b, where(rc.coord, rc.power, rc.place), ck);
        expectscaled(r, 'C', rc.c, where(rc.coord, rc.power, rc.place), ck);
    }
}

// The table of one coordinate and its row counts per power.
void writecoordinate(std::ostringstream& o, const std::string& body, char c,
                     const std::vector<powerlist>& ps)
{
    size_t total = 0;
    for (const powerlist& p : ps) total += p.size();
    o << "\nstatic const seriesterm " << body << c << "[" << total << "] = {\n";
    for (size_t k = 0; k < ps.size(); ++k) {
        o << "    // " << c << k << ": " << ps[k].size() << " rows\n";
        for (const row& r : ps[k]) {
            if (r.constant)
                o << "    {" << (r.value < 0 ? "-" : "") << r.a << ", 0, 0},\n";
            else
                o << "    {" << r.a << ", " << r.b << ", " << r.c << "},\n";
        }
    }
    o << "};\n";
    o << "static const int " << body << c << "count[" << ps.size() << "] = {";
    for (size_t k = 0; k < ps.size(); ++k) o << (k ? ", " : "") << ps[k].size();
    o << "};\n";
}

// The table source of a body.
std::string writetables(const std::string& body, const bodycheck& bc,
                        const tables& t)
{
    std::ostringstream o;
    std::string guard = "LUNARDIST_SERIES_VSOP87D_" + body + "_H";
    for (char& ch : guard) ch = (char)std::toupper((unsigned char)ch);
    o << "// Generated by tools/vsop87d from vsop87d/" << body
      << ".txt \xE2\x80\x94 do not edit.\n";
    o << "//\n";
    o << "// VSOP87D series of " << bc.name
      << ", heliocentric ecliptic coordinates referred to\n";
    o << "// the mean ecliptic and equinox of date. One table per coordinate holds its\n";
    o << "// powers of tau one after another, every row {A, B, C} in published order;\n";
    o << "// the row with C = 0 is the constant of its power, held as its signed value\n";
    o << "// at its place.\n";
    o << "#ifndef " << guard << "\n#define " << guard << "\n\n";
    o << "#include \"series/vsop87d.h\"\n";
    for (char c : coordnames) writecoordinate(o, body, c, t.at(c));
    o << "\n#endif\n";
    return o.str();
}

} // namespace

std::string vsop87dfilename(const std::string& body)
{
    return "vsop87d_" + body + ".h";
}

// The VSOP87D tables of one body: parsed, checked, and written only when no
// check failed.
bool vsop87dgenerate(const std::string& body, const std::string& text,
                     bool exhaustive, std::string& out, std::string& err)
{
    const bodycheck* bc = nullptr;
    for (const bodycheck& b : checks)
        if (body == b.body) bc = &b;
    if (!bc) {
        err = "unknown body " + body + "\n";
        return false;
    }
    checker ck;
    tables t;
    for (char c : coordnames) t[c];

    parsetables(body, text, t, ck);
    checkcounts(*bc, t, ck);
    if (ck.faults == 0) {
        checkrows(*bc, t, ck);
        bodyextras(body, t, exhaustive, ck);
    }
    if (ck.faults) {
        err = ck.err.str();
        return false;
    }
    out = writetables(body, *bc, t);
    return true;
}
