// The EARTH-CONDITIONS page: Delta-T, air temperature and air pressure.
#include "timescales/timescales.h"

#include "console/console.h"
#include "foundations/foundations.h"

#include <cstdio>

namespace {

// Limits of typed values: beyond a limit the value is replaced by one unit
// inside it.
double limit(double value, double upper, double upperrepl, double lower,
             double lowerrepl)
{
    if (value > upper) return upperrepl;
    if (value < lower) return lowerrepl;
    return value;
}

} // namespace

void earthcon(int year, double deltat, double temp, double press, int argset,
              double& deltatout, double& tempout, double& pressout,
              int& argsetout)
{
    // A Delta-T typed by the navigator (or the choice of zero) holds for the
    // rest of the run, whatever the year.
    static double DeltaT0 = 0.0;
    static double DeltaTmem = 0.0;
    static int memtime = 0;
    (void)deltat;

    delta0x(year);
    DeltaT0 = deltatime(year, 1);
    if (memtime) DeltaT0 = DeltaTmem;
    double temp0 = temp;
    double press0 = press;

    std::printf(" \n");
    for (int i = 0; i < 39; ++i) std::printf("\n");
    std::printf("  The following STANDARD CONDITIONS should only\n");
    std::printf("  be modified, if alternative parameters\n");
    std::printf("  are known with sufficient precision!\n\n");
    std::printf("  **********> EARTH-CONDITIONS <****************\n");
    if (year <= 2019)
        std::printf("    Delta_T=TT-UT1= %2.2f sec\n", DeltaT0);
    else
        std::printf("    Delta_T=TT-UT1= %2.2f sec (extrapolated!)\n", DeltaT0);
    if (year > 3000) std::printf("    NOTE: Year>3000: year=%d\n", year);
    std::printf("    Temperature = %.1f deg Celsius \n", temp);
    std::printf("    Pressure    = %.1f hPa. \n", press);
    std::printf("  **********************************************\n\n");
    std::printf("       To modify, enter 1, else hit RETURN:\n");
    std::printf("###> ");

    // The default answer maps to neither choice, so an empty line (or one
    // without a number) changes nothing.
    double answer = -9.0;
    lies1(-2, answer, answer);
    int choice = toint(answer + 0.5);

    if (choice == 1) {
        std::printf("Change following values or hit ENTER:");
        memtime = 1;
        double value;
        std::printf("###> Delta_T = ");
        lies1(2, DeltaT0, value);
        value = limit(value, 6000.0, 5999.0, -1000.0, -999.0);
        DeltaT0 = value;
        DeltaTmem = value;

        std::printf("###> Temperature = ");
        lies1(1, temp0, value);
        temp0 = limit(value, 2000.0, 1999.0, -100.0, -99.0);
        std::printf(">> temp %.1f\n", temp0);

        std::printf("###> Pressure = ");
        lies1(1, press0 < 0.0 ? 0.0 : press0, value);
        press0 = limit(value, 2000.0, 1999.0, 0.0, 0.0);
        std::printf(">> press %.1f\n", press0);

        conreadchar();
    } else if (choice == 0) {
        DeltaT0 = 0.0;
        DeltaTmem = 0.0;
        memtime = 1;
    }

    deltatout = memtime ? DeltaTmem : DeltaT0;
    tempout = temp0;
    pressout = press0;
    argsetout = argset;
}
