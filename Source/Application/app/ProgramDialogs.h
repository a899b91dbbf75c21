#pragma once
// The file dialogs the user answers, installed for the life of the program
// (the library's default only replays scripted answers). Dialogs installed
// before (a test's) stay.

#include <memory>

class QtFileDialogs;

class ProgramDialogs {
public:
    ProgramDialogs();
    ~ProgramDialogs();
    ProgramDialogs(const ProgramDialogs&) = delete;
    ProgramDialogs& operator=(const ProgramDialogs&) = delete;

private:
    std::unique_ptr<QtFileDialogs> mDialogs;
};
