// Built with the fused multiply-add instruction available (on x86-64), so
// that only the build's -ffp-contract=off keeps a*b + c two roundings.
double fpmode_muladd(double a, double b, double c) { return a * b + c; }
