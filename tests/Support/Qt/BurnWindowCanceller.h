#pragma once
// Presses Cancel in the burning window once the recording drive has read
// some of the image, as a user who changes their mind in the middle of a
// burn. Lives for one burn.

#include <QApplication>
#include <QObject>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include "CRecordingBurnerDevice.h"

class BurnWindowCanceller {
public:
    explicit BurnWindowCanceller(const CRecordingBurnerDevice& inDrive)
    {
        QObject::connect(&mTimer, &QTimer::timeout, [this, &inDrive] {
            if (mPressed || inDrive.bytesRead == 0)
                return;
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->isVisible() && top->findChild<QProgressBar*>() != nullptr)
                    if (auto* button = top->findChild<QPushButton*>()) {
                        button->click();
                        mPressed = true;
                    }
        });
        mTimer.start(0);
    }
    bool Pressed() const { return mPressed; }

private:
    QTimer mTimer;
    bool mPressed = false;
};
