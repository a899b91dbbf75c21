#pragma once
// CXAudioRetMixerGUI: the column of strips of a sends mixer window, a view of
// one chain of effect slots. On top the master strip (component 0, shown
// even for a chain without slots so that Append stays at hand), below it one
// strip per slot in chain order: strip n lies at GetSlotsTop() + (n - 1) x
// the strip height, its component number is n, and the column is as high as
// all its strips. It follows the chain's messages: inserted, removed and
// moved slots move, renumber and rebind the strips; a chain that replaced its
// slot objects (preset loaded, pasted, reset, project read) rebinds every
// strip to the slot now at its position. Main thread only.

#include <cstdint>
#include <vector>

#include <QWidget>

#include "CManagerGUI.h"

class CAudioSendsMgr;
class CXSerialMixerEffCompGUI;

class CXAudioRetMixerGUI : public QWidget, public CManagerGUI {
public:
    // Messages that tell the column to append an empty slot or to remove the
    // last one (asking first when it holds an effect).
    static constexpr std::int32_t kMsgAppendSlot = 2010;
    static constexpr std::int32_t kMsgRemoveLastSlot = 2011;

    explicit CXAudioRetMixerGUI(QWidget* inParent = nullptr);
    ~CXAudioRetMixerGUI() override;

    CAudioSendsMgr* GetChain() const;
    CXSerialMixerEffCompGUI* GetMasterStrip() const { return mMaster; }
    // The strip of slot n (1-based), or null.
    CXSerialMixerEffCompGUI* GetSlotStrip(std::uint32_t inNumber) const;
    std::uint32_t GetNumOfSlotStrips() const { return static_cast<std::uint32_t>(mEffxSlotGUIs.size()); }
    int GetSlotsTop() const { return mSlotsTop; }
    int GetStripHeight() const;

    OSStatus SetUpModulesGUI();
    OSStatus InsertEffxSendGUIAt(std::uint32_t inNumber);
    OSStatus RemoveEffxSendGUI(std::uint32_t inNumber);
    OSStatus MoveEffxSendGUI(std::uint32_t inFrom, std::uint32_t inTo);
    OSStatus RemoveAllEffxSendGUIs();
    OSStatus UpdateEffxSendGUICount();
    OSStatus ResyncEffxSendGUI();

    OSStatus ListenToMessageFromController(std::int32_t inMessage, void* inParam) override;
    void ListenFromManager(std::int32_t inMessage, const void* inParam) override;

protected:
    OSStatus SetManagerSelf() override;

private:
    CXSerialMixerEffCompGUI* MakeStrip(std::int32_t inKind);
    // Places every strip where its number puts it and sizes the column.
    void LayOut();

    CXSerialMixerEffCompGUI* mMaster = nullptr;
    std::vector<CXSerialMixerEffCompGUI*> mEffxSlotGUIs; // children of the column
    int mSlotsTop = 0;
};
