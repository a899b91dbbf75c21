#pragma once
// Doubles and clocks shared by the widget tests.

#include <cstdint>
#include <utility>
#include <vector>

#include <QApplication>
#include <QDialog>
#include <QMouseEvent>
#include <QString>
#include <QWidget>

#include "CAudioGenerator.h"
#include "CManager.h"
#include "CReceiver.h"
#include "KeyModifiers.h"
#include "ModalRunner.h"
#include "Ticks.h"

// The tick clock and the held modifiers, set by the tests.
struct TestClock {
    static inline std::uint32_t sTicks = 1000;
    static std::uint32_t Now() { return sTicks; }
    static inline std::uint32_t sModifiers = 0;
    static std::uint32_t Modifiers() { return sModifiers; }

    TestClock()
    {
        sTicks = 1000;
        sModifiers = 0;
        TickClock::SetSource(&Now);
        KeyModifiers::SetSource(&Modifiers);
    }
    ~TestClock()
    {
        TickClock::SetSource(nullptr);
        KeyModifiers::SetSource(nullptr);
    }
    TestClock(const TestClock&) = delete;
    TestClock& operator=(const TestClock&) = delete;
};

// Every message a controller broadcast, with the 32-bit value it pointed at.
class RecordingReceiver : public CReceiver {
public:
    std::vector<std::pair<std::int32_t, std::int32_t>> mMessages;
    OSStatus ListenToMessageFromController(std::int32_t inMessage, void* inParam) override
    {
        mMessages.emplace_back(inMessage, inParam != nullptr ? *static_cast<const std::int32_t*>(inParam) : 0);
        return 0;
    }
};

// A model that records its commands.
class RecordingManager : public CManager {
public:
    std::vector<std::int32_t> mCommands;
    OSStatus DoCommandSelf(std::int32_t inMessage, void*) override
    {
        mCommands.push_back(inMessage);
        return 0;
    }
};

// A generator that records its commands and the gains sent with 104 and 105.
class RecordingGenerator : public CAudioGenerator {
public:
    struct Sent {
        std::int32_t message;
        float gain;
    };
    std::vector<Sent> mSent;
    std::vector<std::int32_t> mCommands;

    OSStatus DoCommand(std::int32_t inMessage, void* inParam) override
    {
        mCommands.push_back(inMessage);
        return CAudioGenerator::DoCommand(inMessage, inParam);
    }
    OSStatus DoCommand(std::uint32_t inViewID, std::int32_t inMessage, void* inParam, std::uint8_t inTellViews,
                       std::uint8_t inTellCallingView) override
    {
        if ((inMessage == 104 || inMessage == 105) && inParam != nullptr)
            mSent.push_back({inMessage, *static_cast<const float*>(inParam)});
        return CAudioGenerator::DoCommand(inViewID, inMessage, inParam, inTellViews, inTellCallingView);
    }
};

// Answers every application-modal dialog at once with a set result.
class ImmediateModalRunner : public ModalRunner {
public:
    int mResult = QDialog::Rejected;
    int mRuns = 0;
    QString mLastTitle;
    int RunAppModal(QDialog& inDialog) override
    {
        ++mRuns;
        mLastTitle = inDialog.windowTitle();
        return mResult;
    }
    ImmediateModalRunner() { ModalRunner::Set(this); }
    ~ImmediateModalRunner() override { ModalRunner::Set(nullptr); }
    ImmediateModalRunner(const ImmediateModalRunner&) = delete;
    ImmediateModalRunner& operator=(const ImmediateModalRunner&) = delete;
};

// A mouse event of the left button sent straight to a widget (a move carries
// the held button), as a press, drag and release deliver them.
inline void SendMouse(QWidget* inWidget, QEvent::Type inType, const QPointF& inPoint)
{
    const Qt::MouseButton button = inType == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held = inType == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(inType, inPoint, inWidget->mapToGlobal(inPoint), button, held, Qt::NoModifier);
    QApplication::sendEvent(inWidget, &event);
}
