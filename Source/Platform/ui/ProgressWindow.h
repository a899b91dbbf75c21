#pragma once
// ProgressWindow: the window of the application's progress dialog as the
// dialog's logic (CXProgressDLG) sees it: a title, a label, a count text, a
// progress bar, an optional hint that the operation can be stopped, and a
// stop button. The dialog decides what is shown and when; the window only
// shows it. The application gives the dialog a Qt window; tests and headless
// runs give it ScriptedProgressWindow. Models never see Qt.
//
// Controls are named by the dialog's IDs (signature 'prDG'). A press of the
// stop button is an event: it waits in the window's event queue until the
// dialog pumps events (DispatchOnePendingEvent), which then hands the
// button's command ('not!') to the command handler the dialog installed.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "MacTypes.h"

class ProgressWindow {
public:
    static constexpr OSType kControlSignature = TypeCode("prDG");
    static constexpr std::int32_t kTitleTextID = 1000;
    static constexpr std::int32_t kLabelTextID = 1001;
    static constexpr std::int32_t kCountTextID = 1002;
    static constexpr std::int32_t kProgressBarID = 1003;
    static constexpr std::int32_t kCancelHintID = 1004;
    // The command of the stop button.
    static constexpr std::uint32_t kStopCommand = TypeCode("not!");

    // Answers true when the command was handled.
    using CommandHandler = std::function<bool(std::uint32_t inCommand)>;

    virtual ~ProgressWindow() = default;

    // Controls.
    virtual bool HasControl(std::int32_t inControlID) const = 0;
    virtual void SetControlText(std::int32_t inControlID, const std::string& inText) = 0;
    virtual void SetControlVisible(std::int32_t inControlID, bool inVisible) = 0;
    virtual void SetControlActive(std::int32_t inControlID, bool inActive) = 0;
    virtual void SetBarMaximum(std::int32_t inMaximum) = 0;
    virtual void SetBarValue(std::int32_t inValue) = 0;

    // The window.
    virtual bool IsVisible() const = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual void BringToFront() = 0;
    virtual bool IsActive() const = 0;
    virtual void Activate() = 0;
    virtual void Deactivate() = 0;
    // Marks the whole window for redraw.
    virtual void Invalidate() = 0;
    // Redraws at once.
    virtual void UpdateNow() = 0;
    // Flushes the window's drawing to the screen.
    virtual void FlushPortBuffer() = 0;

    // The application-modal state, and the window that was active before the
    // dialog showed (remembered, then activated again and forgotten).
    virtual void RememberActiveWindow() = 0;
    virtual void ReactivateRememberedWindow() = 0;
    virtual void BeginAppModal() = 0;
    virtual void EndAppModal() = 0;

    // Takes at most one pending event without waiting and dispatches it to
    // the window; a button's command reaches the command handler.
    virtual void DispatchOnePendingEvent() = 0;

    void SetCommandHandler(CommandHandler inHandler) { mCommandHandler = std::move(inHandler); }

protected:
    // For implementations: hands a command to the dialog; false when no
    // handler is installed or it did not take the command.
    bool SendCommand(std::uint32_t inCommand) const { return mCommandHandler && mCommandHandler(inCommand); }

private:
    CommandHandler mCommandHandler;
};
