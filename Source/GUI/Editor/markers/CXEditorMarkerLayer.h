#pragma once
// Joins the marker layer (CXWaveformMarkers) to the editor's scrolling
// waveform view and its time ruler: it follows the sample's marker messages
// and the view's scrolling and zooming, takes the presses on marker lines
// before the view's own selection does, and paints the heads in a layer
// over the ruler that takes the mouse only over a head (the ruler's labels
// give way to them).

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include <QObject>
#include <QPointF>

#include "CManagerGUI.h"

class CAudioSample;
class CXAudioSampleWaveformGUI;
class CXWaveformMarkers;
class QWidget;

class CXEditorMarkerLayer : public QObject, public CManagerGUI {
public:
    // inRuler may be null (no heads).
    CXEditorMarkerLayer(CXAudioSampleWaveformGUI& inView, QWidget* inRuler);
    ~CXEditorMarkerLayer() override;

    // Binds to the sample and makes the lines and heads.
    OSStatus Initialize(CAudioSample* inSample);
    CXWaveformMarkers& GetMarkers() const { return *mMarkers; }
    QWidget* GetHeadLayer() const { return mHeadLayer; }

    void ListenFromManager(std::int32_t inMessage, const void* inParam) override;
    OSStatus ListenToMessageFromController(std::int32_t inMessage, void* inParam) override;

protected:
    bool eventFilter(QObject* inWatched, QEvent* inEvent) override;

private:
    // The heads' rectangles take the ruler's mouse; the rest goes through.
    // The ruler redraws its labels when a head moved.
    void UpdateHeadMask();
    // The mask after the sample's messages: once, when the event loop next
    // runs, for a whole burst of them (a thousand markers removed at once).
    void ScheduleHeadMask();
    // A point of the head layer in the view's coordinates.
    QPointF HeadToView(const QPointF& inPoint) const;

    CXAudioSampleWaveformGUI& mView;
    QWidget* mRuler;
    QWidget* mHeadLayer = nullptr;
    std::unique_ptr<CXWaveformMarkers> mMarkers;
    std::vector<std::pair<std::int64_t, std::int32_t>> mHeadSpans;
    bool mHeadMaskPending = false;
};
