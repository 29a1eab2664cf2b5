/* flonet/tests/c/dlopen_run.c
 * A plain C host that loads the engine by name, as block code does, and runs one whole
 * run on a tank that empties through a pipe node into a boundary node: registration,
 * topology, set-up, 100 steps, the results read back, the end of the run. Exits 0 when
 * every check holds. */
#include <dlfcn.h>
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

/* Resolves the engine's entry points by name, then drives them through flat arrays of doubles that
   main owns, one row per node, link and auxiliary set. The engine writes ids into slot 0 at
   initialisation, and main copies them into neighbouring rows to wire the network, so nodes are
   initialised before links. After the start and topology calls comes one settling pass, then
   ExecSimReady5, then the stepping loop. Failed checks add to a shared counter instead of
   stopping, so one run can report several; a missing library or export ends it early. */
typedef int32_t (*ArrayFn)(double*);
typedef int32_t (*VoidFn)(void);
typedef int32_t (*NodeInitFn)(double*, double, double, double*);
typedef int32_t (*NodeStepFn)(double*, double, double, double*);
typedef int32_t (*LinkStepFn)(double*, double*, double, double, double, double);
typedef double (*VersionFn)(void);

static void* lib;
static int failures;

/* Counts a missing export and goes on, so main can list them all before it stops. The library must
   already be open in lib. */
static void* Sym(const char* name) {
    void* p = dlsym(lib, name);
    if (!p) { fprintf(stderr, "missing export %s\n", name); ++failures; }
    return p;
}

/* The do/while wrapper makes the macro a single statement, which the unbraced for loops below rely
   on. The condition is evaluated exactly once, so engine calls can stand inside it; the message
   arguments are evaluated only on failure. */
#define CHECK(cond, ...) do { if (!(cond)) { fprintf(stderr, __VA_ARGS__); fputc('\n', stderr); ++failures; } } while (0)

int main(void) {
    lib = dlopen("libflonet50.so", RTLD_NOW);
    if (!lib) { fprintf(stderr, "dlopen: %s\n", dlerror()); return 2; }
    VersionFn version = (VersionFn)Sym("version");
    ArrayFn FluidSelect5 = (ArrayFn)Sym("FluidSelect5"), ExecSimInit5 = (ArrayFn)Sym("ExecSimInit5");
    ArrayFn NodeSimCheck5 = (ArrayFn)Sym("NodeSimCheck5"), LinkSimInit5 = (ArrayFn)Sym("LinkSimInit5");
    ArrayFn LinkSimStart5 = (ArrayFn)Sym("LinkSimStart5"), NodeSimStart5 = (ArrayFn)Sym("NodeSimStart5");
    ArrayFn ExecSimReady5 = (ArrayFn)Sym("ExecSimReady5"), Exec5 = (ArrayFn)Sym("Exec5");
    ArrayFn FlonetObjects = (ArrayFn)Sym("FlonetObjects"), Transmitter5 = (ArrayFn)Sym("Transmitter5");
    VoidFn ExecTopology5 = (VoidFn)Sym("ExecTopology5"), EndExec5 = (VoidFn)Sym("EndExec5");
    VoidFn NodeSimEnd5 = (VoidFn)Sym("NodeSimEnd5"), LinkSimEnd5 = (VoidFn)Sym("LinkSimEnd5");
    NodeInitFn NodeSimInit5 = (NodeInitFn)Sym("NodeSimInit5");
    NodeStepFn Node5 = (NodeStepFn)Sym("Node5");
    LinkStepFn Link5 = (LinkStepFn)Sym("Link5");
    /* Any missing export leaves a null function pointer, so the run stops before the first call
       through one. */
    if (failures) return 1;
    CHECK(version() == 5.0371, "version %f", version());

    double node[3][90], aux[3][40], link[2][70], out[2];
    memset(node, 0, sizeof node); memset(aux, 0, sizeof aux); memset(link, 0, sizeof link);
    const double P[3] = {80, 60, 20}, V[3] = {50, 1, 1}, AV[3] = {5, 0.1, 1}, BF[3] = {0, 0, 1};
    double select[2] = {1, 1};               /* water, built-in correlations */
    double init[17] = {0, 0, 0.01, 0, 0, 0, 0, 0.5, 3000, 1, 1500, 0.99, 0};
    CHECK(FluidSelect5(select) == 1000, "FluidSelect5");
    CHECK(ExecSimInit5(init) == 1000, "ExecSimInit5");
    for (int i = 0; i < 3; ++i) {
        /* Slot 5 holds the pressure, which falls along the chain from 80 through 60 to 20; it is
           read back from the same slot after the run. */
        node[i][5] = P[i]; node[i][6] = 600; node[i][4] = V[i]; node[i][3] = AV[i]; node[i][9] = BF[i];
        aux[i][0] = 1e6; aux[i][25] = 0.8;
        CHECK(NodeSimCheck5(node[i]) == 1000, "NodeSimCheck5 %d", i);
    }
    for (int i = 0; i < 3; ++i) CHECK(NodeSimInit5(node[i], 0, 1, aux[i]) == 1000, "NodeSimInit5 %d", i);
    CHECK(node[0][0] == 20001 && node[1][0] == 20002 && node[2][0] == 20003, "node ids");
    for (int j = 0; j < 2; ++j) {
        /* Slot 1 takes the id of the node the link leaves, which exists only once NodeSimInit5 has
           run. Link 0 gets 20001 here, and its own id 10001 then goes into slot 1 of node 1. */
        link[j][1] = node[j][0]; link[j][3] = 1; link[j][5] = 0.05; link[j][6] = 20; link[j][4] = 1;
        CHECK(LinkSimInit5(link[j]) == 1000, "LinkSimInit5 %d", j);
        node[j + 1][1] = link[j][0];         /* the link enters the next node */
    }
    CHECK(link[0][0] == 10001 && link[1][0] == 10002, "link ids");
    for (int j = 0; j < 2; ++j) CHECK(LinkSimStart5(link[j]) == 1000, "LinkSimStart5");
    for (int i = 0; i < 3; ++i) CHECK(NodeSimStart5(node[i]) == 1000, "NodeSimStart5");
    /* Success is 4 here, not the 1000 that the other calls return. */
    CHECK(ExecTopology5() == 4, "ExecTopology5");
    /* This first pass lets the engine fill slot 2 of each link with the node it enters. The host
       never writes that slot, so finding 20002 and 20003 there shows that the wiring was followed. */
    for (int j = 0; j < 2; ++j) Link5(link[j], out, 0, 0, 0, 1);
    for (int i = 0; i < 3; ++i) Node5(node[i], 1, 1, aux[i]);
    CHECK(link[0][2] == 20002 && link[1][2] == 20003, "to-nodes found");
    double ready[17] = {1, 0, 1, 1, 0, 0, 0, 0.5, 3000, 1, 1500, 0.99, 0};
    CHECK(ExecSimReady5(ready) == 1000, "ExecSimReady5");
    double counts[2];
    FlonetObjects(counts);
    CHECK(counts[0] == 3 && counts[1] == 2, "FlonetObjects %f %f", counts[0], counts[1]);

    double time = 0;
    /* The order within a step is links, nodes, then Exec5. Time is advanced before Exec5, so the
       first step passes 0.01 and the last about 1.0. */
    for (int step = 0; step < 100; ++step) {
        for (int j = 0; j < 2; ++j) CHECK(Link5(link[j], out, 0, 0, 0, 1) == 1000, "Link5");
        for (int i = 0; i < 3; ++i) CHECK(Node5(node[i], 1, 1, aux[i]) == 1000, "Node5");
        time += 0.01;
        double exec[17] = {0, 0, 0.01, time, 0, 1, 0, 0.5, 3000, 1, 1500, 0.99, 0, 10, 0, 0.8, 0};
        CHECK(Exec5(exec) == 1000, "Exec5 step %d", step);
    }
    /* One more pass after the last Exec5 brings the host's arrays up to date before they are
       checked. */
    for (int j = 0; j < 2; ++j) Link5(link[j], out, 0, 0, 0, 1);
    for (int i = 0; i < 3; ++i) Node5(node[i], 1, 1, aux[i]);
    CHECK(node[0][5] < 80 && node[0][5] > 20, "tank pressure %f", node[0][5]);
    CHECK(link[0][8] > 0 && link[1][8] > 0, "flows %f %f", link[0][8], link[1][8]);
    /* Compared exactly, because a boundary pressure must come back untouched, not merely close to
       20. */
    CHECK(node[2][5] == 20, "boundary pressure kept");
    /* Slot 2 starts at 0, so a match with the tank pressure can only come from the call. */
    double t[4] = {20001, 1, 0, 0};
    CHECK(Transmitter5(t) == 1000 && t[2] == node[0][5], "Transmitter5 pressure");
    CHECK(NodeSimEnd5() == 1000 && LinkSimEnd5() == 1000 && EndExec5() == 1000, "end of run");
    FILE* fem = fopen("FEM.OUT", "r");
    CHECK(fem != NULL, "FEM.OUT written");
    if (fem) {
        char line[256];
        /* Each line holding the table heading adds 1, so 100 steps with a table every 10th give
           10. */
        int tables = 0;
        while (fgets(line, sizeof line, fem)) tables += strstr(line, "TIME(SECONDS)") != NULL;
        fclose(fem);
        CHECK(tables == 10, "result tables every 10th of 100 steps: %d", tables);
    }
    if (failures) fprintf(stderr, "%d checks failed\n", failures);
    return failures ? 1 : 0;
}
