// flonet/tests/OutputFilesTest.cpp
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "flonet/output/OutputFiles.h"
#include "flonet/tests/NetworkFixture.h"
#include "testsupport/TempPath.h"

namespace flonet {
namespace {

// Compares the text of each writer, character for character, with a stored golden file.
// HandNetwork supplies the same hand-set state to every test, a writer puts it in a temporary
// file, and Read loads that file and the golden one whole. A file that cannot be opened reads as
// an empty string. The periodic result tables have no golden file; their headers are counted
// instead.
std::string Read(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
std::string Golden(const std::string& name) { return Read(std::string(KORVAN_TEST_DATA_DIR) + "/" + name); }

// Two nodes (the second a boundary node) and one link, every value chosen by hand.
std::unique_ptr<EngineState> HandNetwork() {
    auto e = fixture::SmallNetwork(2, 1);
    fixture::Connect(*e, 1, 1, 2);
    RunSettings& s = e->settings;
    s.LAG = 0.5; s.PMIN = 1; s.PMAX = 1000; s.HMIN = 0; s.HMAX = 1500; s.GMAX = 0.99; s.DMIN = 0.0001;
    s.IFRIC = 1; s.MFLUX = 1; s.DT = 0.25; s.NSPEC = 1; s.DIFGLOB = 0.5; s.propertyMethod = 1; s.MSYSPRT = 3;
    e->network.IPRTEX = 1;
    NodeRow& a = e->nodes[1];
    a.AV = 2; a.VOLUME = 10; a.P = 100; a.H = 300; a.ZN = 1.5; a.Q = 2; a.GFRAC = 0.1; a.LEVFRAC = 0.25;
    a.Phi[1] = 0.2;
    NodeRow& b = e->nodes[2];
    b.BFLAG = 1; b.AV = 1; b.VOLUME = 4; b.P = 20; b.H = 250;
    LinkRow& l = e->links[1];
    l.RVLV = 1; l.K = 2.5; l.AREA = 0.05; l.W = 3; l.I = 20; l.ELEV = 0.5;
    // The height is VOLUME / AV = 10 / 2 = 5, so XL is 2.5. Changing either value on node 1 means
    // changing this line too.
    l.XL = 10 * 0.5 / 2;                   // half the interior from-node's height
    l.XHYD = std::sqrt(0.05 * 1.2738853503184713);
    return e;
}

TEST(OutputFiles, RunParametersAndNetworkTablesMatchTheGoldenFile) {
    auto e = HandNetwork();
    const std::string path = testsupport::TempPath("FEM.OUT");
    std::FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    WriteRunParameters(*e, f);
    WriteNetworkTables(*e, f);
    // Closing flushes the buffered text; reading the path earlier could miss the end of it. The
    // golden file holds both writers' output in this order.
    std::fclose(f);
    EXPECT_EQ(Read(path), Golden("FEM.OUT.golden"));
}

TEST(OutputFiles, InputDeckMatchesTheGoldenFile) {
    auto e = HandNetwork();
    const std::string path = testsupport::TempPath("flonet.inp");
    ASSERT_TRUE(WriteInputDeck(*e, path));
    EXPECT_EQ(Read(path), Golden("flonet.inp.golden"));
    // A path that cannot be opened is reported through the return value.
    EXPECT_FALSE(WriteInputDeck(*e, "/nonexistent-folder/flonet.inp"));
}

TEST(OutputFiles, KineticTableMatchesTheGoldenFile) {
    auto e = HandNetwork();
    ReactionTable& rx = e->reactions;
    rx.NSPEC_R = 2; rx.NREAC = 1;
    rx.a[1][1] = 1; rx.b[2][1] = 1; rx.Kfrwd[1] = 0.5; rx.Kbkwd[1] = 0.1; rx.deltaHf[1] = 10; rx.deltaHf[2] = -5;
    // The two nodes hold different species, so a swapped node or species index would change the
    // file.
    e->nodes[1].Ca[1] = 0.3;
    e->nodes[2].Ca[2] = 0.1;
    e->links[1].chemsepflag[1] = 1;
    e->links[1].chemfrac[1] = 0.25;
    const std::string path = testsupport::TempPath("kinetic.dat");
    ASSERT_TRUE(WriteKineticTable(*e, path));
    EXPECT_EQ(Read(path), Golden("kinetic.dat.golden"));
}

TEST(OutputFiles, ResultTablesEveryPrintIntervalAndCourantHeld) {
    auto e = HandNetwork();
    // With no flow, a Courant number that divides by the flow would be infinite; the limit must
    // still give a finite value.
    e->links[1].W = 0;
    e->nodes[1].D = 0.2;   // masses 2 and 4: 3 / 0.01 = 300, held at 100
    e->nodes[2].D = 1.0;
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    // MSYSPRT is 3, so seven calls cover two full print intervals and one call of a third.
    for (int call = 1; call <= 7; ++call) WriteResultTables(*e, f);
    EXPECT_EQ(e->links[1].COURANT, 100);
    // C requires a reposition between writing and reading the same stream.
    std::rewind(f);
    char line[512];
    int tables = 0, stackHeaders = 0, speciesTables = 0;
    while (std::fgets(line, sizeof line, f)) {
        // Each comparison adds 0 or 1. The stack header must start its line, and the species
        // header must be the whole line, newline included.
        tables += std::string(line).find("TIME(SECONDS)") != std::string::npos;
        stackHeaders += std::string(line).rfind("STKNUMBER", 0) == 0;
        speciesTables += std::string(line) == "N    SPECIES      Phi\n";
    }
    std::fclose(f);
    EXPECT_EQ(tables, 2);   // after calls 3 and 6
    EXPECT_EQ(stackHeaders, 2);
    EXPECT_EQ(speciesTables, 2);
    // The count restarts after each print, so call 7 leaves it at 1.
    EXPECT_EQ(e->network.MPRTFLG, 1);
}

}  // namespace
}  // namespace flonet
