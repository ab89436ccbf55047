// Independent real-sky sights: each case is entered as a navigator would, the
// procedure runs to its converged fix, and the fix is compared with the
// truth within the case's own tolerance.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "session.h"
#include "navigator.h"

#ifndef LUNARDIST_CASES_DIR
#define LUNARDIST_CASES_DIR ""
#endif

namespace {

// A small JSON reader, enough for the cases file.
struct jvalue {
    enum kind { null, boolean, number, string, array, object } k = null;
    double num = 0.0;
    std::string str;
    std::vector<jvalue> items;
    std::map<std::string, jvalue> fields;

    const jvalue& operator[](const std::string& key) const
    {
        static const jvalue none;
        auto it = fields.find(key);
        return it == fields.end() ? none : it->second;
    }
    const jvalue& operator[](size_t i) const { return items.at(i); }
};

class jparser {
public:
    explicit jparser(const std::string& t) : t_(t) {}
    bool parse(jvalue& v)
    {
        bool ok = value(v);
        blanks();
        return ok && p_ == t_.size();
    }

private:
    void blanks()
    {
        while (p_ < t_.size() &&
               std::isspace(static_cast<unsigned char>(t_[p_])))
            ++p_;
    }
    bool lit(const char* w)
    {
        std::string s(w);
        if (t_.compare(p_, s.size(), s) != 0) return false;
        p_ += s.size();
        return true;
    }
    bool text(std::string& out)
    {
        if (t_[p_] != '"') return false;
        ++p_;
        while (p_ < t_.size() && t_[p_] != '"') {
            char c = t_[p_++];
            if (c == '\\' && p_ < t_.size()) {
                char e = t_[p_++];
                if (e == 'n')
                    c = '\n';
                else if (e == 't')
                    c = '\t';
                else if (e == 'u') {
                    p_ += 4;
                    c = '?';
                } else
                    c = e;
            }
            out += c;
        }
        if (p_ >= t_.size()) return false;
        ++p_;
        return true;
    }
    bool value(jvalue& v)
    {
        blanks();
        if (p_ >= t_.size()) return false;
        char c = t_[p_];
        if (c == '{') {
            v.k = jvalue::object;
            ++p_;
            blanks();
            if (t_[p_] == '}') {
                ++p_;
                return true;
            }
            for (;;) {
                blanks();
                std::string key;
                if (!text(key)) return false;
                blanks();
                if (t_[p_++] != ':') return false;
                if (!value(v.fields[key])) return false;
                blanks();
                if (t_[p_] == ',') {
                    ++p_;
                    continue;
                }
                if (t_[p_] == '}') {
                    ++p_;
                    return true;
                }
                return false;
            }
        }
        if (c == '[') {
            v.k = jvalue::array;
            ++p_;
            blanks();
            if (t_[p_] == ']') {
                ++p_;
                return true;
            }
            for (;;) {
                v.items.emplace_back();
                if (!value(v.items.back())) return false;
                blanks();
                if (t_[p_] == ',') {
                    ++p_;
                    continue;
                }
                if (t_[p_] == ']') {
                    ++p_;
                    return true;
                }
                return false;
            }
        }
        if (c == '"') {
            v.k = jvalue::string;
            return text(v.str);
        }
        if (lit("null")) {
            v.k = jvalue::null;
            return true;
        }
        if (lit("true")) {
            v.k = jvalue::boolean;
            v.num = 1;
            return true;
        }
        if (lit("false")) {
            v.k = jvalue::boolean;
            return true;
        }
        v.k = jvalue::number;
        const char* start = t_.c_str() + p_;
        char* end = nullptr;
        v.num = std::strtod(start, &end);
        if (end == start) return false;
        p_ += static_cast<size_t>(end - start);
        return true;
    }
    const std::string& t_;
    size_t p_ = 0;
};

} // namespace

TEST(lunarsights, EveryCaseConvergesOnTheTruth)
{
    const std::string path =
        std::string(LUNARDIST_CASES_DIR) + "/lunar-sights.json";
    std::ifstream in(path);
    if (!in) GTEST_SKIP() << "no cases file at " << path;
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string json = ss.str();
    jvalue root;
    ASSERT_TRUE(jparser(json).parse(root)) << "cannot read " << path;
    const jvalue& cases = root["cases"];
    ASSERT_EQ(cases.k, jvalue::array);
    ASSERT_FALSE(cases.items.empty());

    // Enter every case as a navigator would; the runs go side by side.
    std::vector<std::string> scripts;
    for (const jvalue& c : cases.items) {
        const jvalue& n = c["navigator"];
        navsight s;
        s.year = static_cast<int>(n["date"][0].num);
        s.month = static_cast<int>(n["date"][1].num);
        s.day = static_cast<int>(n["date"][2].num);
        s.hour = static_cast<int>(n["assumed_utc_hms"][0].num);
        s.minute = static_cast<int>(n["assumed_utc_hms"][1].num);
        s.second = static_cast<int>(n["assumed_utc_hms"][2].num);
        s.temp = n["temperature_c"].num;
        s.press = n["pressure_hpa"].num;
        s.latdeg = static_cast<int>(n["assumed_lat"]["deg"].num);
        s.latmin = n["assumed_lat"]["min"].num;
        s.londeg = static_cast<int>(n["assumed_lon"]["deg"].num);
        s.lonmin = n["assumed_lon"]["min"].num;
        s.moonbody = static_cast<int>(n["moon_bodycode"].num);
        s.ic = n["index_correction_arcmin"].num;
        s.eye = n["height_of_eye_m"].num;
        s.hs1deg = static_cast<int>(n["hs_moon"]["deg"].num);
        s.hs1min = n["hs_moon"]["min"].num;
        s.body2 = static_cast<int>(n["body2_bodycode"].num);
        if (s.body2 == 8) s.star = static_cast<int>(n["star_number"].num);
        s.hs2deg = static_cast<int>(n["hs_body2"]["deg"].num);
        s.hs2min = n["hs_body2"]["min"].num;
        s.limb = n["ld_limb_answer"].num;
        s.sideanswer = n["side_answer"].num;
        s.lddeg = static_cast<int>(n["ld_sextant"]["deg"].num);
        s.ldmin = n["ld_sextant"]["min"].num;

        scripts.push_back(scriptrun(s));
    }
    std::vector<workdir> dirs(scripts.size());
    const std::vector<session> runs = runsessions(dirs, scripts, 60);

    for (size_t i = 0; i < cases.items.size(); ++i) {
        const jvalue& c = cases.items[i];
        const std::string id = c["id"].str;
        SCOPED_TRACE(id + " " + c["note"].str);
        const session& r = runs[i];
        ASSERT_FALSE(r.timedout);
        EXPECT_EQ(r.code, 0);
        lunarresult res = lastresult(r.out);
        ASSERT_TRUE(res.found);
        EXPECT_TRUE(res.converged);
        EXPECT_EQ(countof(r.out, " ==> POSITION has CONVERGED:"),
                  countof(r.out, "For FINAL CHECK"));

        const jvalue& truth = c["truth"];
        const double ttrue = truth["utc"][3].num + truth["utc"][4].num / 60.0 +
                             truth["utc"][5].num / 3600.0;
        const double dt = std::fabs(res.hours() - ttrue) * 3600.0;
        const double dp = nmapart(truth["lat_deg"].num, truth["lon_deg"].num,
                                  res.lat(), res.lon());
        const jvalue& tol = c["tolerance_vs_truth"];
        EXPECT_LE(dt, tol["time_s"].num) << "time off by " << dt << " s";
        EXPECT_LE(dp, tol["position_nm"].num)
            << "position off by " << dp << " nm";
        std::printf(
            "  %s: time off %.0f s (tolerance %.1f), position off "
            "%.2f nm (tolerance %.2f)\n",
            id.c_str(), dt, tol["time_s"].num, dp, tol["position_nm"].num);
    }
}
