#pragma once
// The CD burner's dialogs on this platform: the choice of the drive (each
// item keeps its drive's index; a drive without a name is listed as
// "Unknown device n"), the burning window with its status, progress and
// Cancel button, the speed menu, and the burner's alerts. Application-modal
// through the framework's modal runner; the burner polls its drive and calls
// Idle between polls on the main thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QDialog>
#include <QPointer>

#include "CBurnDialogs.h"

class QLabel;
class QProgressBar;

class CXBurnDialogs : public CBurnDialogs {
public:
    CXBurnDialogs();
    ~CXBurnDialogs() override;

    int ChooseDevice(const std::vector<std::string>& inNames, int inCurrent) override;
    void Show(const std::string& inDeviceName) override;
    void Hide() override;
    void SetTexts(const std::string& inStatus, const std::string& inProgress) override;
    void SetProgress(float inFraction) override;
    void OfferSpeeds(const std::vector<std::uint32_t>& inSpeeds) override;
    bool Idle() override;
    void Alert(const std::string& inText, std::int32_t inCode) override;
    void EditDiscInfo(CAudioCDROMBurner* inBurner) override;
    // Called after the disc information dialog when it changed what a
    // PlayList file keeps of the disc (the EAN/UPC code, the texts, the
    // genre); the CD-Text switch is not kept there.
    void SetDiscInfoChangedHandler(std::function<void()> inHandler) { mDiscInfoChanged = std::move(inHandler); }

    // The text of a drive in the choice: its name, or "Unknown device n".
    static std::string DeviceItemText(const std::string& inName, int inIndex);
    // The speed menu's items: "N/A" without speeds, else "Nx" each.
    static std::vector<std::string> SpeedItems(const std::vector<std::uint32_t>& inSpeeds);
    // Whole percent of a fraction, never rounded up: 0.999 is 99.
    static int Percent(float inFraction);

    QDialog* GetBurnWindow() const { return mWindow; }
    QLabel* GetStatusText() const { return mStatus; }
    QLabel* GetProgressText() const { return mProgressText; }
    QProgressBar* GetProgressBar() const { return mBar; }
    // What Cancel in the burning window does (the tests press it): the
    // burner is sent its cancel command.
    void Cancel();

private:
    QPointer<QDialog> mWindow;
    QLabel* mStatus = nullptr;
    QLabel* mProgressText = nullptr;
    QProgressBar* mBar = nullptr;
    bool mCancelled = false;
    std::function<void()> mDiscInfoChanged;
};
