#pragma once
// CXSplashDLG: the window shown while the program starts: a build line, a
// status text and a progress bar over a picture, loaded as "Splash DLG" of
// "ApplicationDLGs". One instance at a time, reached through the statics.
// Every text or bar operation does nothing when its control is missing.

#include <QElapsedTimer>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "CXWindow.h"

class QLabel;
class QProgressBar;

class CXSplashDLG : public CXWindow {
public:
    static constexpr std::int16_t kStepStringList = 6160;
    static constexpr OSType kSignature = TypeCode("splD");
    static constexpr std::int32_t kStatusTextID = 1200;
    static constexpr std::int32_t kBuildTextID = 1500;
    static constexpr std::int32_t kProgressBarID = 1100;

    // Disposes an existing instance first. A failure shows the stop alert
    // "CXSplashDLG::CreateSplashDLGStaticInstance FAILED!!" and answers its code.
    static OSStatus CreateSplashDLGStaticInstance();
    static void DisposeSplashDLGStaticInstance();
    static CXSplashDLG* GetSplashDLG();

    // Called with the entry, its text and the bar value of every
    // UpdateSplashByID (for whoever watches start-up, tests among them).
    using StepObserver = std::function<void(std::int16_t inIndex, const std::string& inText, std::int32_t inValue)>;
    static void SetStepObserver(StepObserver inObserver);

    CXSplashDLG();
    ~CXSplashDLG() override;

    OSStatus FinishCreateSelf() override;
    void SetText(const std::string& inText);
    void SetBuildIDText(const std::string& inText);
    void SetProgressBarMaxValue(std::int32_t inMaximum);
    void ResetProgressBar(std::int32_t inMaximum) { SetProgressBarMaxValue(inMaximum); }
    // The value is kept as given; the bar shows at most its maximum.
    void SetProgressBarValue(std::int32_t inValue);
    // The bar to the value, entry inIndex of list 6160 as the status text.
    void UpdateSplashByID(std::int16_t inListID, std::int16_t inIndex, std::int32_t inValue);
    // The bar one further, the text as the status text.
    void UpdateSplash(const std::string& inText);
    // The status text while plug-ins of a kind ("VST", "LV2") are described:
    // the plug-in's name and how far the scan is ("3 of 40"), told to the
    // step observer as entry 0; the window is drawn again at most once a
    // frame.
    void ShowPlugInScan(const std::string& inKind, const std::string& inName, std::size_t inDone,
                        std::size_t inTotal);
    static std::string PlugInScanText(const std::string& inKind, const std::string& inName, std::size_t inDone,
                                      std::size_t inTotal);

    std::string GetText() const;
    std::string GetBuildIDText() const;
    std::int32_t GetProgressBarValue() const { return mValue; }
    std::int32_t GetProgressBarMaxValue() const { return mMaximum; }

private:
    // The program's name over the window, from its picture where there is
    // one.
    void ShowTitle(QLabel& ioTitle);

    QLabel* mStatusText = nullptr;
    QLabel* mBuildText = nullptr;
    QProgressBar* mProgressBar = nullptr;
    std::int32_t mValue = 0;
    std::int32_t mMaximum = 0;
    // Since the window was last drawn by a step.
    QElapsedTimer mPainted;
    // Twenty times a second: enough for a bar and a line of text, and each
    // drawing of the bar costs as much as a small window's.
    static constexpr qint64 kFrameMilliseconds = 50;
};
