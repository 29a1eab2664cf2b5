// modelwindow/tests/ModelDocumentTest.cpp
// The model document: a new model's defaults and name, and opening, saving (with the
// temporary file and the backup), saving as and reverting the model file.
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <sched.h>
#include <signal.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>

#include "framework/core/CKorvanArray.h"
#include "framework/windows/CWindow.h"
#include "framework/windows/ShellForWindows.h"
#include "toolbox/windows/Windows.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/CWorkShtObj.h"
#include "model/blocks/BlockCallState.h"
#include "model/files/ScratchCopies.h"
#include "modelwindow/CWorkShtPane.h"
#include "modelwindow/tests/ModelWindowFixture.h"
#include "model/files/ModelFile.h"
#include "shell/documents/CTextDoc.h"
#include "shell/DrawColor.h"
#include "shell/PreferenceGlobals.h"
#include "shell/TextSettings.h"
#include "shell/RecentFiles.h"
#include "examples/BlockValues.h"
#include "framework/windows/CDirector.h"
#include "model/blocks/CBlock.h"
#include "model/blocktypes/CVocab.h"
#include "model/libraries/CLibrary.h"
#include "model/libraries/CLibsHandler.h"
#include "toolbox/files/DirectoryTable.h"
#include "toolbox/resources/Resources.h"
#include "tools/vorlc/LibraryWriter.h"

namespace {

std::string ModelDocumentText(ConstStr255Param s) { return std::string(reinterpret_cast<const char*>(s + 1), s[0]); }

std::string Title(CWorkShtDoc* doc) {
    Str255 t;
    doc->window->GetTitle(t);
    return ModelDocumentText(t);
}

TEST_F(ModelWindow, NewModelsAreNumberedAndCarryTheNewModelSettings) {
    gRightAngle = true;
    CWorkShtDoc* first = new CWorkShtDoc;
    first->IWorkShtDoc(app_);
    first->NewFile();
    CWorkShtDoc* second = new CWorkShtDoc;
    second->IWorkShtDoc(app_);
    second->NewFile();
    EXPECT_EQ(Title(first), "Model-" + std::to_string(gDocCount - 1) + ".mok");
    EXPECT_EQ(Title(second), "Model-" + std::to_string(gDocCount) + ".mok");
    Str255 wsName;
    second->worksheet->GetName(wsName);
    EXPECT_EQ(ModelDocumentText(wsName), Title(second)) << "the worksheet is named with the window";

    const ModelDocRecord& d = second->document.doc;
    EXPECT_EQ(d.endTime, 10.0);
    EXPECT_EQ(d.numSteps, 11);
    EXPECT_EQ(d.numRuns, 1);
    EXPECT_EQ(d.simOrder, 2);
    EXPECT_EQ(d.hoursPerDay, 24.0);
    EXPECT_EQ(d.daysPerWeek, 7.0);
    EXPECT_NE(d.creationTime, 0);
    EXPECT_EQ(d.options[0], 0);
    EXPECT_EQ(d.options[1], 0);
    for (int i = 2; i < kOptionsBlockSize; ++i) EXPECT_EQ(d.options[i], 1) << "options byte " << i;
    const uint32_t attributes = static_cast<uint32_t>(d.connectionAttributes);
    EXPECT_EQ(attributes >> 31, 1u);
    EXPECT_EQ((attributes >> 30) & 1, 1u) << "right-angle routing follows the program's setting";
    EXPECT_EQ((attributes >> 16) & 0xFF, 5u);
    EXPECT_EQ((attributes >> 12) & 0xF, 1u);
    EXPECT_EQ(ModelDocumentText(second->document.names.names[0]), "Report.txt");
    EXPECT_EQ(ModelDocumentText(second->document.names.names[1]), "Trace.txt");
    EXPECT_EQ(ModelDocumentText(d.versionString), "5.0.4");
    EXPECT_EQ(gActiveModelDoc, second);
    gRightAngle = false;
    second->Dispose();
    EXPECT_EQ(gActiveModelDoc, nullptr);
    first->Dispose();
}

// A new model takes the program's current text and drawing settings, and its file keeps
// them: the model reader gives them back.
TEST_F(ModelWindow, ANewModelsFileCarriesTheProgramsTextAndDrawingSettings) {
    const int16_t font = gFontNum, fontItem = gFontItem, size = gFontSize, sizeItem = gSizeItem;
    const uint8_t style = gFontStyle;
    const int16_t just = gFontJust, border = gFontBorder;
    const RGBColor draw = gDrawColor, custom = gCustomTextColor;
    gFontNum = 22;
    gFontItem = 4;
    gFontSize = 14;
    gSizeItem = 6;
    gFontStyle = 3;
    gFontJust = -1;
    gFontBorder = 1;
    gDrawColor = RGBColor{0x1111, 0x2222, 0x3333};
    gCustomTextColor = RGBColor{0x4444, 0x5555, 0x6666};
    CWorkShtDoc* doc = new CWorkShtDoc;
    doc->IWorkShtDoc(app_);
    doc->NewFile();
    gFontNum = font;
    gFontItem = fontItem;
    gFontSize = size;
    gSizeItem = sizeItem;
    gFontStyle = style;
    gFontJust = just;
    gFontBorder = border;
    gDrawColor = draw;
    gCustomTextColor = custom;
    const std::string path = folder_.Path() + "/New.mok";
    ASSERT_TRUE(doc->SaveAsPath(path));
    doc->Dispose();

    ModelDocument read;
    CWorkSht* ws = ReadModelFile(path, &read);
    ASSERT_NE(ws, nullptr);
    ws->Dispose();
    const ModelDocRecord& d = read.doc;
    EXPECT_EQ(d.textFont, 22);
    EXPECT_EQ(d.fontMenuPosition, 4);
    EXPECT_EQ(d.textSize, 14);
    EXPECT_EQ(d.sizeMenuPosition, 6);
    EXPECT_EQ(d.textStyle, 3);
    EXPECT_EQ(d.textJust, -1);
    EXPECT_EQ(d.textBorder, 1);
    EXPECT_EQ(d.drawColor[0], 0x1111);
    EXPECT_EQ(d.drawColor[2], 0x3333);
    EXPECT_EQ(d.textColor[0], 0x4444);
    EXPECT_EQ(d.textColor[2], 0x6666);
}

TEST_F(ModelWindow, SaveOpenSaveGivesTheSameBytesAndKeepsTheBackup) {
    SetPrefsByte(6, static_cast<uint8_t>(PrefsByte(6) | 0x08));
    CWorkShtDoc* doc = OpenTank();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(Title(doc), "Tank.mok");
    EXPECT_FALSE(doc->dirty);
    const std::vector<char> original = Bytes(tank_);
    doc->dirty = true;
    ASSERT_TRUE(doc->DoSave());
    EXPECT_FALSE(doc->dirty);
    const std::vector<char> once = Bytes(tank_);
    EXPECT_EQ(Bytes(folder_.Path() + "/Tank.bak"), original) << "the previous version is the backup";
    EXPECT_FALSE(std::filesystem::exists(folder_.Path() + "/es______.mok"));
    doc->Dispose();

    doc = OpenTank();
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(doc->DoSave());
    EXPECT_EQ(Bytes(tank_), once);
    EXPECT_EQ(Bytes(folder_.Path() + "/Tank.bak"), once);

    SetPrefsByte(6, static_cast<uint8_t>(PrefsByte(6) & ~0x08));
    std::filesystem::remove(folder_.Path() + "/Tank.bak");
    ASSERT_TRUE(doc->DoSave());
    EXPECT_FALSE(std::filesystem::exists(folder_.Path() + "/Tank.bak")) << "no backup without the preference";
}

// Another program writes the model's file after it was opened: Save asks before writing
// over it. Cancel keeps what is on the disk; Save Over writes the model; a save the model
// made itself is no change from outside.
TEST_F(ModelWindow, ASaveOverAFileChangedOnTheDiskAsksFirst) {
    CWorkShtDoc* doc = OpenTank();
    ASSERT_NE(doc, nullptr);
    const std::vector<char> theirs = {'K', 'V', '2', 'S'};
    std::ofstream(tank_, std::ios::binary | std::ios::trunc).write(theirs.data(), 4);
    dialogs::ClearAlertLog();
    dialogs::QueueAlertAnswer(3);
    doc->dirty = true;
    EXPECT_FALSE(doc->DoSave());
    ASSERT_EQ(dialogs::AlertLog().size(), 1u);
    EXPECT_EQ(dialogs::AlertLog()[0].alert.alertID, kChangedOnDiskAlert);
    EXPECT_NE(LastAlertText().find("Tank.mok was changed on the disk"), std::string::npos) << LastAlertText();
    EXPECT_EQ(Bytes(tank_), theirs) << "cancelled: the other program's file stays";
    EXPECT_TRUE(doc->dirty);

    dialogs::ClearAlertLog();
    dialogs::QueueAlertAnswer(1);
    ASSERT_TRUE(doc->DoSave());
    EXPECT_EQ(dialogs::AlertLog().size(), 1u);
    EXPECT_GT(Bytes(tank_).size(), 100u) << "saved over it";
    dialogs::ClearAlertLog();
    doc->dirty = true;
    ASSERT_TRUE(doc->DoSave());
    EXPECT_TRUE(dialogs::AlertLog().empty()) << "the model's own save is no change from outside";
}

// A stopped save left a newer whole copy of the model beside it: opening the model names
// the copy and, when the user wants it, opens it too. An older copy is removed.
TEST_F(ModelWindow, OpeningAModelOffersTheNewerCopyAStoppedSaveLeft) {
    CWorkShtDoc* doc = OpenTank();
    ASSERT_NE(doc, nullptr);
    const std::vector<char> saved = Bytes(tank_);
    doc->Dispose();
    // As a save killed before the exchange leaves it: a whole scratch copy marked for the model.
    const std::string copy = folder_.Path() + "/esAbCdEf.mok", stale = folder_.Path() + "/esStale1.mok";
    for (const std::string& path : {copy, stale}) {
        std::ofstream(path, std::ios::binary).write(saved.data(), static_cast<std::streamsize>(saved.size()));
        MarkScratchFor(path, tank_);
    }
    const timespec past[2] = {{time(nullptr) - 60, 0}, {time(nullptr) - 60, 0}};
    const timespec older[2] = {{time(nullptr) - 120, 0}, {time(nullptr) - 120, 0}};
    utimensat(AT_FDCWD, tank_.c_str(), past, 0);
    utimensat(AT_FDCWD, stale.c_str(), older, 0);
    dialogs::ClearAlertLog();
    dialogs::QueueAlertAnswer(2);
    doc = OpenTank();
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(dialogs::AlertLog().size(), 1u);
    EXPECT_EQ(dialogs::AlertLog()[0].alert.alertID, kNewerScratchCopyAlert);
    EXPECT_NE(LastAlertText().find("esAbCdEf.mok"), std::string::npos) << LastAlertText();
    EXPECT_TRUE(std::filesystem::exists(copy)) << "kept, to be offered again";
    EXPECT_FALSE(std::filesystem::exists(stale)) << "the model has gone past the older copy";
}

// The sample model, stored without a window rectangle, opens in a window that shows its
// whole worksheet as far as the frame has room, and that ends inside the frame.
TEST_F(ModelWindow, TheTankWindowShowsItsWorksheetWithinTheFrame) {
    CWorkShtDoc* doc = OpenTank();
    ASSERT_NE(doc, nullptr);
    Rect sheet{};
    doc->worksheet->GetSizeRect(&sheet, false, false);
    ASSERT_FALSE(EmptyRect(&sheet));
    const Rect content = (**reinterpret_cast<WindowPeek>(doc->window->GetMacPort())->contRgn).rgnBBox;
    Rect frame{};
    TheShellForWindows().GetWindowRect(&frame);
    constexpr int kScrollBar = 16;
    EXPECT_GE(content.right - content.left, std::min<int>(sheet.right + kScrollBar, frame.right - 4 - content.left))
        << "the plotter at the worksheet's right shows";
    EXPECT_GE(content.bottom - content.top, std::min<int>(sheet.bottom + kScrollBar, frame.bottom - 4 - content.top));
    EXPECT_LE(content.right, frame.right);
    EXPECT_LE(content.bottom, frame.bottom);
}

// The file size limit stops a write part way, as a full disk would.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previous_ = signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = saved_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        signal(SIGXFSZ, previous_);
    }

private:
    struct rlimit saved_{};
    sighandler_t previous_ = nullptr;
};

std::vector<std::string> ScratchFilesIn(const std::string& folder) {
    std::vector<std::string> found;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        if (name.size() == 12 && name.starts_with("es") && name.ends_with(".mok")) found.push_back(name);
    }
    return found;
}

// A save whose writing fails says why, leaves the file as it was, and keeps the model's
// file: once the cause is gone the next Save writes that file without asking for a name.
TEST_F(ModelWindow, AFailedSaveLeavesTheFileAsItWasSaysWhyAndSavesThereNextTime) {
    CWorkShtDoc* doc = OpenTank();
    ASSERT_NE(doc, nullptr);
    const std::vector<char> original = Bytes(tank_);
    {
        FileSizeLimit full(1000);
        EXPECT_FALSE(doc->DoSave());
    }
    EXPECT_NE(LastAlertText().find("could not be saved"), std::string::npos) << LastAlertText();
    EXPECT_NE(LastAlertText().find("(-34)"), std::string::npos) << "the reason, in words: " << LastAlertText();
    EXPECT_EQ(Bytes(tank_), original);
    EXPECT_EQ(doc->path, tank_) << "the model keeps its file";
    EXPECT_EQ(Title(doc), "Tank.mok");
    EXPECT_EQ(ScratchFilesIn(folder_.Path()), std::vector<std::string>{}) << "the part written is gone";

    doc->worksheet->SelectAllBlocks(false);
    doc->worksheet->MoveSelectedObjs(Point{10, 10}, Point{50, 90});
    doc->dirty = true;
    ASSERT_TRUE(doc->DoSave()) << "saved without a file dialog, which headless would cancel";
    EXPECT_NE(Bytes(tank_), original) << "the same file took the change";
    EXPECT_FALSE(doc->dirty);
}

// Save As onto a file that cannot take the model (the write fails part way) says so, keeps
// that file as it was, and leaves the model with its own file and name.
TEST_F(ModelWindow, AFailedSaveAsKeepsTheOtherFileAndTheModelsOwnNameAndFile) {
    CWorkShtDoc* doc = OpenTank();
    ASSERT_NE(doc, nullptr);
    const std::vector<char> original = Bytes(tank_);
    struct Case {
        const char* what;
        bool otherExists;
    } cases[] = {{"onto an existing file", true}, {"onto a new file", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string other = folder_.Path() + "/Other.mok";
        std::filesystem::remove(other);
        if (c.otherExists) std::ofstream(other) << "the other file's own bytes";
        const std::vector<char> otherBytes = Bytes(other);
        dialogs::ClearAlertLog();
        {
            FileSizeLimit full(1000);
            EXPECT_FALSE(doc->SaveAsPath(other));
        }
        ASSERT_FALSE(dialogs::AlertLog().empty()) << "the failure is shown";
        EXPECT_NE(LastAlertText().find("could not be saved"), std::string::npos) << LastAlertText();
        EXPECT_EQ(std::filesystem::exists(other), c.otherExists);
        if (c.otherExists) {
            EXPECT_EQ(Bytes(other), otherBytes);
        }
        EXPECT_EQ(doc->path, tank_);
        EXPECT_EQ(Title(doc), "Tank.mok");
        EXPECT_EQ(Bytes(tank_), original);
        EXPECT_EQ(ScratchFilesIn(folder_.Path()), std::vector<std::string>{});
    }
}

// Save As onto the file of another open model or of an open library is refused: that file
// keeps what it holds, and no two documents claim one file.
TEST_F(ModelWindow, SaveAsOntoAFileAnotherDocumentHoldsIsRefused) {
    CWorkShtDoc* doc = OpenTank();
    ASSERT_NE(doc, nullptr);
    const std::string cooling = folder_.Path() + "/Cooling.mok";
    std::filesystem::copy_file(std::string(KORVAN_BUILD_DIR) + "/examples/models/Cooling.mok", cooling);
    ASSERT_TRUE(app_->OpenModelPath(cooling));
    CWorkShtDoc* coolingDoc = gActiveModelDoc;
    ASSERT_NE(coolingDoc, doc);

    const std::string library = folder_.Path() + "/Mine.lik";
    FSSpec file;
    PathToFSSpec(library, &file);
    fileGet where = {};
    where.vRefNum = file.vRefNum;
    where.dirID = file.parID;
    std::memcpy(where.fileName, "\x08Mine.lik", 9);
    HCreate(where.vRefNum, where.dirID, where.fileName, 'KVAP', 'KV2L');
    HCreateResFile(where.vRefNum, where.dirID, where.fileName);
    ASSERT_NE(gLibsHandler->OpenLibrary(&where, nullptr, nullptr, true), nullptr);

    const std::vector<char> tankBytes = Bytes(tank_);
    for (const std::string& held : {cooling, library}) {
        SCOPED_TRACE(held);
        const std::vector<char> heldBytes = Bytes(held);
        doc->dirty = true;
        dialogs::ClearAlertLog();
        EXPECT_FALSE(doc->SaveAsPath(held));
        ASSERT_FALSE(dialogs::AlertLog().empty()) << "the refusal is shown";
        EXPECT_NE(LastAlertText().find("in use"), std::string::npos) << LastAlertText();
        EXPECT_EQ(Bytes(held), heldBytes) << "the file keeps what it holds";
        EXPECT_EQ(Bytes(tank_), tankBytes);
        EXPECT_EQ(doc->path, tank_);
        EXPECT_EQ(Title(doc), "Tank.mok");
        EXPECT_TRUE(doc->dirty) << "the change is still to be saved";
        EXPECT_EQ(ScratchFilesIn(folder_.Path()), std::vector<std::string>{});
    }
    EXPECT_EQ(coolingDoc->path, cooling);

    // Once the other model is closed, its file may be replaced.
    coolingDoc->Dispose();
    EXPECT_TRUE(doc->SaveAsPath(cooling));
    EXPECT_EQ(doc->path, cooling);
}

// Sees each alert as the user would, with the model's window behind it: its text and the
// window's title at that moment.
class AlertWitness : public dialogs::AlertPresenter {
public:
    explicit AlertWitness(CWorkShtDoc* doc) : doc_(doc), previous_(dialogs::SetAlertPresenter(this)) {}
    ~AlertWitness() override { dialogs::SetAlertPresenter(previous_); }
    int16_t Present(const dialogs::AlertRequest& alert) override {
        std::string text;
        for (const auto& item : alert.items) text += item.text + "|";
        texts.push_back(text);
        titles.push_back(Title(doc_));
        return alert.defaultItem;
    }
    std::vector<std::string> texts, titles;

private:
    CWorkShtDoc* doc_;
    dialogs::AlertPresenter* previous_;
};

// A folder that takes no new file while the object lives: immutable for root, whom
// permissions do not stop, and without write permission for anyone else.
class UnwritableFolder {
public:
    explicit UnwritableFolder(const std::string& path) : path_(path) { made_ = Set(true); }
    ~UnwritableFolder() { Set(false); }
    bool Made() const { return made_; }

private:
    bool Set(bool unwritable) {
        if (geteuid() != 0) return chmod(path_.c_str(), unwritable ? 0555 : 0755) == 0;
        const int fd = open(path_.c_str(), O_RDONLY | O_DIRECTORY);
        int flags = 0;
        bool set = false;
        if (fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags = unwritable ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
            set = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        if (fd >= 0) close(fd);
        return set;
    }

    std::string path_;
    bool made_ = false;
};

// A model in a folder that takes no new file. Save As there says so at once, before the
// model takes the new name: behind the alert and after it the window keeps the model's
// name, and the model its file. Save says so too. Each message gives the one reason
// the file system gave, and nothing is written.
TEST_F(ModelWindow, SavingIntoAFolderThatCannotBeWrittenKeepsTheNameAndGivesTheReason) {
    const std::string locked = folder_.Path("locked");
    std::filesystem::create_directory(locked);
    const std::string model = locked + "/Tank.mok";
    std::filesystem::copy_file(tank_, model);
    ASSERT_TRUE(app_->OpenModelPath(model));
    CWorkShtDoc* doc = gActiveModelDoc;
    const std::vector<char> original = Bytes(model);
    const UnwritableFolder unwritable(locked);
    if (!unwritable.Made()) GTEST_SKIP() << "this file system cannot make a folder unwritable";
    const struct {
        const char* what;
        std::function<Boolean()> save;
        const char* said;
    } cases[] = {
        {"Save As", [&] { return doc->SaveAsPath(locked + "/x.mok"); },
         "The model file could not be written. You do not have permission to open the file. (-54)"},
        {"Save", [&] { return doc->DoSave(); },
         "The model could not be saved. You do not have permission to open the file. (-54)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AlertWitness witness(doc);
        EXPECT_FALSE(c.save());
        ASSERT_EQ(witness.texts.size(), 1u) << "one alert";
        EXPECT_EQ(witness.titles[0], "Tank.mok") << "the window behind the alert keeps its name";
        EXPECT_NE(witness.texts[0].find(c.said), std::string::npos) << witness.texts[0];
        EXPECT_EQ(Title(doc), "Tank.mok");
        EXPECT_EQ(doc->path, model);
        EXPECT_EQ(Bytes(model), original);
        EXPECT_EQ(ScratchFilesIn(locked), std::vector<std::string>{});
        EXPECT_FALSE(std::filesystem::exists(locked + "/x.mok"));
    }
}

double FreeBytes(const std::string& folder) {
    struct statvfs vfs{};
    if (statvfs(folder.c_str(), &vfs) != 0) return -1;
    return static_cast<double>(vfs.f_bavail) * static_cast<double>(vfs.f_frsize);
}

// Fills the volume at `folder` with the file `name` until fewer than `leave` bytes are free
// (0: until no free block is left); answers the bytes free then.
double FillVolume(const std::string& folder, const std::string& name, double leave = 0) {
    std::ofstream filler(folder + "/" + name, std::ios::binary);
    const std::vector<char> chunk(4096, 'x');
    while ((leave == 0 || FreeBytes(folder) >= leave) && filler.write(chunk.data(), chunk.size())) filler.flush();
    filler.close();
    return FreeBytes(folder);
}

// What went wrong in the child that saved onto a full volume, a bit each.
enum FullVolumeFault {
    kNoVolume = 1, kNotFull = 2, kSaveAsWrote = 4, kSaveAsRenamed = 8, kSaveWrote = 16, kNotSaid = 32,
    kFirstSaveFailed = 64, kInPlaceNotOffered = 128,
};

// On a volume with room for the model only in place of its old file, Save asks and saves
// over the file. On a volume with no free block left, Save of a model kept on it asks the
// same before anything is written, and Save As onto it is refused with the save's message;
// the model keeps its file and name. The volume is a small tmpfs mounted in a mount namespace of a child's own, so that
// the whole disk of the machine is never filled.
TEST_F(ModelWindow, AFullVolumeRefusesSavesBeforeWriting) {
    if (geteuid() != 0) GTEST_SKIP() << "mounting a small volume needs root (CI runs as root)";
    CWorkShtDoc* doc = OpenTank();
    ASSERT_NE(doc, nullptr);
    const std::string volume = folder_.Path("volume");
    std::filesystem::create_directory(volume);
    fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int faults = 0;
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", volume.c_str(), "tmpfs", 0, "size=512k") != 0)
            _exit(kNoVolume);
        const std::string onVolume = volume + "/Tank.mok";
        if (!doc->SaveAsPath(onVolume)) _exit(kFirstSaveFailed);

        // Room for the model only in place of its old file: the user is asked, and Save Over
        // writes the file where it is.
        const double needed = static_cast<double>(doc->worksheet->GetSize(false)) + kSaveSlack;
        const double old = static_cast<double>(std::filesystem::file_size(onVolume));
        const double left = FillVolume(volume, "filler", needed);
        const std::vector<char> before = Bytes(onVolume);
        doc->worksheet->SelectAllBlocks(false);
        doc->worksheet->MoveSelectedObjs(Point{10, 10}, Point{50, 90});
        doc->dirty = true;
        dialogs::ClearAlertLog();
        dialogs::QueueAlertAnswer(1);
        if (left + old < needed || !doc->DoSave() || dialogs::AlertLog().empty() ||
            dialogs::AlertLog()[0].alert.alertID != kNoRoomForScratchAlert || Bytes(onVolume) == before ||
            doc->dirty)
            faults |= kInPlaceNotOffered;

        if (FillVolume(volume, "filler2") != 0) faults |= kNotFull;
        const std::vector<char> saved = Bytes(onVolume);

        // Full: Save asks again (the old file's room is all there is), and choosing Save As,
        // which headless cancels, writes nothing.
        dialogs::ClearAlertLog();
        dialogs::QueueAlertAnswer(2);
        doc->dirty = true;
        if (doc->DoSave() || Bytes(onVolume) != saved) faults |= kSaveWrote;
        if (dialogs::AlertLog().empty() || dialogs::AlertLog()[0].alert.alertID != kNoRoomForScratchAlert)
            faults |= kNotSaid;

        dialogs::ClearAlertLog();
        const std::string copy = volume + "/Copy.mok";
        if (doc->SaveAsPath(copy) || std::filesystem::exists(copy)) faults |= kSaveAsWrote;
        if (doc->path != onVolume || Title(doc) != "Tank.mok") faults |= kSaveAsRenamed;
        if (LastAlertText().find("could not be saved") == std::string::npos) faults |= kNotSaid;
        _exit(faults);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    const int faults = WEXITSTATUS(status);
    if (faults == kNoVolume) GTEST_SKIP() << "no private mount namespace here";
    EXPECT_EQ(faults & kFirstSaveFailed, 0) << "the first save, with room, works";
    EXPECT_EQ(faults & kInPlaceNotOffered, 0) << "with room only in place of the old file, Save Over writes it there";
    EXPECT_EQ(faults & kNotFull, 0) << "the volume reports no free block";
    EXPECT_EQ(faults & kSaveWrote, 0) << "Save on the full volume is refused and the file is as it was";
    EXPECT_EQ(faults & kSaveAsWrote, 0) << "Save As onto the full volume writes nothing";
    EXPECT_EQ(faults & kSaveAsRenamed, 0) << "the model keeps its file and name";
    EXPECT_EQ(faults & kNotSaid, 0) << "each refusal is said";
}

TEST_F(ModelWindow, SaveAsWritesTheNewFileAndRenamesTheModel) {
    CWorkShtDoc* doc = OpenTank();
    ASSERT_NE(doc, nullptr);
    const std::string copy = folder_.Path() + "/Copy.mok";
    ASSERT_TRUE(doc->SaveAsPath(copy));
    EXPECT_EQ(Title(doc), "Copy.mok");
    EXPECT_EQ(doc->path, copy);
    doc->Dispose();
    ASSERT_TRUE(app_->OpenModelPath(copy));
    EXPECT_EQ(gActiveModelDoc->worksheet->objects->GetNumItems(), 13);
}

TEST_F(ModelWindow, RevertReadsTheSavedModelBack) {
    CWorkShtDoc* doc = OpenTank();
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(doc->DoSave());
    const std::vector<char> saved = Bytes(tank_);
    CWorkShtObj* first = static_cast<CWorkShtObj*>(doc->worksheet->objects->NthItem(1));
    ASSERT_NE(first, nullptr);
    doc->worksheet->SelectAllBlocks(false);
    doc->worksheet->MoveSelectedObjs(Point{10, 10}, Point{50, 90});
    doc->dirty = true;
    doc->DoRevert();
    EXPECT_FALSE(doc->dirty);
    EXPECT_EQ(gActiveModelWorkSht, doc->worksheet);
    EXPECT_EQ(doc->pane->worksheet, doc->worksheet);
    ASSERT_TRUE(doc->DoSave());
    EXPECT_EQ(Bytes(tank_), saved) << "the moved blocks are back where the file has them";
}

TEST_F(ModelWindow, AFileThatIsNotAModelIsRefusedWithItsMessage) {
    std::ofstream(folder_.Path() + "/Junk.mok") << "not a model at all, just some text";
    const size_t alerts = dialogs::AlertLog().size();
    EXPECT_FALSE(app_->OpenModelPath(folder_.Path() + "/Junk.mok"));
    ASSERT_GT(dialogs::AlertLog().size(), alerts);
    EXPECT_NE(LastAlertText().find("model"), std::string::npos) << LastAlertText();
    EXPECT_NE(LastAlertText().find("Junk.mok"), std::string::npos) << "the file is named: " << LastAlertText();
    EXPECT_EQ(gActiveModelDoc, nullptr) << "the document went with its failure";
}

// A folder, a device and a link that loops are each named as what they are, before any
// question about writing to them, and no window stays.
TEST_F(ModelWindow, AFolderADeviceOrALoopingLinkIsNamedAsSuch) {
    struct Case { const char* name; std::function<void(const std::string&)> make; const char* said; };
    const Case cases[] = {
        {"Folder.mok", [](const std::string& p) { std::filesystem::create_directory(p); }, "a folder, not a model file"},
        {"Zero.mok", [](const std::string& p) { std::filesystem::create_symlink("/dev/zero", p); }, "a device, not a model file"},
        {"Loop.mok", [](const std::string& p) { std::filesystem::create_symlink(p, p); }, "leads back to itself"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder_.Path() + "/" + c.name;
        c.make(path);
        dialogs::ClearAlertLog();
        EXPECT_FALSE(app_->OpenModelPath(path));
        ASSERT_EQ(dialogs::AlertLog().size(), 1u) << "one message, no question first";
        EXPECT_NE(LastAlertText().find(c.said), std::string::npos) << LastAlertText();
        EXPECT_NE(LastAlertText().find(c.name), std::string::npos) << LastAlertText();
        EXPECT_EQ(gActiveModelDoc, nullptr);
    }
}

}  // namespace

namespace {

// Closing a changed model asks Save / Don't Save / Cancel, naming the model: Save writes
// the change, Don't Save leaves the file byte for byte, Cancel keeps the window open.
TEST_F(ModelWindow, ClosingAChangedModelAsksAndDoesWhatTheAnswerSays) {
    struct Case {
        const char* answer;
        int16_t item;
        bool closes, fileChanges;
    } cases[] = {
        {"Save", 1, true, true},
        {"Don't Save", 2, true, false},
        {"Cancel", 3, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        std::filesystem::remove(tank_);
        std::filesystem::copy_file(std::string(KORVAN_BUILD_DIR) + "/examples/models/Tank.mok", tank_);
        CWorkShtDoc* doc = OpenTank();
        ASSERT_NE(doc, nullptr);
        const std::vector<char> original = Bytes(tank_);
        doc->worksheet->SelectAllBlocks(false);
        doc->worksheet->MoveSelectedObjs(Point{10, 10}, Point{50, 90});
        doc->dirty = true;
        dialogs::ClearAlertLog();
        dialogs::QueueAlertAnswer(c.item);
        doc->DoCommand(cmdClose);
        ASSERT_EQ(dialogs::AlertLog().size(), 1u) << "the question was asked";
        EXPECT_EQ(dialogs::AlertLog()[0].alert.alertID, 151);
        EXPECT_NE(LastAlertText().find("Tank.mok"), std::string::npos) << LastAlertText();
        EXPECT_EQ(gActiveModelDoc == doc, !c.closes);
        if (c.fileChanges) EXPECT_NE(Bytes(tank_), original);
        else EXPECT_EQ(Bytes(tank_), original) << "the file is as it was";
        if (!c.closes) {
            doc->dirty = false;
            doc->Dispose();
        }
    }
}

// A run changes the model when it changes what the file holds (here a value the block
// keeps); run again the same way after a save, it changes nothing saved, and closing the
// model asks nothing. The seed is fixed: a run with seed 0 keeps the seed it drew.
TEST_F(ModelWindow, ARunMarksTheModelChangedOnlyWhenItChangesWhatIsSaved) {
    vorlc::BlockTypeFiles files;
    files.libraryPath = folder_.Path("Still.lik");
    files.blockName = "Still";
    files.source = "REAL ran;\ron simulate\r{\r    ran = 1;\r}\r";
    files.sourceName = "Still.vorl";
    ASSERT_EQ(vorlc::CompileIntoLibrary(files), "");
    ASSERT_NE(sample::OpenSampleLibrary(files.libraryPath), nullptr);
    CWorkSht* ws = new CWorkSht;
    ws->IWorkSht(nullptr, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(sample::PlaceBlock(ws, "Still", Point{40, 60}, "Still"), nullptr);
    ModelDocument document;
    RunSetupValues setup;
    setup.endTime = 5.0;
    setup.numSteps = 6;
    setup.deltaTime = 1.0;
    setup.numSims = 1;
    setup.randomSeed = 7;
    sample::StoreRunSetup(setup, false, &document.doc);
    const std::string model = folder_.Path("Still.mok");
    WriteModelFile(model, ws, document);
    ws->Dispose();

    ASSERT_TRUE(app_->OpenModelPath(model));
    CWorkShtDoc* doc = gActiveModelDoc;
    ASSERT_FALSE(doc->dirty);
    ASSERT_FALSE(doc->RunSimulation());
    EXPECT_EQ(sample::StaticReal(sample::FindBlock(doc->worksheet, "Still"), "ran"), 1.0);
    EXPECT_TRUE(doc->dirty) << "the block keeps the value the run gave it";
    ASSERT_TRUE(doc->DoSave());
    const std::vector<char> saved = Bytes(model);
    ASSERT_FALSE(doc->RunSimulation());
    EXPECT_FALSE(doc->dirty) << "the same run again changes nothing saved";
    dialogs::ClearAlertLog();
    doc->DoCommand(cmdClose);
    EXPECT_TRUE(dialogs::AlertLog().empty()) << LastAlertText();
    EXPECT_NE(gActiveModelDoc, doc) << "closed without a question";
    EXPECT_EQ(Bytes(model), saved);
}

// A block that aborts MODELSAVE keeps its model from being saved, silently; otherwise
// the message reaches it before the file is written.
TEST_F(ModelWindow, TheBlocksHearOfASaveAndOneCanRefuseIt) {
    vorlc::BlockTypeFiles files;
    files.libraryPath = folder_.Path("Saver.lik");
    files.blockName = "Saver";
    // The block lets the first save go and refuses the next ones.
    files.source = "REAL heard;\ron modelsave\r{\r    heard = heard + 1;\r    if (heard > 1) abort;\r}\r";
    files.sourceName = "Saver.vorl";
    ASSERT_EQ(vorlc::CompileIntoLibrary(files), "");
    ASSERT_NE(sample::OpenSampleLibrary(files.libraryPath), nullptr);
    CWorkSht* ws = new CWorkSht;
    ws->IWorkSht(nullptr, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(sample::PlaceBlock(ws, "Saver", Point{40, 60}, "Saver"), nullptr);
    const std::string model = folder_.Path("Saver.mok");
    WriteModelFile(model, ws, ModelDocument());
    ws->Dispose();

    ASSERT_TRUE(app_->OpenModelPath(model));
    CWorkShtDoc* doc = gActiveModelDoc;
    CBlock* block = sample::FindBlock(doc->worksheet, "Saver");
    ASSERT_NE(block, nullptr);
    doc->dirty = true;
    dialogs::ClearAlertLog();
    ASSERT_TRUE(doc->DoSave());
    EXPECT_EQ(sample::StaticReal(block, "heard"), 1.0) << "MODELSAVE came before the save";

    const std::vector<char> saved = Bytes(model);
    doc->dirty = true;
    EXPECT_FALSE(doc->DoSave());
    EXPECT_EQ(sample::StaticReal(block, "heard"), 2.0);
    EXPECT_EQ(Bytes(model), saved) << "a refused save writes nothing";
    EXPECT_TRUE(doc->dirty);
    EXPECT_EQ(doc->path, model) << "the model keeps its file";
    EXPECT_TRUE(dialogs::AlertLog().empty()) << "the refusal is the block's to explain";

    // Save As that the block refuses writes nothing and renames nothing.
    const std::string copy = folder_.Path("Copy.mok");
    EXPECT_FALSE(doc->SaveAsPath(copy));
    EXPECT_FALSE(std::filesystem::exists(copy));
    EXPECT_EQ(doc->path, model);
    Str255 title;
    doc->window->GetTitle(title);
    EXPECT_EQ(ModelDocumentText(title), "Saver.mok");
    EXPECT_EQ(Bytes(model), saved);
}

}  // namespace

namespace {

// The recent files name the documents the user opened and saved, by their own names:
// never the scratch file a save writes first.
TEST_F(ModelWindow, TheRecentFilesHoldTheSavedModelsNotTheSavesScratchFile) {
    CWorkShtDoc* doc = OpenTank();
    ASSERT_NE(doc, nullptr);
    doc->dirty = true;
    ASSERT_TRUE(doc->DoSave());
    const std::string copy = folder_.Path() + "/Copy.mok";
    ASSERT_TRUE(doc->SaveAsPath(copy));
    std::vector<std::string> listed;
    for (int32_t entry = 1; entry <= kRecentFileCount; ++entry) listed.push_back(RecentFilePath(entry));
    EXPECT_EQ(std::filesystem::path(listed[0]).filename(), "Copy.mok") << "the model saved under a new name heads the list";
    EXPECT_EQ(std::filesystem::path(listed[1]).filename(), "Tank.mok");
    for (const std::string& path : listed) {
        const std::string name = std::filesystem::path(path).filename().string();
        EXPECT_FALSE(name.starts_with("es") && name.ends_with(".mok")) << path;
    }
}

}  // namespace

namespace {

// Quitting asks the same question: Cancel keeps the program and the model, Don't Save
// quits and leaves the file as it was.
TEST_F(ModelWindow, QuittingWithAChangedModelAsksFirst) {
    CWorkShtDoc* doc = OpenTank();
    ASSERT_NE(doc, nullptr);
    const std::vector<char> original = Bytes(tank_);
    doc->worksheet->SelectAllBlocks(false);
    doc->worksheet->MoveSelectedObjs(Point{10, 10}, Point{50, 90});
    doc->dirty = true;
    dialogs::ClearAlertLog();
    dialogs::QueueAlertAnswer(3);
    EXPECT_FALSE(app_->Quit()) << "Cancel keeps the program running";
    ASSERT_EQ(dialogs::AlertLog().size(), 1u);
    EXPECT_EQ(dialogs::AlertLog()[0].alert.alertID, 151);
    EXPECT_EQ(gActiveModelDoc, doc);
    dialogs::QueueAlertAnswer(2);
    EXPECT_TRUE(app_->Quit());
    EXPECT_EQ(dialogs::AlertLog().size(), 2u);
    EXPECT_EQ(Bytes(tank_), original) << "Don't Save leaves the file byte for byte";
}

// A model moved together with its library: opened in the window, the library is looked for
// from the model's own folder, and the user is told which file is used.
TEST_F(ModelWindow, ALibraryMovedWithItsModelIsFoundBesideTheModel) {
    const std::string was = folder_.Path() + "/was";
    const std::string now = folder_.Path() + "/now";
    std::filesystem::create_directories(was);
    std::filesystem::create_directories(now);
    std::filesystem::copy_file(std::string(KORVAN_BUILD_DIR) + "/Sample.lik", was + "/Moved.lik");
    CLibrary* moved = sample::OpenSampleLibrary(was + "/Moved.lik");
    ASSERT_NE(moved, nullptr);
    CWorkSht* ws = new CWorkSht;
    ws->IWorkSht(nullptr, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(sample::PlaceBlock(ws, "Constant", Point{40, 40}, "Kept"), nullptr);
    WriteModelFile(now + "/Model.mok", ws, ModelDocument());
    ws->Dispose();
    gLibs->Remove(moved);
    moved->Dispose();
    std::filesystem::rename(was + "/Moved.lik", now + "/Moved.lik");

    ASSERT_TRUE(app_->OpenModelPath(now + "/Model.mok")) << LastAlertText();
    CBlock* block = nullptr;
    CList* objects = gActiveModelDoc->worksheet->objects;
    for (int32_t i = 1; i <= objects->GetNumItems() && block == nullptr; ++i)
        block = dynamic_cast<CBlock*>(static_cast<CObject*>(objects->NthItem(i)));
    ASSERT_NE(block, nullptr) << LastAlertText();
    ASSERT_NE(block->itsVocab, nullptr) << "the block found its type";
    CLibrary* library = block->itsVocab->itsLibrary;
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(PathForDirID(library->vRefNum, library->dirID), CleanPath(now));
    EXPECT_NE(LastAlertText().find(CleanPath(now) + "/Moved.lik"), std::string::npos) << LastAlertText();
}

}  // namespace
