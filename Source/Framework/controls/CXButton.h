#pragma once
// The push button: pressed while the mouse is held inside it, it broadcasts
// its first message at the press and its value message (value 1) when the
// mouse is released inside. Up, down and icon images from Resources/Images,
// then the title. Properties under creator cBtn: C003 first message, C005
// last message, C002 down image, C001 up image, C006 icon, C004 image kind.

#include <cstdint>
#include <string>

#include <QImage>

#include "CXControl.h"
#include "CXViewPrms.h"

struct CXButtonPrms : CXViewPrms {
    std::int32_t mFirstMessage = 0;
    std::int32_t mLastMessage = 0;
    std::string mDownImage;
    std::string mUpImage;
    std::string mIconImage;
    std::int32_t mImageKind = 0;

    OSStatus GetProperties(const QObject* inPlaceholder) override;
    void PrepareInitialize(ParamBag& ioParams) const override;
};

class CXButton : public CXControl {
public:
    using Prms = CXButtonPrms;
    static constexpr const char* kClassName = "CXButton";
    static constexpr OSType kKind = TypeCode("cBtn");

    explicit CXButton(QWidget* inParent = nullptr);
    OSType GetKind() const override { return kKind; }
    OSStatus Initialize(const ParamBag& inParams) override;

    void SetPressed(bool inPressed) { SetValue(inPressed ? 1 : 0, false); }
    OSStatus SetGraphics(const std::string& inDownName, const std::string& inUpName, std::int32_t inKind);
    OSStatus SetIconGraphic(const std::string& inName, std::int32_t inKind);
    void SetFirstMessage(std::int32_t inMessage) { mFirstMessage = inMessage; }
    std::int32_t GetFirstMessage() const { return mFirstMessage; }
    void SetLastMessage(std::int32_t inMessage) { mLastMessage = inMessage; }
    std::int32_t GetLastMessage() const { return mLastMessage; }
    void BroadcastFirstMessage();
    void BroadcastLastMessage();

    void Draw(QPainter& ioPainter) override;
    OSStatus StartTracking(const QPointF& inPoint, std::uint32_t inModifiers) override;
    OSStatus HotSpotAction(const QPointF& inPoint, const QPointF& inPrevious, bool inStillInPart,
                           std::uint32_t inModifiers) override;
    OSStatus EndTracking(std::int16_t inStartPart, std::int16_t inFinalPart, std::uint32_t inModifiers) override;

protected:
    QImage mDownImage;
    QImage mUpImage;
    QImage mIconImage;

private:
    std::int32_t mFirstMessage = 0;
    std::int32_t mLastMessage = 0;
};
