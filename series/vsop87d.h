// Internal to the series library: the VSOP87D row, the one evaluator that
// every series function uses, and read access to the compiled-in tables for
// the library's own tests.
#ifndef LUNARDIST_SERIES_VSOP87D_H
#define LUNARDIST_SERIES_VSOP87D_H

// One row of a series: the periodic term A*cos(B + C*tau), or, when C is 0,
// the constant of its power held as its signed value A.
struct seriesterm {
    double A;
    double B;
    double C;
};

// Evaluates a series table at tau: npow powers, power k holding counts[k]
// rows, the powers stored one after another in rows. Fills the power sums
// S[0..npow-1] and returns the combined sum
//   ((((S1*tau + S0) + S2*tau^2) + S3*tau^3) + S4*tau^4) + S5*tau^5
// (as far as npow reaches), each power of tau formed by repeated
// multiplication. Every row is summed in table order into its power sum:
// S = S + A*cost(C*tau + B) for a periodic row, S = S + A for a constant.
double vsopsum(const seriesterm* rows, const int* counts, int npow, double tau,
               double* S);

// The table of one body's coordinate ('L', 'B' or 'R'); false for another
// letter.
bool earthtable(char coord, const seriesterm*& rows, const int*& counts,
                int& npow);
bool venustable(char coord, const seriesterm*& rows, const int*& counts,
                int& npow);
bool marstable(char coord, const seriesterm*& rows, const int*& counts,
               int& npow);
bool jupitertable(char coord, const seriesterm*& rows, const int*& counts,
                  int& npow);
bool saturntable(char coord, const seriesterm*& rows, const int*& counts,
                 int& npow);

#endif
