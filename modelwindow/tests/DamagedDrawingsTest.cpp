// modelwindow/tests/DamagedDrawingsTest.cpp
// A model from elsewhere whose draw objects claim more than they hold: a polygon whose
// size says 32,000 bytes with 18 stored, a picture whose name's length byte passes its
// block. The model opens with the damaged drawing message, and is drawn zoomed to 200%
// with everything selected, printed and saved again without touching memory it does not
// own.
#include <cstring>
#include <filesystem>
#include <string>

#include "draw/CDrawList.h"
#include "draw/CDrawObj.h"
#include "draw/CDrawPict.h"
#include "framework/windows/CWindow.h"
#include "model/worksheet/CWorkSht.h"
#include "modelwindow/CWorkShtPane.h"
#include "modelwindow/CWorksheetPrinter.h"
#include "modelwindow/tests/ModelWindowFixture.h"
#include "testsupport/PrintToPdf.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"

namespace {

Handle DamagedDrawingsHandle(const std::vector<uint8_t>& bytes) {
    Handle h = NewHandle(static_cast<int32_t>(bytes.size()));
    std::memcpy(*h, bytes.data(), bytes.size());
    return h;
}

int32_t DamagedDrawingsCount(CDrawList* list, uint8_t kind) {
    int32_t n = 0;
    for (int32_t i = 1; i <= list->GetNumItems(); ++i) n += list->ObjectAt(i)->kind == kind;
    return n;
}

TEST_F(ModelWindow, DamagedDrawObjectsAreRefusedOrCutAndTheModelDrawsZoomedAndPrints) {
    CWorkShtDoc* doc = OpenTank();
    ASSERT_NE(doc, nullptr);
    CDrawList* list = doc->worksheet->drawList;
    ASSERT_NE(list, nullptr);
    const int32_t before = list->GetNumItems();
    // The stored data are written as they are held, so the file carries the damage.
    std::vector<uint8_t> poly(18, 0);
    const int16_t claimed = 32000;
    std::memcpy(poly.data(), &claimed, 2);
    CDrawObj* polygon = list->MakeObject(kDrawPoly);
    polygon->bounds = polygon->refRect = Rect{20, 20, 120, 160};
    polygon->data1 = DamagedDrawingsHandle(poly);
    list->Append(polygon);
    CDrawObj* picture = list->MakeObject(kDrawPict);
    picture->bounds = picture->refRect = Rect{130, 20, 170, 80};
    picture->data2 = DamagedDrawingsHandle({255, 'P', 'i', 'c'});
    list->Append(picture);
    ASSERT_TRUE(doc->DoSave());
    doc->Dispose();

    dialogs::ClearAlertLog();
    doc = OpenTank();
    ASSERT_NE(doc, nullptr) << "the rest of the model opens";
    EXPECT_NE(LastAlertText().find("damaged"), std::string::npos) << LastAlertText();
    list = doc->worksheet->drawList;
    EXPECT_EQ(DamagedDrawingsCount(list, kDrawPoly), 0) << "the polygon is refused";
    ASSERT_EQ(DamagedDrawingsCount(list, kDrawPict), 1);
    EXPECT_EQ(list->GetNumItems(), before + 1);
    for (int32_t i = 1; i <= list->GetNumItems(); ++i) {
        if (list->ObjectAt(i)->kind != kDrawPict) continue;
        Str255 name;
        PictureName(list->ObjectAt(i)->data2, name);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), "Pic");
    }

    doc->window->Select();
    doc->window->Show();
    doc->pane->SetScale(200);
    doc->pane->SelectAll();
    doc->window->Update();
    doc->pane->Prepare();
    Rect all;
    LongRect f = doc->pane->aperture;
    doc->pane->FrameToQDR(&f, &all);
    doc->pane->Draw(&all);

    auto* printer = dynamic_cast<CWorksheetPrinter*>(doc->printer);
    ASSERT_NE(printer, nullptr);
    const std::string pdf = folder_.Path("damaged.pdf");
    printer->printWorksheetOption = true;
    printer->printDialogsOption = false;
    testsupport::PrintModelToPdf(printer, pdf);
    EXPECT_GT(std::filesystem::file_size(pdf), 0u);

    doc->pane->SetScale(0);
    ASSERT_TRUE(doc->DoSave());
    doc->Dispose();
    dialogs::ClearAlertLog();
    doc = OpenTank();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(LastAlertText(), "") << "saved again, the model is sound";
    EXPECT_EQ(doc->worksheet->drawList->GetNumItems(), before + 1);
}

}  // namespace
