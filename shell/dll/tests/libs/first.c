/* A library for the tests: one export that the second library also has, and one that
 * block code calls. */
struct BlockCallSignature { const char* name; const char* signature; };

int Which(void) { return 1; }

/* weight * (a + b) + count */
double WeightedSum(const double* pair, double weight, int count) { return weight * (pair[0] + pair[1]) + count; }

/* Writes n squares into out; answers n. */
int Squares(double* out, int n) {
    for (int k = 0; k < n; ++k) out[k] = (double)k * k;
    return n;
}

int Undescribed(void) { return 5; }

const struct BlockCallSignature BlockCallSignatures[] = {
    {"Which", "i()"}, {"WeightedSum", "d(pdi)"}, {"Squares", "i(pi)"}, {0, 0}};

/* An XCMD-style export: it gets the parameter block's address. */
void Stamp(int* block) { block[0] = 77; }
