// The series evaluator shared by every body and coordinate.
#include "foundations/foundations.h"
#include "series/vsop87d.h"

double vsopsum(const seriesterm* rows, const int* counts, int npow, double tau,
               double* S)
{
    const seriesterm* t = rows;
    for (int k = 0; k < npow; ++k) {
        double s = 0.0;
        for (int i = 0; i < counts[k]; ++i, ++t) {
            if (t->C == 0.0) {
                // The constant of this power, added at its place.
                s = s + t->A;
            } else {
                double x = t->C * tau;
                x = x + t->B;
                s = s + t->A * cost(x);
            }
        }
        S[k] = s;
    }
    // Combined from the linear term upward, the powers of tau by repeated
    // multiplication (no Horner scheme: the order fixes the last bits).
    double v = S[1] * tau + S[0];
    double p = tau;
    for (int k = 2; k < npow; ++k) {
        p = p * tau;
        v = v + S[k] * p;
    }
    return v;
}
