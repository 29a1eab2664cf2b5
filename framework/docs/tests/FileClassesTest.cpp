// CFile, CDataFile and CResFile over real files in a scratch folder.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "framework/core/Failure.h"
#include "framework/docs/CDataFile.h"
#include "framework/docs/CResFile.h"
#include "framework/docs/FileServices.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/resources/Resources.h"
#include "testsupport/Failures.h"
#include "testsupport/TempPath.h"

namespace {

namespace fs = std::filesystem;
using testsupport::FailureOf;
using testsupport::PName;
using testsupport::Text;

class FileClasses : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(DirIDForPath(folder_, &dirID_), noErr); }
    void TearDown() override { gSystem = {}; }

    void MakeFile(const std::string& name, const std::string& content) {
        std::ofstream(folder_ + "/" + name, std::ios::binary) << content;
    }
    std::string Path(const std::string& name) const { return folder_ + "/" + name; }

    // A data file named in the scratch folder (not opened).
    CDataFile* NewDataFile(const std::string& name) {
        CDataFile* f = new CDataFile;
        f->IDataFile();
        f->SpecifyHFS(PName(name).s, kHostVRefNum, dirID_);
        return f;
    }

    const testsupport::TempFolder temp_{"files"};
    const std::string folder_ = temp_.Path();
    int32_t dirID_ = 0;
};

TEST_F(FileClasses, InitialisersClearTheFields) {
    CResFile* r = new CResFile;
    r->IResFile();
    EXPECT_EQ(r->name[0], 0);
    EXPECT_EQ(r->volNum, 0);
    EXPECT_EQ(r->dirID, 0);
    EXPECT_EQ(r->refNum, 0);
    EXPECT_TRUE(member(r, CFile));
    EXPECT_FALSE(member(r, CDataFile));
    r->Dispose();
}

TEST_F(FileClasses, ClosingWhatWasNeverOpenedDoesNothing) {
    CDataFile* d = NewDataFile("absent");
    CResFile* r = new CResFile;
    r->IResFile();
    EXPECT_EQ(FailureOf([&] { d->Close(); d->Close(); r->Close(); }), 0);
    EXPECT_FALSE(r->IsOpen());
    d->Dispose();
    r->Dispose();
}

TEST_F(FileClasses, NamingOperations) {
    CDataFile* f = NewDataFile("a.txt");
    EXPECT_EQ(f->dirID, dirID_);
    EXPECT_EQ(f->volNum, kHostVRefNum);
    f->Specify(PName("b.txt").s, 7);
    EXPECT_EQ(f->dirID, 0);                              // Specify forgets the directory
    EXPECT_EQ(f->volNum, 7);
    EXPECT_EQ(Text(f->name), "b.txt");

    // A standard-file reply names its folder by a working directory.
    int16_t wd = 0;
    ASSERT_EQ(OpenWD(kHostVRefNum, dirID_, 'DORO', &wd), noErr);
    SFReply reply = {};
    reply.good = 1;
    reply.vRefNum = wd;
    std::memcpy(reply.fName, PName("c.txt").s, 6);
    f->SFSpecify(reply);
    EXPECT_EQ(f->volNum, kHostVRefNum);
    EXPECT_EQ(f->dirID, dirID_);
    FSSpec fsSpec;
    f->GetFSSpec(&fsSpec);
    EXPECT_EQ(fsSpec.parID, dirID_);
    EXPECT_EQ(Text(fsSpec.name), "c.txt");
    reply.vRefNum = 99;                                  // no such working directory
    EXPECT_NE(FailureOf([&] { f->SFSpecify(reply); }), 0);
    f->Dispose();
}

TEST_F(FileClasses, ExistsCreateDeleteAndFinderInfo) {
    CDataFile* f = NewDataFile("made.txt");
    EXPECT_EQ(FailureOf([&] { EXPECT_FALSE(f->ExistsOnDisk()); }), 0);
    FInfo info;
    EXPECT_EQ(FailureOf([&] { f->GetMacFileInfo(&info); }), fnfErr);

    f->CreateNew('DORO', 'TEXT');
    EXPECT_EQ(gl_InWinDialog, 0);
    EXPECT_TRUE(f->ExistsOnDisk());
    EXPECT_EQ(FailureOf([&] { f->CreateNew('DORO', 'TEXT'); }), dupFNErr);
    EXPECT_EQ(gl_InWinDialog, 0);                        // cleared after a failure too

    f->GetMacFileInfo(&info);
    EXPECT_EQ(info.fdType, OSType('TEXT'));
    EXPECT_EQ(info.fdCreator, OSType('DORO'));
    info.fdType = 'KV2S';
    f->SetMacFileInfo(&info);
    f->GetMacFileInfo(&info);
    EXPECT_EQ(info.fdType, OSType('KV2S'));

    f->Open(fsRdWrPerm);
    f->ThrowOut();                                       // closes, then deletes
    EXPECT_EQ(f->refNum, 0);
    EXPECT_FALSE(fs::exists(Path("made")));
    EXPECT_EQ(FailureOf([&] { f->ThrowOut(); }), fnfErr);
    f->Dispose();
}

TEST_F(FileClasses, ChangeNameOnlyAfterTheRename) {
    CDataFile* f = NewDataFile("old");
    EXPECT_EQ(FailureOf([&] { f->ChangeName(PName("new").s); }), fnfErr);
    EXPECT_EQ(Text(f->name), "old");
    MakeFile("old", "x");
    f->ChangeName(PName("new").s);
    EXPECT_EQ(Text(f->name), "new");
    EXPECT_TRUE(fs::exists(Path("new")));
    EXPECT_FALSE(fs::exists(Path("old")));
    f->Dispose();
}

TEST_F(FileClasses, ReadingAndWritingTheDataFork) {
    MakeFile("data", std::string(100, 'a'));
    CDataFile* f = NewDataFile("data");
    EXPECT_EQ(FailureOf([&] { f->ReadSome(nullptr, 0); }), rfNumErr);   // not open yet
    f->Open(fsRdWrPerm);
    EXPECT_GT(f->refNum, 0);
    EXPECT_EQ(f->GetLength(), 100);

    Handle ten = NewHandle(10);
    std::memcpy(*ten, "0123456789", 10);
    f->WriteAll(ten);
    EXPECT_EQ(f->GetLength(), 10);
    EXPECT_EQ(fs::file_size(Path("data")), 10u);         // the longer old content is cut off
    DisposeHandle(ten);

    f->SetMark(4, fsFromStart);
    EXPECT_EQ(f->GetMark(), 4);
    char buffer[8] = {};
    f->ReadSome(buffer, 3);
    EXPECT_EQ(std::string(buffer, 3), "456");
    EXPECT_EQ(FailureOf([&] { f->ReadSome(buffer, 8); }), eofErr);

    EXPECT_EQ(f->GetMark(), 10);                         // the short read went to the end
    f->SetMark(-3, fsFromLEOF);
    f->WriteSome("AB", 2);
    Handle all = f->ReadAll();
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(std::string(*all, GetHandleSize(all)), "0123456AB9");
    DisposeHandle(all);

    f->SetLength(0);
    all = f->ReadAll();
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(GetHandleSize(all), 0);                    // an empty fork gives an empty handle
    DisposeHandle(all);

    f->Close();
    EXPECT_EQ(f->refNum, 0);
    f->Dispose();
}

TEST_F(FileClasses, OpeningAMissingFileFails) {
    CDataFile* f = NewDataFile("missing");
    EXPECT_EQ(FailureOf([&] { f->Open(fsRdPerm); }), fnfErr);
    EXPECT_EQ(f->refNum, 0);
    Handle h = nullptr;
    EXPECT_NE(FailureOf([&] { h = f->ReadAll(); }), 0);
    EXPECT_EQ(h, nullptr);
    f->Dispose();
}

TEST_F(FileClasses, DisposeClosesTheFork) {
    MakeFile("kept", "abc");
    CDataFile* f = NewDataFile("kept");
    f->Open(fsRdPerm);
    int16_t ref = f->refNum;
    f->Dispose();
    int32_t length = 0;
    EXPECT_EQ(GetEOF(ref, &length), rfNumErr);
}

TEST_F(FileClasses, AliasesAreFollowedOnlyWithTheAliasManager) {
    MakeFile("target", "t");
    ASSERT_EQ(symlink(Path("target").c_str(), Path("alias").c_str()), 0);
    ASSERT_EQ(mkdir(Path("folder").c_str(), 0755), 0);
    ASSERT_EQ(symlink(Path("folder").c_str(), Path("folderAlias").c_str()), 0);

    CDataFile* f = NewDataFile("alias");
    f->ResolveFileAlias();                               // no Alias Manager: nothing happens
    EXPECT_EQ(Text(f->name), "alias");

    gSystem.flags1 |= kSystemHasAliasManager;
    f->ResolveFileAlias();
    EXPECT_EQ(Text(f->name), "target");
    EXPECT_EQ(f->dirID, dirID_);
    f->ResolveFileAlias();                               // not an alias: unchanged
    EXPECT_EQ(Text(f->name), "target");

    f->SpecifyHFS(PName("folderAlias").s, kHostVRefNum, dirID_);
    EXPECT_EQ(FailureOf([&] { f->ResolveFileAlias(); }), paramErr);
    EXPECT_EQ(Text(f->name), "folderAlias");             // a refused alias changes nothing
    f->SpecifyHFS(PName("none").s, kHostVRefNum, dirID_);
    EXPECT_EQ(FailureOf([&] { f->ResolveFileAlias(); }), fnfErr);
    f->Dispose();
}

// Runs check without root's power over permissions (in a child as "nobody" when the tests
// run as root); answers what check answered.
int RunUnprivileged(const std::function<int()>& check) {
    if (geteuid() != 0) return check();
    const pid_t child = fork();
    if (child == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(100);
        _exit(check() & 0xFF);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 101;
}

TEST_F(FileClasses, WriteAllReplacesTheFileWhole) {
    MakeFile("model", "old content, longer than the new");
    FInfo info{};
    info.fdType = 'KV2M';
    info.fdCreator = 'KRVN';
    ASSERT_EQ(HSetFInfo(kHostVRefNum, dirID_, PName("model").s, &info), noErr);
    ASSERT_EQ(chmod(Path("model").c_str(), 0640), 0);
    MakeFile("model~saving0", "someone else's file");

    CDataFile* f = NewDataFile("model");
    f->Open(fsRdWrPerm);
    CDataFile* reader = NewDataFile("model");
    reader->Open(fsRdPerm);
    Handle data = NewHandle(3);
    std::memcpy(*data, "new", 3);
    f->WriteAll(data);
    std::ifstream in(Path("model"), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "new");
    EXPECT_EQ(f->GetMark(), 3);
    EXPECT_EQ(reader->GetLength(), 3);                   // open paths see the new data
    FInfo after{};
    ASSERT_EQ(HGetFInfo(kHostVRefNum, dirID_, PName("model").s, &after), noErr);
    EXPECT_EQ(after.fdType, 'KV2M');
    struct stat st;
    ASSERT_EQ(stat(Path("model").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    std::ifstream other(Path("model~saving0"), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(other), {}), "someone else's file");
    EXPECT_FALSE(fs::exists(Path("model~saving1")));     // no scratch file stays

    // Through a link the file it names is replaced, and the link stays a link.
    ASSERT_EQ(mkdir(Path("real").c_str(), 0755), 0);
    MakeFile("real/model", "linked old");
    ASSERT_EQ(symlink(Path("real/model").c_str(), Path("link").c_str()), 0);
    CDataFile* linked = NewDataFile("link");
    linked->Open(fsRdWrPerm);
    linked->WriteAll(data);
    std::ifstream real(Path("real/model"), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(real), {}), "new");
    EXPECT_TRUE(fs::is_symlink(Path("link")));
    EXPECT_EQ(linked->GetLength(), 3);
    EXPECT_EQ(std::distance(fs::directory_iterator(Path("real")), fs::directory_iterator{}), 1);
    linked->Dispose();

    // A path opened to read may not write the file.
    EXPECT_EQ(FailureOf([&] { reader->WriteAll(data); }), wrPermErr);
    DisposeHandle(data);
    reader->Dispose();
    f->Dispose();
}

TEST_F(FileClasses, AFailedWriteAllLeavesTheOldFile) {
    const std::string old = "the saved model";
    MakeFile("model", old);
    ASSERT_EQ(chmod(Path("model").c_str(), 0666), 0);
    ASSERT_EQ(chmod(folder_.c_str(), 0555), 0);          // the folder may not be written
    const int answer = RunUnprivileged([&] {
        CDataFile* f = NewDataFile("model");
        int16_t error = FailureOf([&] { f->Open(fsRdWrPerm); });
        if (error != 0) return 10;
        Handle data = NewHandle(4);
        std::memcpy(*data, "lost", 4);
        int32_t message = 0;
        error = FailureOf([&] { f->WriteAll(data); }, &message);
        f->Dispose();
        DisposeHandle(data);
        return error == permErr ? 0 : 20;
    });
    chmod(folder_.c_str(), 0755);
    EXPECT_EQ(answer, 0);
    std::ifstream in(Path("model"), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), old);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator{}), 1);
}

TEST_F(FileClasses, ResourceFileLifecycle) {
    CResFile* r = new CResFile;
    r->IResFile();
    r->SpecifyHFS(PName("prefs.rsr").s, kHostVRefNum, dirID_);
    EXPECT_NE(FailureOf([&] { r->Open(fsRdWrPerm); }), 0);
    EXPECT_EQ(r->refNum, 0);
    EXPECT_FALSE(r->IsOpen());

    r->CreateNew(0, 0);
    EXPECT_TRUE(r->HasResFork());
    r->Open(fsRdWrPerm);
    ASSERT_TRUE(r->IsOpen());
    r->MakeCurrent();
    EXPECT_EQ(CurResFile(), r->refNum);

    Handle data = NewHandle(4);
    std::memcpy(*data, "abcd", 4);
    AddResource(data, 'Kprf', 1000, PName("").s);
    ASSERT_EQ(ResError(), noErr);
    r->Update();
    r->Close();
    EXPECT_EQ(r->refNum, 0);
    r->Close();

    r->Open(fsRdPerm);
    r->MakeCurrent();
    Handle back = Get1Resource('Kprf', 1000);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(std::string(*back, 4), "abcd");
    r->Dispose();                                        // closes the resource file

    CResFile* missing = new CResFile;
    missing->IResFile();
    missing->SpecifyHFS(PName("nowhere").s, kHostVRefNum, dirID_);
    EXPECT_EQ(FailureOf([&] { missing->HasResFork(); }), fnfErr);
    missing->Dispose();
}

// One script of reads, writes and marks, run on a file served by its fork and on the same
// file held in memory: every answer, every error and the bytes left on the disk agree.
TEST_F(FileClasses, AFileHeldInMemoryAnswersAsItsFork) {
    enum class Do { Read, Write, Mark, Length, Truncate, All };
    struct Step { Do what; int32_t a; int16_t mode; const char* bytes; };
    const Step script[] = {
        {Do::Read, 4, 0, nullptr},           {Do::Mark, 3, fsFromStart, nullptr},
        {Do::Write, 2, 0, "XY"},             {Do::Mark, -2, fsFromMark, nullptr},
        {Do::Read, 5, 0, nullptr},           {Do::Mark, 0, fsFromLEOF, nullptr},
        {Do::Write, 3, 0, "end"},            {Do::Length, 0, 0, nullptr},
        {Do::Mark, 40, fsFromStart, nullptr},   // past the end: eofErr, the mark at the end
        {Do::Mark, -1, fsFromStart, nullptr},   // before the start: posErr
        {Do::Mark, 0, 7, nullptr},              // no such mode: paramErr
        {Do::Mark, 2, fsFromStart, nullptr}, {Do::Read, 30, 0, nullptr},   // a short read: eofErr
        {Do::Truncate, 6, 0, nullptr},       {Do::Mark, -2, fsFromLEOF, nullptr},
        {Do::Read, 2, 0, nullptr},           {Do::Write, 4, 0, "tail"},
        {Do::All, 0, 0, nullptr},            {Do::Write, -1, 0, "x"},   // a negative count: paramErr
    };
    const auto run = [&](const std::string& name, bool held) {
        MakeFile(name, "abcdefghijklmnop");
        CDataFile* f = NewDataFile(name);
        f->Open(fsRdWrPerm);
        if (held) f->HoldInMemory();
        std::string answers;
        for (const Step& step : script) {
            char buffer[64] = {};
            int32_t number = 0;
            const int16_t err = FailureOf([&] {
                switch (step.what) {
                    case Do::Read: f->ReadSome(buffer, step.a); break;
                    case Do::Write: f->WriteSome(step.bytes, step.a); break;
                    case Do::Mark: f->SetMark(step.a, step.mode); break;
                    case Do::Length: number = f->GetLength(); break;
                    case Do::Truncate: f->SetLength(step.a); break;
                    case Do::All: {
                        Handle all = f->ReadAll();
                        number = GetHandleSize(all);
                        std::memcpy(buffer, *all, static_cast<size_t>(number));
                        DisposeHandle(all);
                        break;
                    }
                }
            });
            answers += std::to_string(err) + " " + std::to_string(number) + " " + std::to_string(f->GetMark()) + " " +
                       buffer + "\n";
        }
        f->Dispose();   // closing writes what memory held
        std::ifstream in(Path(name), std::ios::binary);
        return answers + "disk: " + std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string fork = run("fork", false), memory = run("memory", true);
    EXPECT_EQ(memory, fork);
    EXPECT_NE(fork.find("disk: abcXYftail"), std::string::npos) << fork;
}

// The same on a file of several megabytes, with reads and writes across the stretches that
// memory holds at a time, long ones that go to the fork directly, reads of what was just
// written and a cut: the answers, a digest of every read and the disk's bytes agree.
TEST_F(FileClasses, ALargeFileHeldInMemoryAnswersAsItsFork) {
    constexpr int32_t kMB = 1 << 20;
    enum class Do { Read, Write, Mark, Truncate };
    struct Step { Do what; int32_t a; int32_t at; };   // at: the mark first, from the start
    const Step script[] = {
        {Do::Read, 20, kMB - 10},          {Do::Read, 3 * kMB / 2, 100},      // across a stretch, then a long one
        {Do::Read, 20, kMB - 10},          {Do::Write, 5 * kMB / 4, kMB},     // a long write over what was read
        {Do::Read, 40, kMB + 100},
        {Do::Write, 16, kMB - 8},          {Do::Read, 40, kMB - 20},          // read back over what was written
        {Do::Write, 1000, 5},              {Do::Write, 1000, 1005},           // gathered one after the other
        {Do::Write, 3000, 500},            {Do::Read, 4000, 0},               // over them, elsewhere
        {Do::Write, 2 * kMB, 2 * kMB},     {Do::Read, 100, 4 * kMB - 50},     // long, past the old end
        {Do::Write, 700 * 1024, kMB / 2},  {Do::Write, 700 * 1024, kMB / 2 + 700 * 1024},
        {Do::Truncate, 3 * kMB + 7, 0},    {Do::Read, 300, 3 * kMB - 200},    // a cut short read: eofErr
    };
    const auto digest = [](const uint8_t* p, size_t n) {
        uint64_t h = 1469598103934665603u;
        for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211u;
        return std::to_string(h);
    };
    std::string start(static_cast<size_t>(3 * kMB), '\0');
    for (size_t i = 0; i < start.size(); ++i) start[i] = static_cast<char>(i * 7 / 3);
    const auto run = [&](const std::string& name, bool held) {
        MakeFile(name, start);
        CDataFile* f = NewDataFile(name);
        f->Open(fsRdWrPerm);
        if (held) f->HoldInMemory();
        std::string answers;
        std::vector<uint8_t> buffer;
        int stepNumber = 0;
        for (const Step& step : script) {
            buffer.assign(static_cast<size_t>(step.a), 0);
            if (step.what == Do::Write)
                for (size_t i = 0; i < buffer.size(); ++i) buffer[i] = static_cast<uint8_t>(i * 13 + stepNumber);
            ++stepNumber;
            const int16_t err = FailureOf([&] {
                f->SetMark(step.at, fsFromStart);
                switch (step.what) {
                    case Do::Read: f->ReadSome(buffer.data(), step.a); break;
                    case Do::Write: f->WriteSome(buffer.data(), step.a); break;
                    case Do::Mark: break;
                    case Do::Truncate: f->SetLength(step.a); break;
                }
            });
            answers += std::to_string(err) + " " + std::to_string(f->GetLength()) + " " + std::to_string(f->GetMark()) +
                       " " + digest(buffer.data(), buffer.size()) + "\n";
        }
        f->Dispose();
        std::ifstream in(Path(name), std::ios::binary);
        const std::string disk((std::istreambuf_iterator<char>(in)), {});
        return answers + "disk: " + std::to_string(disk.size()) + " " +
               digest(reinterpret_cast<const uint8_t*>(disk.data()), disk.size());
    };
    const std::string fork = run("fork", false), memory = run("memory", true);
    EXPECT_EQ(memory, fork);
    EXPECT_NE(fork.find("-39 "), std::string::npos) << fork;   // the last read ran into the end
}

// Writes held in memory go to the fork a stretch at a time: a file written in many small
// records is never held whole, and after the release it holds every record.
TEST_F(FileClasses, WritesHeldInMemoryGoOutAStretchAtATime) {
    MakeFile("records", "");
    CDataFile* f = NewDataFile("records");
    f->Open(fsRdWrPerm);
    f->HoldInMemory();
    char record[1000];
    for (int i = 0; i < 5000; ++i) {
        std::memset(record, 'a' + i % 26, sizeof record);
        f->WriteSome(record, sizeof record);
    }
    EXPECT_GE(fs::file_size(Path("records")), 4'000'000u);   // all but the last stretch are out
    f->ReleaseMemory();
    EXPECT_EQ(fs::file_size(Path("records")), 5'000'000u);
    f->SetMark(4'999'000, fsFromStart);
    f->ReadSome(record, sizeof record);
    EXPECT_EQ(record[0], 'a' + 4999 % 26);
    f->Dispose();
}

TEST_F(FileClasses, MemoryKeepsTheForksPermissionAndGivesItsWritesBackOnce) {
    MakeFile("read only", "0123");
    CDataFile* reader = NewDataFile("read only");
    reader->Open(fsRdPerm);
    reader->HoldInMemory();
    EXPECT_EQ(FailureOf([&] { reader->WriteSome("x", 1); }), wrPermErr);
    EXPECT_EQ(FailureOf([&] { reader->SetLength(1); }), wrPermErr);
    reader->Dispose();

    MakeFile("written", "0123");
    CDataFile* f = NewDataFile("written");
    f->Open(fsRdWrPerm);
    f->SetMark(2, fsFromStart);
    f->HoldInMemory();
    EXPECT_EQ(f->GetMark(), 2);                          // the fork's mark carries over
    f->WriteSome("abcdef", 6);
    EXPECT_EQ(fs::file_size(Path("written")), 4u);       // nothing reached the disk yet
    f->ReleaseMemory();
    EXPECT_EQ(fs::file_size(Path("written")), 8u);
    EXPECT_EQ(f->GetMark(), 8);                          // served by the fork again, where memory left it
    f->SetMark(0, fsFromStart);
    char back[8];
    f->ReadSome(back, 8);
    EXPECT_EQ(std::string(back, 8), "01abcdef");
    f->Dispose();
}

// A file of huge arrays is never held whole: what is written reaches the fork as it goes,
// every byte in its place.
TEST_F(FileClasses, AHeldWriteThatWouldPassTensOfMegabytesGoesToTheFork) {
    constexpr int32_t kMB = 1 << 20;
    MakeFile("huge", "");
    CDataFile* f = NewDataFile("huge");
    f->Open(fsRdWrPerm);
    f->HoldInMemory();
    std::string chunk(kMB, '\0');
    for (int i = 0; i < 64; ++i) {
        chunk.assign(kMB, static_cast<char>('A' + i % 26));
        f->WriteSome(chunk.data(), kMB);
    }
    EXPECT_GE(fs::file_size(Path("huge")), 63u * kMB);
    const std::string big(3 * kMB, 'z');   // one long write, as a whole array is
    f->WriteSome(big.data(), 3 * kMB);
    EXPECT_EQ(fs::file_size(Path("huge")), 67u * kMB);   // on the disk before the release
    EXPECT_EQ(f->GetMark(), 67 * kMB);
    f->SetMark(0, fsFromStart);
    f->WriteSome("head", 4);
    f->ReleaseMemory();
    f->Dispose();

    std::ifstream in(Path("huge"), std::ios::binary);
    const auto at = [&](int64_t offset, int n) {
        std::string s(static_cast<size_t>(n), '\0');
        in.seekg(offset);
        in.read(s.data(), n);
        return s;
    };
    EXPECT_EQ(at(0, 6), "headAA");
    EXPECT_EQ(at(int64_t{63} * kMB - 1, 2), std::string("K") + "L");   // chunks 62 and 63 in order
    EXPECT_EQ(at(int64_t{64} * kMB - 1, 2), "Lz");
    EXPECT_EQ(fs::file_size(Path("huge")), 67u * kMB);

    // A length past the bound is set on the fork too.
    MakeFile("long", "0123");
    CDataFile* g = NewDataFile("long");
    g->Open(fsRdWrPerm);
    g->HoldInMemory();
    g->SetLength(100 * kMB);
    EXPECT_EQ(fs::file_size(Path("long")), 100u * kMB);
    g->SetMark(0, fsFromStart);
    char back[4];
    g->ReadSome(back, 4);
    EXPECT_EQ(std::string(back, 4), "0123");
    g->Dispose();
}

}  // namespace
