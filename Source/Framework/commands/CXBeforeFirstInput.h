#pragma once
// CXBeforeFirstInput: runs a function once, before the first key, shortcut
// or mouse press reaches any window of the application, then lets that
// input go on. For what a start-up may leave until after its first paint
// but the user's first input must find made (the menus' items and their
// keys).

#include <functional>

#include <QObject>

class CXBeforeFirstInput : public QObject {
public:
    explicit CXBeforeFirstInput(std::function<void()> inRun);
    ~CXBeforeFirstInput() override;
    CXBeforeFirstInput(const CXBeforeFirstInput&) = delete;
    CXBeforeFirstInput& operator=(const CXBeforeFirstInput&) = delete;

    // Runs the function now unless it ran already; no input waits then.
    void RunNow();

protected:
    bool eventFilter(QObject* inWatched, QEvent* inEvent) override;

private:
    std::function<void()> mRun;
};
