// app/Program.h
#pragma once
// The program's one start-up: everything the program is made of, built in one place and
// in one order, for the program itself, the sample programs, the benchmarks and the tests
// that need the whole program. Shutting down is the object's destructor.
//
//     auto program = Program::Start(ProgramFolderOfThisExecutable());
//     if (program == nullptr) return 1;              // the reason is on stderr
//     ...                                            // open libraries, read and run models
//     // leaving the scope closes the libraries and the resource file
#include <cstdint>
#include <memory>
#include <string>

class Program {
public:
    struct Options {
        // Alerts are written to stderr (the program without a screen); otherwise they go
        // to the headless record that tests read.
        bool alertsOnConsole = false;
    };

    // Starts the program whose resource file "Korvan.RSR" and "Extensions" folder lie in
    // `programFolder`. Null when the resource file cannot be opened (said on stderr).
    static std::unique_ptr<Program> Start(const std::string& programFolder, const Options& options);
    static std::unique_ptr<Program> Start(const std::string& programFolder) { return Start(programFolder, Options{}); }
    ~Program();

    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    const std::string& Folder() const { return folder_; }
    int16_t ResourceFile() const { return resourceFile_; }

    // The model document now active is the file at `modelPath` (empty: none). Libraries
    // and values files are then looked for beside it.
    void SetActiveModelFile(const std::string& modelPath);

private:
    Program() = default;
    std::string folder_;
    int16_t resourceFile_ = -1;
    bool alertsOnConsole_ = false;
};

// The folder that holds the running executable.
std::string ProgramFolderOfThisExecutable();

// The folder of the built program in a build tree (`buildDir`/app), for the programs and
// tests built beside it.
std::string BuiltProgramFolder(const std::string& buildDir);
