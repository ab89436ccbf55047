// The committed tables are what the generator makes of the published data,
// and the generator refuses data that is not what the tables must hold.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "vsop87dgen.h"

namespace {

bool readfile(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    text = s.str();
    return true;
}

// The published data of a body, or false when the data folder is absent.
bool readdata(const std::string& body, std::string& text) {
    const char* dir = std::getenv("LUNARDIST_DATA_DIR");
    if (!dir || !*dir) return false;
    return readfile(std::string(dir) + "/vsop87d/" + body + ".txt", text);
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> v;
    std::istringstream in(text);
    std::string l;
    while (std::getline(in, l)) v.push_back(l);
    return v;
}

std::string join(const std::vector<std::string>& v) {
    std::string s;
    for (const std::string& l : v) s += l + "\n";
    return s;
}

// Index of the line that starts with the given prefix.
size_t find(const std::vector<std::string>& v, const std::string& prefix) {
    for (size_t i = 0; i < v.size(); ++i)
        if (v[i].compare(0, prefix.size(), prefix) == 0) return i;
    ADD_FAILURE() << "no line " << prefix;
    return 0;
}

TEST(Vsop87dGenerator, CommittedTablesMatchTheData) {
    for (const char* body : vsop87dbodies) {
        SCOPED_TRACE(body);
        std::string text;
        if (!readdata(body, text)) GTEST_SKIP() << "data folder absent";
        std::string out, err, committed;
        ASSERT_TRUE(vsop87dgenerate(body, text, false, out, err)) << err;
        ASSERT_TRUE(readfile(std::string(LUNARDIST_SERIES_DIR) + "/" + vsop87dfilename(body), committed));
        EXPECT_TRUE(out == committed) << "series/" << vsop87dfilename(body)
                                      << " differs from the output of tools/vsop87d";
    }
}

// Faulty variants of the Earth's data, each of which must be refused.
TEST(Vsop87dGenerator, RefusesAlteredData) {
    std::string text;
    if (!readdata("earth", text)) GTEST_SKIP() << "data folder absent";
    const std::vector<std::string> good = lines(text);
    struct variant {
        const char* what;
        std::vector<std::string> data;
    };
    std::vector<variant> variants;

    // The constant of L1 moved to the end of its power list.
    {
        std::vector<std::string> v = good;
        size_t c = find(v, "L 1 6283.31966747491 0 0");
        size_t end = find(v, "L 2 ");
        std::string row = v[c];
        v.erase(v.begin() + c);
        v.insert(v.begin() + (end - 1), row);
        variants.push_back({"constant moved", v});
    }
    // A constant with the wrong sign.
    {
        std::vector<std::string> v = good;
        v[find(v, "R 1 0.00000702215 ")] = "R 1 0.00000702215 0 0";
        variants.push_back({"constant sign", v});
    }
    // A row dropped.
    {
        std::vector<std::string> v = good;
        v.erase(v.begin() + find(v, "B 0 0.00000101643 "));
        variants.push_back({"row dropped", v});
    }
    // Two periodic rows swapped (an identifying row out of place).
    {
        std::vector<std::string> v = good;
        size_t i = find(v, "L 0 0.03341656456 ");
        std::swap(v[i], v[i + 1]);
        variants.push_back({"rows swapped", v});
    }
    // A phase outside one turn, a non-positive amplitude, a bad number.
    {
        std::vector<std::string> v = good;
        v[find(v, "L 0 0.00003417571 ")] = "L 0 0.00003417571 6.3 3.523118349";
        variants.push_back({"phase range", v});
        v = good;
        v[find(v, "L 0 0.00003417571 ")] = "L 0 0 2.82886579606 3.523118349";
        variants.push_back({"amplitude", v});
        v = good;
        v[find(v, "L 0 0.00003417571 ")] = "L 0 3.417571e-05 2.82886579606 3.523118349";
        variants.push_back({"number form", v});
    }
    // A row of the wrong coordinate order.
    {
        std::vector<std::string> v = good;
        v.push_back("L 0 0.00000000001 1 1");
        variants.push_back({"order", v});
    }
    std::string out, err;
    ASSERT_TRUE(vsop87dgenerate("earth", join(good), false, out, err)) << err;
    for (const variant& x : variants) {
        SCOPED_TRACE(x.what);
        out.clear();
        err.clear();
        EXPECT_FALSE(vsop87dgenerate("earth", join(x.data), false, out, err));
        EXPECT_FALSE(err.empty());
        EXPECT_TRUE(out.empty());
    }
}

}  // namespace
