#pragma once
// CXRulerView: the base of the rulers beside a waveform view (the level
// ruler, the time ruler and the corner between them): foreground and
// background colours, a text style, an optional background image from the
// program's resources and the link to the waveform view whose scale the ruler
// shows. The ruler reads no model data; what it needs is pushed into it.

#include <cstdint>
#include <string>

#include <QColor>
#include <QImage>

#include "CXView.h"
#include "MacTypes.h"
#include "RGBColor.h"

class CAppTextTraits;
class CXWaveformGUI;

class CXRulerView : public CXView {
public:
    // The style the labels fall back to when the ruler's own is missing.
    static constexpr std::int32_t kDefaultTextStyle = 136;

    explicit CXRulerView(QWidget* inParent = nullptr);
    ~CXRulerView() override;

    // Loads a background image of the resources (kind 0 JPEG, 1 PNG);
    // an empty name removes it and answers 0.
    virtual OSStatus SetGraphics(const std::string& inName, std::int32_t inKind);
    virtual OSStatus Initialize(CXWaveformGUI* inView);
    // The creation record's image and text style (CXRulerViewPrms).
    OSStatus Initialize(const ParamBag& inParams) override;
    CXWaveformGUI* GetWaveformView() const { return mWaveform; }
    const RGBColor& GetBackgroundColor() const { return mBackground; }
    const RGBColor& GetForegroundColor() const { return mForeground; }
    virtual void SetBackgroundColor(const RGBColor& inColor, bool inRedraw);
    virtual void SetForegroundColor(const RGBColor& inColor, bool inRedraw);
    virtual void SetTextTraitsID(std::int32_t inStyleID);
    std::int32_t GetTextTraitsID() const { return mTextStyleID; }

    // Ticks and labels: light grey on a dark background, near black on a
    // light one.
    QColor InkColor() const;

protected:
    const QImage& GetImage() const { return mImage; }
    // Fills the rectangle with the background colour and the image.
    void FillBackground(QPainter& ioPainter, const QRect& inRect) const;
    // Sets the painter's font for the labels from the ruler's style (or the
    // fallback); the system font when neither exists.
    void SetupLabelFont(QPainter& ioPainter) const;

private:
    RGBColor mForeground{15045, 24225, 23460};
    RGBColor mBackground{43095, 57630, 56610};
    QImage mImage;
    std::int32_t mTextStyleID = 0;
    CXWaveformGUI* mWaveform = nullptr;
};
