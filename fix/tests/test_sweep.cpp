// Extreme answers: each answer line of a whole typed session replaced in turn
// by a huge, a huge negative, a large whole and a subnormal number, and by
// three numbers whose second lies just below the largest whole number (at the
// time question: a minute that no field can take ten more of). Whatever the
// line, the run ends by itself (by its stop choice or at the end of its
// input), never shows a value that is not a number or infinite, and writes
// nothing on standard error (where the sanitizer build reports an overflow
// or any other undefined behaviour, and ends the run with exit code 1).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <thread>
#include <vector>

#include "navigator.h"
#include "session.h"

namespace {

std::vector<std::string> splitlines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t p = 0;
    for (size_t e = text.find('\n'); e != std::string::npos;
         p = e + 1, e = text.find('\n', p))
        lines.push_back(text.substr(p, e - p));
    return lines;
}

std::string joinlines(const std::vector<std::string>& lines)
{
    std::string s;
    for (const std::string& l : lines) s += l + "\n";
    return s;
}

std::string lowercase(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

} // namespace

TEST(Sweep, ExtremeAnswerOnEveryLineShowsNoNanOrInf)
{
    // The built-in example typed in full, through the automatic run to the
    // stop choice.
    const std::vector<std::string> lines = splitlines(scriptrun(navsight{}));
    const char* const values[] = {"1e308", "-1e308", "99999999999", "1e-320",
                                  "3 2147483640 0"};

    struct variant {
        size_t line;
        const char* value;
        std::string script;
    };
    std::vector<variant> variants;
    for (size_t i = 0; i < lines.size(); ++i)
        for (const char* v : values) {
            std::vector<std::string> changed = lines;
            changed[i] = v;
            variants.push_back({i + 1, v, joinlines(changed)});
        }

    // Side by side, a few runs per core at a time, so that the timeout of a
    // batch measures the runs and not the queue of the machine.
    const size_t batch =
        3 * std::max<size_t>(1, std::thread::hardware_concurrency());
    for (size_t first = 0; first < variants.size(); first += batch) {
        const size_t n = std::min(batch, variants.size() - first);
        std::vector<std::string> scripts;
        for (size_t i = first; i < first + n; ++i)
            scripts.push_back(variants[i].script);
        std::vector<workdir> dirs(n);
        const std::vector<session> runs =
            runsessions(dirs, scripts, 120, true);
        for (size_t k = 0; k < n; ++k) {
            const variant& v = variants[first + k];
            SCOPED_TRACE("line " + std::to_string(v.line) + " = " + v.value +
                         " (was \"" + lines[v.line - 1] + "\")");
            const session& r = runs[k];
            EXPECT_FALSE(r.timedout);
            EXPECT_TRUE(r.code == 0 || r.code == 1) << r.code;
            EXPECT_EQ(r.err, "");
            const std::string out = lowercase(r.out);
            const size_t bad = std::min(out.find("nan"), out.find("inf"));
            EXPECT_EQ(bad, std::string::npos)
                << r.out.substr(bad < 400 ? 0 : bad - 400, 600);
        }
    }
}
