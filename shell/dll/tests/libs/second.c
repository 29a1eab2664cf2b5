/* A library for the tests with the same export as the first. */
struct BlockCallSignature { const char* name; const char* signature; };

int Which(void) { return 2; }
int OnlySecond(void) { return 22; }

const struct BlockCallSignature BlockCallSignatures[] = {{"Which", "i()"}, {"OnlySecond", "i()"}, {0, 0}};
