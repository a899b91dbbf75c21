#pragma once
// The toggle button: its value flips (0 off, 1 on) at the end of a click that
// ends on it and is broadcast with the value message; the press broadcasts
// the first message with the unchanged value. Images: up (off), on, down
// (on while clicked), off-click (off while clicked); properties under tBtn:
// D001 on image, D002 off-click image.

#include <string>

#include "CXButton.h"

struct CXToggleButtonPrms : CXButtonPrms {
    std::string mOnImage;
    std::string mOffClickImage;

    OSStatus GetProperties(const QObject* inPlaceholder) override;
    void PrepareInitialize(ParamBag& ioParams) const override;
};

class CXToggleButton : public CXButton {
public:
    using Prms = CXToggleButtonPrms;
    static constexpr const char* kClassName = "CXToggleButton";
    static constexpr OSType kKind = TypeCode("tBtn");

    using CXButton::CXButton;
    OSType GetKind() const override { return kKind; }
    OSStatus Initialize(const ParamBag& inParams) override;
    OSStatus SetClickGraphics(const std::string& inOnName, const std::string& inOffClickName, std::int32_t inKind);
    bool IsClicking() const { return mClicking; }

    void Draw(QPainter& ioPainter) override;
    OSStatus StartTracking(const QPointF& inPoint, std::uint32_t inModifiers) override;
    OSStatus HotSpotAction(const QPointF& inPoint, const QPointF& inPrevious, bool inStillInPart,
                           std::uint32_t inModifiers) override;
    OSStatus EndTracking(std::int16_t inStartPart, std::int16_t inFinalPart, std::uint32_t inModifiers) override;

protected:
    void Track(const QPointF& inPoint, int inClickCount) override;

private:
    QImage mOnImage;
    QImage mOffClickImage;
    bool mClicking = false;
};
