// Test helper: the real-sky cases of ../shared/cases/lunar-sights.json, read
// with a small JSON reader, and the answers a navigator types for each.
#ifndef FIX_TESTS_SIGHTCASES_H
#define FIX_TESTS_SIGHTCASES_H

#include <cctype>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "navigator.h"
#include "tests/support/childrun.h"

#ifndef LUNARDIST_CASES_DIR
#define LUNARDIST_CASES_DIR ""
#endif

// A small JSON reader, enough for the cases file.
struct jvalue {
    // Booleans keep their value in `num`: 1 for true, 0 for false.
    enum kind { null, boolean, number, string, array, object } k = null;
    double num = 0.0;
    std::string str;
    std::vector<jvalue> items;
    std::map<std::string, jvalue> fields;

    // A missing key gives a shared, empty null value instead of throwing, so chains such as
    // `n["assumed_lat"]["deg"].num` read 0 when any step is absent.
    const jvalue& operator[](const std::string& key) const
    {
        static const jvalue none;
        auto it = fields.find(key);
        return it == fields.end() ? none : it->second;
    }
    // Unlike the key lookup, a missing index throws std::out_of_range through `at`.
    const jvalue& operator[](size_t i) const { return items.at(i); }
};

// A recursive-descent parser over a referenced text; `p_` is the read position, and the text must
// outlive the parser because only a reference is held.
class jparser {
public:
    explicit jparser(const std::string& t) : t_(t) {}
    // Succeeds only when one value parses and nothing but whitespace follows it.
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
    // Matches the word at the read position without checking what follows it, and advances only on
    // a match.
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
    // Chooses the kind by the first non-blank character: object, array or string by its bracket or
    // quote, then the three literals; anything else is tried as a number.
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
                // The value is parsed straight into the map entry the key creates.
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
                // The element is added first and then filled in place; on failure the half-read
                // element stays, but the whole parse reports failure.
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
        // strtod reads the number; nothing consumed means no value at this position.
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

// What the navigator of one case enters, from its "navigator" object.
inline navsight navfromcase(const jvalue& c)
{
    // Absent fields read as 0 through the null lookup, while a "date" or "assumed_utc_hms" array
    // shorter than three throws.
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
    // Only body 8 reads a star number; other bodies keep the navsight default.
    if (s.body2 == 8) s.star = static_cast<int>(n["star_number"].num);
    s.hs2deg = static_cast<int>(n["hs_body2"]["deg"].num);
    s.hs2min = n["hs_body2"]["min"].num;
    s.limb = n["ld_limb_answer"].num;
    s.sideanswer = n["side_answer"].num;
    s.lddeg = static_cast<int>(n["ld_sextant"]["deg"].num);
    s.ldmin = n["ld_sextant"]["min"].num;
    return s;
}

// The shared cases file, read and parsed into `root`: absent (the tests
// skip), bad (unreadable as JSON or without cases), or ok.
enum class casesload { absent, bad, ok };

inline std::string casespath()
{
    return std::string(LUNARDIST_CASES_DIR) + "/lunar-sights.json";
}

// An empty read counts as absent; otherwise the text must parse completely and hold a non-empty
// "cases" array, else the load is bad.
inline casesload loadcases(jvalue& root)
{
    const std::string json = testsupport::readText(casespath());
    if (json.empty()) return casesload::absent;
    if (!jparser(json).parse(root)) return casesload::bad;
    const jvalue& cases = root["cases"];
    if (cases.k != jvalue::array || cases.items.empty()) return casesload::bad;
    return casesload::ok;
}

#endif // FIX_TESTS_SIGHTCASES_H
