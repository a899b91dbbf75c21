#pragma once
// The effect view of a plug-in without an editor of its own (or any effect
// the program has no panel for): one small view per parameter, made from the
// templates of "Effx" (a menu for an indexed parameter, a check box for a
// boolean one, a slider for any other), stacked from the top inside this view
// at their template heights; the view takes their total height. Rows that
// would run past the bottom of the screen's available area (a plug-in with
// thousands of parameters) scroll instead: the view then takes the height
// its window may have on the screen, and the scroll bar goes beside the
// rows. An effect without parameters gets a line that says why the view is
// empty instead.

#include <vector>

#include "CXAudioEffectGUI.h"
#include "CXViewPrms.h"

class CXAudioEffectParamGUI;
class CXInterfaceTemplate;
class QLabel;
class QScrollArea;

class CXAUPlugInNoEditorGUI : public CXAudioEffectGUI {
public:
    using Prms = CXViewPrms;
    static constexpr const char* kClassName = "CXAUPlugInNoEditorGUI";
    static constexpr OSType kKind = TypeCode("vstN");
    static constexpr std::int32_t kViewID = 6202;
    static constexpr const char* kTemplateFile = "Effx";

    explicit CXAUPlugInNoEditorGUI(QWidget* inParent = nullptr);
    ~CXAUPlugInNoEditorGUI() override;

    OSType GetKind() const override { return kKind; }
    void ListenFromManager(std::int32_t inMessage, const void* inParam) override;
    void DoUpdateAllParameters() override;
    const std::vector<CXAudioEffectParamGUI*>& GetParameterViews() const { return mViews; }
    // The text shown in place of the rows of an effect without parameters;
    // null while there are rows.
    QLabel* GetEmptyText() const { return mEmptyText; }

protected:
    OSStatus SetManagerSelf() override;

private:
    void RemoveParameterViews();
    CXAudioEffectParamGUI* MakeRowFromTemplate(const char* inClassName, const CXInterfaceTemplate& inTemplate, int inY,
                                               int inWidth, OSStatus* outStatus);
    CXAudioEffectParamGUI* MakeRowFromFile(const char* inClassName, int inY, int inWidth, OSStatus* outStatus);
    // The most this view may be high: the screen's available height but its
    // window's frame.
    int MostHeight() const;
    // Moves the rows, inWidth by inHeight together, into a scroller that
    // fills this view.
    void ScrollRows(int inWidth, int inHeight);
    // Says in the view, inWidth wide, why inEffect shows no rows.
    void ShowWhyEmpty(const CAudioEffect& inEffect, int inWidth);
    std::vector<CXAudioEffectParamGUI*> mViews; // children of this view, or of the scroller's
    QScrollArea* mScroller = nullptr;           // a child of this view while the rows scroll
    QLabel* mEmptyText = nullptr;               // a child of this view while there are no rows
};
