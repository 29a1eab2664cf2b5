// Printing to the system's print service: a scheduler of the test's own (cupsd with its
// own configuration and socket folder) with one cups-pdf queue that prints into a folder of
// the scheduler's. The job dialog lists the queue, a job reaches it as a PDF, and the queue
// writes the printed PDF. Without a service the PDF file is the only destination.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "testsupport/HeadlessDesktop.h"
#include "testsupport/ProgramResources.h"
#include "testsupport/TempPath.h"
#include "toolbox/events/Events.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/printing/PrintDialogs.h"
#include "toolbox/printing/PrintService.h"
#include "toolbox/printing/Printing.h"
#include "toolbox/quickdraw/QuickDraw.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr const char* kCupsPdfDriver = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";
// cups-pdf reads the settings of a queue from this folder, by the name after "cups-pdf:/" in
// the queue's device.
constexpr const char* kCupsPdfSettings = "/etc/cups";

std::string Shell(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[512];
        while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
        pclose(p);
    }
    return out;
}

// Whether a user other than the owner can reach `path`: every folder on the way lets
// others through.
bool ReachableByOthers(const fs::path& path) {
    for (fs::path p = fs::absolute(path); ; p = p.parent_path()) {
        struct stat st{};
        if (stat(p.c_str(), &st) != 0 || (st.st_mode & S_IXOTH) == 0) return false;
        if (p == p.root_path()) return true;
    }
}

// A cupsd of the test's own: configuration, spool, logs, its socket and the folder its
// queue prints into, all in one folder; it listens on that socket only. The scheduler's
// filters run as the user "lp", so the folder lies where lp can reach it: in the temporary
// folder when that lets others through (CI's does), else in /tmp. The queue's name is the
// process's own, so that two runs side by side each see their own jobs. Stopped, and its
// folder and queue settings removed, at the end.
class Scheduler {
public:
    Scheduler() : queue_("KorvanTest" + std::to_string(getpid())) {
        const std::string base = ReachableByOthers(testing::TempDir()) ? testing::TempDir() : "/tmp/";
        std::string pattern = base + "korvan-cups-XXXXXX";
        if (mkdtemp(pattern.data()) != nullptr) root_ = pattern;
        chmod(root_.c_str(), 0755);
        for (const char* d : {"spool", "cache", "state", "log", "ppd", "out"}) fs::create_directory(Path(d));
        fs::create_directory(Path("tmp"));
        chmod(Path("tmp").c_str(), 01777);
        std::ofstream(Path("cups-files.conf"))
            << "ServerRoot " << root_ << "\nRequestRoot " << Path("spool") << "\nCacheDir " << Path("cache")
            << "\nStateDir " << Path("state") << "\nTempDir " << Path("tmp")
            << "\nServerBin /usr/lib/cups\nDataDir /usr/share/cups\nAccessLog " << Path("log/access_log")
            << "\nErrorLog " << Path("log/error_log") << "\nPageLog " << Path("log/page_log")
            << "\nPrintcap " << Path("printcap") << "\nSandboxing Relaxed\n";
        std::ofstream(Path("cupsd.conf"))
            << "Listen " << Socket() << "\nLogLevel info\nBrowsing No\nWebInterface No\nDefaultAuthType None\n"
            << "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
            << "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n";
    }
    ~Scheduler() {
        Stop();
        std::error_code ignored;
        fs::remove(QueueSettings(), ignored);
        if (!root_.empty()) fs::remove_all(root_, ignored);
    }

    std::string Path(const std::string& name) const { return root_ + "/" + name; }
    std::string Socket() const { return Path("cups.sock"); }
    const std::string& Queue() const { return queue_; }
    // Where the queue writes what it prints.
    std::string OutFolder() const { return Path("out"); }
    // What the scheduler logged, for a test that fails.
    std::string Log() const {
        std::ifstream in(Path("log/error_log"));
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // False when cupsd cannot be started here at all.
    bool Start() {
        if (root_.empty()) return false;
        const std::string conf = Path("cupsd.conf"), files = Path("cups-files.conf");
        const char* argv[] = {"cupsd", "-f", "-c", conf.c_str(), "-s", files.c_str(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const std::string log = Path("log/cupsd.out");
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        const bool spawned = posix_spawnp(&pid_, "cupsd", &actions, nullptr, const_cast<char**>(argv), environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
        if (!spawned) {
            pid_ = 0;
            return false;
        }
        setenv("CUPS_SERVER", Socket().c_str(), 1);
        for (int i = 0; i < 100; ++i) {
            if (Shell("lpstat -r 2>&1").find("scheduler is running") != std::string::npos) return true;
            if (waitpid(pid_, nullptr, WNOHANG) == pid_) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        Stop();
        return false;
    }
    // False when the queue's own settings cannot be written (cups-pdf's folder is root's).
    bool CanSetUpPdfQueue() {
        std::ofstream settings(QueueSettings());
        settings << "Out " << OutFolder() << "\nLog " << Path("log") << "\n";
        return settings.good();
    }
    bool AddPdfQueue() {
        const std::string command = "lpadmin -p " + queue_ + " -D 'Korvan test' -v cups-pdf:/" + queue_ + " -P " +
                                    kCupsPdfDriver + " -E 2>&1";
        Shell(command);
        return Shell("lpstat -p 2>&1").find(queue_) != std::string::npos;
    }
    void Stop() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
            pid_ = 0;
        }
        unsetenv("CUPS_SERVER");
    }

private:
    std::string QueueSettings() const { return std::string(kCupsPdfSettings) + "/cups-pdf-" + queue_ + ".conf"; }

    std::string queue_;
    std::string root_;
    pid_t pid_ = 0;
};

std::set<std::string> FilesIn(const std::string& folder) {
    std::set<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) names.insert(e.path().string());
    return names;
}

class PrintService : public testsupport::ProgramResourcesTest {
protected:
    void SetUp() override {
        ProgramResourcesTest::SetUp();
        testsupport::StartHeadlessDesktop(testsupport::WithMenus::no);
        PrClearScriptedAnswers();
        record_ = reinterpret_cast<THPrint>(NewHandleClear(kPrintRecordSize));
        PrOpen();
        PrintDefault(record_);
        PrScriptJobAnswer(PrJobAnswer{true, temp_.Path("first.pdf"), 1, 9999, 1});
        PrJobDialog(record_);
    }
    void TearDown() override {
        PrClose();
        DisposeHandle(reinterpret_cast<Handle>(record_));
        testsupport::StopHeadlessDesktop();
        ProgramResourcesTest::TearDown();
    }
    // A click at a point of the job dialog, centred on the 640 x 480 screen.
    void Click(int16_t h, int16_t v) {
        const int16_t left = (640 - kJobWidth) / 2;
        const int16_t top = static_cast<int16_t>(std::max(46, (480 - kJobHeight) / 3));
        host::Headless().PostMouseMove(static_cast<int16_t>(left + h), static_cast<int16_t>(top + v));
        host::Headless().PostClick(static_cast<int16_t>(left + h), static_cast<int16_t>(top + v));
        events::AdvanceFakeClock(100);
    }
    void Return() { host::Headless().PostKey(kVKReturn, 0x0D); }
    // One page with a line of text on it, over a black square at (20, 20, 120, 120).
    OSErr PrintPage(const std::string& text) {
        TPPrPort port = PrOpenDoc(record_, nullptr, nullptr);
        if (port == nullptr) return PrError();
        PrOpenPage(port, nullptr);
        const Rect square{20, 20, 120, 120};
        PaintRect(&square);
        TextFont(times);
        TextSize(14);
        MoveTo(40, 60);
        Str255 s;
        s[0] = static_cast<unsigned char>(text.size());
        std::copy(text.begin(), text.end(), s + 1);
        DrawString(s);
        PrClosePage(port);
        PrCloseDoc(port);
        return PrError();
    }

    static constexpr int16_t kJobWidth = 400, kJobHeight = 262;
    // The printer pop-up's box, and its second item once the menu is open on the first.
    static constexpr int16_t kPopupH = 200, kPopupV = 106, kSecondItemV = kPopupV + 16;
    const testsupport::TempFolder temp_{"printservice"};
    THPrint record_ = nullptr;
};

TEST_F(PrintService, TheJobDialogListsTheSchedulersPrinterAndItsQueueWritesTheJob) {
    Scheduler cups;
    if (!cups.CanSetUpPdfQueue()) GTEST_SKIP() << "the PDF queue's settings folder is not writable here";
    if (!cups.Start()) GTEST_SKIP() << "cupsd cannot be started here";
    ASSERT_TRUE(cups.AddPdfQueue());

    const std::vector<PrPrinter> printers = PrListPrinters();
    ASSERT_EQ(printers.size(), 1u);
    EXPECT_EQ(printers[0].name, cups.Queue());
    auto hasSize = [&](int w, int h) {
        return std::any_of(printers[0].sizes.begin(), printers[0].sizes.end(),
                           [&](const PrPaperSize& s) { return s.widthPoints == w && s.heightPoints == h; });
    };
    EXPECT_TRUE(hasSize(595, 842));      // A4
    EXPECT_TRUE(hasSize(612, 792));      // US Letter

    // The queue is chosen in the job dialog's printer pop-up, two copies asked for.
    Click(kPopupH, kPopupV);
    Click(kPopupH, kSecondItemV);
    Click(100, 75);                      // the copies
    host::Headless().PostKey(0x33, 0x08);
    host::Headless().PostKey(0, '2');
    Return();
    ASSERT_TRUE(PrJobDialog(record_));
    EXPECT_EQ(PrOutputPrinter(), cups.Queue());
    EXPECT_EQ((**record_).prJob.iCopies, 2);

    ASSERT_EQ(PrintPage("Korvan print service"), noErr);
    EXPECT_FALSE(fs::exists(temp_.Path("first.pdf")));     // the job went to the printer alone

    // The queue writes the job into its own folder: any PDF there is this job's.
    std::string printed;
    for (int i = 0; i < 120 && printed.empty(); ++i) {
        for (const std::string& f : FilesIn(cups.OutFolder()))
            if (fs::path(f).extension() == ".pdf" &&
                Shell("pdfinfo '" + f + "' 2>/dev/null").find("Pages:") != std::string::npos)
                printed = f;
        if (printed.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    ASSERT_FALSE(printed.empty()) << "nothing printed in " << cups.OutFolder() << "\n" << cups.Log();
    const std::string info = Shell("pdfinfo '" + printed + "' 2>/dev/null");
    EXPECT_NE(info.find("612 x 792"), std::string::npos) << info;    // the record's paper
    // The square, 18 points in from the paper's corner, at 72 dots per inch.
    const std::string stem = temp_.Path("printed");
    Shell("pdftoppm -r 72 -f 1 -l 1 -singlefile -gray '" + printed + "' '" + stem + "'");
    std::ifstream in(stem + ".pgm", std::ios::binary);
    std::string magic;
    int width = 0, height = 0, maxval = 0;
    in >> magic >> width >> height >> maxval;
    in.get();
    std::string gray(static_cast<size_t>(std::max(0, width * height)), '\0');
    in.read(gray.data(), static_cast<std::streamsize>(gray.size()));
    ASSERT_EQ(width, 612) << info;
    auto at = [&](int x, int y) { return static_cast<unsigned char>(gray[static_cast<size_t>(y * width + x)]); };
    EXPECT_LT(at(18 + 70, 18 + 70), 128);       // inside the square
    EXPECT_GT(at(18 + 200, 18 + 200), 128);     // the white page beside it
}

TEST_F(PrintService, WithoutAServiceThePdfFileIsTheOnlyDestination) {
    // A server that is not there: nothing listens on the socket.
    setenv("CUPS_SERVER", temp_.Path("no-cups.sock").c_str(), 1);
    EXPECT_TRUE(PrListPrinters().empty());
    // The pop-up holds "PDF file" alone: its second row chooses nothing else.
    Click(kPopupH, kPopupV);
    Click(kPopupH, kSecondItemV);
    Return();
    ASSERT_TRUE(PrJobDialog(record_));
    EXPECT_EQ(PrOutputPrinter(), "");
    EXPECT_EQ(PrintPage("to the file"), noErr);
    EXPECT_NE(Shell("pdftotext '" + temp_.Path("first.pdf") + "' -").find("to the file"), std::string::npos);
    unsetenv("CUPS_SERVER");
}

// The print service's library is loaded when first needed; without it there are no
// printers, and a job sent to one is refused with the reason in words.
TEST(PrintServiceLibrary, MissingLibraryLeavesNoPrintersAndSaysWhy) {
    PrSetServiceLibrary("libkorvan-no-print-service.so.2");
    EXPECT_TRUE(PrListPrinters().empty());
    std::string error;
    EXPECT_EQ(PrSendToPrinter("Queue", "/nonexistent.pdf", "job", 1, 612, 792, &error), 0);
    EXPECT_NE(error.find("The printing library libkorvan-no-print-service.so.2 cannot be loaded"), std::string::npos)
        << error;
    PrSetServiceLibrary("libcups.so.2");
}

}  // namespace
