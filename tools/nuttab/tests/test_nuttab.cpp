// Regenerates the nutation table from the data folder and compares it with the
// committed file byte for byte.
#include "nuttabgen.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>

TEST(NuttabGenerator, CommittedFileMatchesData)
{
    // The test skips, rather than fails, when LUNARDIST_DATA_DIR is unset, cannot be stat'ed or is
    // not a directory.
    const char* dir = std::getenv("LUNARDIST_DATA_DIR");
    struct stat st;
    if (dir == nullptr || stat(dir, &st) != 0 || !S_ISDIR(st.st_mode))
        GTEST_SKIP() << "data folder not available";
    std::string out, err;
    ASSERT_TRUE(
        makenuttab(std::string(dir) + "/nutation_iau1980.txt", out, err))
        << err;

    // Binary mode keeps any carriage returns, so the comparison with the generated text is byte
    // for byte.
    std::ifstream committed(NUTTAB_COMMITTED, std::ios::binary);
    ASSERT_TRUE(committed) << NUTTAB_COMMITTED;
    std::stringstream text;
    text << committed.rdbuf();
    EXPECT_EQ(out, text.str())
        << "regenerate with: nuttab <data>/nutation_iau1980.txt "
        << NUTTAB_COMMITTED;
}

// An unreadable path must give false and leave a non-empty reason in err.
TEST(NuttabGenerator, RejectsMissingFile)
{
    std::string out, err;
    EXPECT_FALSE(makenuttab("/nonexistent/nutation.txt", out, err));
    EXPECT_FALSE(err.empty());
}
