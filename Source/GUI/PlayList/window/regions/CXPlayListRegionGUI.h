#pragma once
// The user-interface side of one PlayList region: a windowless view of the
// region that owns the region's effect sends mixer window, made on first
// demand, shown, hidden and titled "<region name> - Effx" (retitled when the
// region is renamed). The PlayList makes one for every region it adds,
// through the factory the PlayList window installs; the window itself comes
// from the maker the application installs (the mixer window is the
// application's). Shared by reference count; the last release deletes the
// window. Main thread only.

#include <cstdint>
#include <string>

#include <QPointer>
#include <QWidget>

#include "CAudioGeneratorGUI.h"
#include "CCommandHandler.h"
#include "CPlayListRegionView.h"

class CAudioGenerator;
class CPlayListRegion;

class CXPlayListRegionGUI : public CAudioGeneratorGUI, public CPlayListRegionView, public CCommandHandler {
public:
    // Makes the effect sends mixer window of a generator's chain with the
    // handler given; null when it cannot.
    using MixerWindowMaker = QWidget* (*)(CCommandHandler* inHandler, CAudioGenerator* inGenerator);
    static void InstallMixerWindowMaker(MixerWindowMaker inMaker) { sMaker = inMaker; }
    // The PlayList's factory of region views: a new proxy bound to the
    // region (one reference for the caller).
    static CReferenceable* MakeForRegion(CPlayListRegion* inRegion);

    CXPlayListRegionGUI() = default;
    ~CXPlayListRegionGUI() override;

    // 0 when there is a window already or no region; 'nilP' when none can
    // be made.
    virtual OSStatus CreateAudioSendsMixerWnd();
    virtual bool IsMixerWndVisible() const;
    // Shows and raises, or hides, the window (made first when needed).
    OSStatus ShowHideMixerWnd(bool inShow) override;
    virtual OSStatus ShowHideMixerWnd();
    QWidget* GetMixerWnd() const { return mMixerWnd; }
    // The title of the window for a region name.
    static std::string TitleFor(const std::string& inName);

    void ListenFromManager(std::int32_t inMessage, const void* inParam) override;

protected:
    OSStatus SetManagerSelf() override { return 0; }

private:
    static inline MixerWindowMaker sMaker = nullptr;
    QPointer<QWidget> mMixerWnd;
};
