#pragma once
// The head of one marker in the time ruler: nine pixels wide, an image of
// the marker's type with a line in its colour below it, the marker's name as
// its help tag (kept current while the marker changes). A head without a
// marker, or of an inactive marker, is hidden. Painted and hit-tested by the
// time ruler through the waveform view's marker layer.

#include <string>

#include <QImage>

#include "CReceiver.h"
#include "CXMarkerItem.h"

class CXMarkerHeadPane : public CXMarkerItem, public CReceiver {
public:
    static constexpr std::int32_t kHeadWidth = 9;
    // The image's rows in the head; the line starts below it.
    static constexpr int kImageTop = 3;
    static constexpr int kImageBottom = 14;
    static constexpr int kLineTop = 15;

    CXMarkerHeadPane() : CXMarkerItem(kHeadWidth) {}

    // Binds to inMarker: colour and image of its type, its name as help tag,
    // shown when active, listening to its changes. No marker: black and
    // hidden. An image that does not load answers the loader's code and
    // leaves the head with marker and colour only.
    OSStatus Initialize(CAudioMarker* inMarker, std::int32_t inAlignment) override;
    void Draw(QPainter& ioPainter, int inHeight) const override;

    const std::string& GetHelpText() const { return mHelpText; }
    const QImage& GetImage() const { return mImage; }

    // A change of its marker's fields renews the help tag.
    OSStatus ListenToMessageFromController(std::int32_t inMessage, void* inParam) override;

private:
    QImage mImage;
    std::string mHelpText;
};
