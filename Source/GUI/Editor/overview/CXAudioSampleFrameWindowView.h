#pragma once
// The frame window of the editor window's overview strip: the frame window
// with its range, colours, link to the scrolling view and wheel.

#include "CXFrameWindowView.h"

class CXAudioSampleFrameWindowView : public CXFrameWindowView {
public:
    static constexpr const char* kClassName = "CXAudioSampleFrameWindowView";
    static constexpr OSType kKind = TypeCode("asFW");

    explicit CXAudioSampleFrameWindowView(QWidget* inParent = nullptr) : CXFrameWindowView(inParent) {}
    OSType GetKind() const override { return kKind; }
};
