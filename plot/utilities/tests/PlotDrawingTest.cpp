// plot/utilities/tests/PlotDrawingTest.cpp
// The plot drawing state and the plot symbols in an off-screen port.
#include "plot/utilities/PlotDrawing.h"
#include "plot/utilities/PlotUtilities.h"
#include "toolbox/quickdraw/tests/QDFixture.h"

namespace {

using PlotDrawing = QDTest;

TEST_F(PlotDrawing, FixFontSetsThePlotTextState) {
    for (uint8_t transparent : {0, 1}) {
        SCOPED_TRACE(int(transparent));
        TextFont(4);
        TextSize(14);
        TextFace(bold);
        const RGBColor red{0xFFFF, 0, 0};
        RGBForeColor(&red);
        fixFont(transparent);
        GrafPtr port;
        GetPort(&port);
        EXPECT_EQ(port->txMode, transparent ? srcOr : srcCopy);
        EXPECT_EQ(port->txSize, 9);
        EXPECT_EQ(port->txFont, applFont);
        EXPECT_EQ(port->txFace, 0);
        RGBColor fore;
        GetForeColor(&fore);
        EXPECT_EQ(fore.red | fore.green | fore.blue, 0);
    }
}

TEST_F(PlotDrawing, SymbolsAroundThePen) {
    plotterCleanHouse();
    MoveTo(10, 10);
    DrawSymbol(0, kSymbolFilledSquare, 1, 1, 'q');
    DrawSymbol(3, 11, 1, 1, 'q');
    EXPECT_EQ(CountInk(R(0, 0, 64, 64)), 0) << "size 0 or shape 11 draws nothing";

    MoveTo(10, 10);
    DrawSymbol(2, kSymbolFilledSquare, 1, 1, 'q');
    EXPECT_EQ(Picture(7, 7, 13, 13), "......\n.####.\n.####.\n.####.\n.####.\n......\n");

    MoveTo(30, 10);
    DrawSymbol(2, kSymbolSquare, 1, 1, 'q');
    EXPECT_EQ(Picture(27, 7, 34, 14), ".......\n.#####.\n.#...#.\n.#...#.\n.#...#.\n.#####.\n.......\n");

    MoveTo(10, 30);
    DrawSymbol(2, kSymbolPlus, 1, 1, 'q');
    EXPECT_EQ(Picture(7, 27, 14, 34), ".......\n...#...\n...#...\n.#####.\n...#...\n...#...\n.......\n");

    MoveTo(30, 40);
    DrawSymbol(3, kSymbolBar, 1, 1, 'q');
    EXPECT_EQ(Picture(27, 36, 34, 45),
              ".......\n.#####.\n...#...\n...#...\n...#...\n...#...\n...#...\n.#####.\n.......\n");

    // The character is drawn in its own face and mode; the port's come back after it, as the
    // plot's text was set up before (a transparent plot's labels stay transparent).
    TextFace(italic);
    TextMode(srcBic);
    MoveTo(50, 50);
    DrawSymbol(3, kSymbolCharacter, 1, 1, '1');
    GrafPtr port;
    GetPort(&port);
    EXPECT_EQ(port->txFace, italic);
    EXPECT_EQ(port->txMode, srcBic);
    EXPECT_GT(CountInk(R(44, 40, 60, 60)), 0) << "the character is drawn";
}

}  // namespace
