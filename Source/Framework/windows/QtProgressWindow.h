#pragma once
// The progress dialog's window on Qt: loaded from the interface file of the
// progress dialog, its texts and bar found by their IDs (signature prDG),
// its stop button and its close box sending the stop command through the
// dialog's handler.

#include <memory>

#include "ProgressWindow.h"

class QWidget;
class CXWindow;
class QtModalInputFilter;

class QtProgressWindow : public ProgressWindow {
public:
    QtProgressWindow();
    ~QtProgressWindow() override;

    bool IsLoaded() const;

    bool HasControl(std::int32_t inControlID) const override;
    void SetControlText(std::int32_t inControlID, const std::string& inText) override;
    void SetControlVisible(std::int32_t inControlID, bool inVisible) override;
    void SetControlActive(std::int32_t inControlID, bool inActive) override;
    void SetBarMaximum(std::int32_t inMaximum) override;
    void SetBarValue(std::int32_t inValue) override;
    bool IsVisible() const override;
    void Show() override;
    void Hide() override;
    void BringToFront() override;
    bool IsActive() const override;
    void Activate() override;
    void Deactivate() override;
    void Invalidate() override;
    void UpdateNow() override;
    void FlushPortBuffer() override;
    void RememberActiveWindow() override;
    void ReactivateRememberedWindow() override;
    void BeginAppModal() override;
    void EndAppModal() override;
    void DispatchOnePendingEvent() override;

    // The stop button's ID.
    static constexpr std::int32_t kStopButtonID = 1005;

private:
    QWidget* Control(std::int32_t inControlID) const;
    std::unique_ptr<CXWindow> mWindow;
    QWidget* mRemembered = nullptr;
    std::unique_ptr<QtModalInputFilter> mModalFilter;
};
