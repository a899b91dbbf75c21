// The editor document's menu status: which of the editor's menu items are
// enabled for the state of the file, the selection, the loop, the regions
// and markers and the clipboard, and the texts of the items that change
// with that state. The document never sets a mark here.
#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>

#include "AppResources.h"
#include "CAudioDriverRouter.h"
#include "CAudioFileClipboard.h"
#include "CAudioFileEditorDoc.h"
#include "CAudioLoop.h"
#include "CAudioSample.h"
#include "CAudioSelection.h"
#include "CMIDIClient.h"
#include "CQTUtilities.h"

namespace {

// Only a literal of exactly four characters plus its terminator fits the parameter, which is why
// the cut command is written "cut " with a trailing space. Being constexpr, the result can stand
// both in the rule table and as a case label.
constexpr std::int32_t C(const char (&inCode)[5])
{
    return static_cast<std::int32_t>(TypeCode(inCode));
}

// What a command needs to be enabled.
enum class Need {
    Always,
    Sample,
    Selection,
    Loop,
    // Region asks for a selected region, while Regions is content with one or more regions in the
    // sample, selected or not.
    Region,
    Regions,
    GenericMarkers,
    SelectedGenericMarker,
    Editable,
    EditableClip,
    EditableSelClip,
    EditableSel,
    EditableClipEditBeforeEnd,
    EditableClipPlayBeforeEnd,
    SwapChannels,
    TwoChannels,
    DeviceRate,
    // The NotZero needs fail when the point sits at frame 0, with nothing ahead of it; the
    // BeforeEnd needs fail when it sits at the frame count, with nothing after it.
    LoopStartNotZero,
    EditNotZero,
    PlayNotZero,
    SelStartNotZero,
    LoopEndBeforeEnd,
    EditBeforeEnd,
    PlayBeforeEnd,
    SelEndBeforeEnd,
    // The three InSelection needs also hold when nothing is selected; only an existing selection
    // can turn them off.
    EditInSelection,
    LoopStartInSelection,
    LoopEndInSelection,
    Midi,
    Mono,
    Stereo,
    ExportFormats,
    // Differs from having no rule at all: a command listed as Never is answered as handled and not
    // enabled, while an unlisted one goes on to the base class.
    Never,
};

// Both bounds are inclusive, so a single command is a range whose first and last are equal.
struct Rule {
    std::int32_t first;
    std::int32_t last;
    Need need;
};

constexpr Rule R(std::int32_t inCommand, Need inNeed)
{
    return Rule{inCommand, inCommand, inNeed};
}

// The editor's commands and what each needs.
constexpr std::array kRules = {
    // Always.
    R(1230, Need::Always), R(2000, Need::Always), R(2009, Need::Always), R(2020, Need::Always),
    R(2022, Need::Always), R(2025, Need::Always), R(2030, Need::Always), R(2037, Need::Always),
    R(2038, Need::Always), R(2040, Need::Always), R(2047, Need::Always), Rule{2060, 2064, Need::Always},
    Rule{2067, 2073, Need::Always}, R(2077, Need::Always), R(2100, Need::Always), R(2110, Need::Always),
    Rule{2150, 2151, Need::Always}, Rule{2156, 2157, Need::Always}, R(2170, Need::Always),
    Rule{2176, 2177, Need::Always}, R(2200, Need::Always), R(2210, Need::Always), R(2220, Need::Always),
    R(2230, Need::Always), R(2240, Need::Always), R(2244, Need::Always), Rule{2251, 2252, Need::Always},
    R(2264, Need::Always), R(2270, Need::Always), R(2280, Need::Always), R(3000, Need::Always),
    R(3010, Need::Always), R(3020, Need::Always), R(3500, Need::Always), R(3550, Need::Always),
    R(4019, Need::Always), R(21010, Need::Always), R(C("sall"), Need::Always),
    // Sends to samplers other than by the Sample Dump Standard are not
    // offered from the editor: they answer that they are not supported, so
    // their items stay off.
    Rule{3013, 3015, Need::Never}, Rule{3021, 3026, Need::Never},
    // With a sample.
    R(1651, Need::Sample), Rule{1700, 1701, Need::Sample}, Rule{2180, 2181, Need::Sample}, R(2183, Need::Sample),
    // With a selection.
    R(1652, Need::Selection), R(1702, Need::Selection), R(2012, Need::Selection), R(2065, Need::Selection),
    Rule{2111, 2112, Need::Selection}, R(2115, Need::Selection), Rule{2152, 2153, Need::Selection},
    Rule{2172, 2173, Need::Selection}, R(2184, Need::Selection), R(2232, Need::Selection),
    R(2254, Need::Selection), R(C("copy"), Need::Selection),
    // With the loop on.
    R(1654, Need::Loop), R(1704, Need::Loop), R(2011, Need::Loop), R(2066, Need::Loop), Rule{2113, 2114, Need::Loop},
    R(2116, Need::Loop), Rule{2154, 2155, Need::Loop}, R(2185, Need::Loop), R(2231, Need::Loop), R(2243, Need::Loop),
    R(2253, Need::Loop),
    // With a selected region.
    R(1653, Need::Region), R(1703, Need::Region), R(2019, Need::Region), R(2182, Need::Region), R(2186, Need::Region),
    // With regions, with generic markers.
    R(1665, Need::Regions), R(1712, Need::Regions), R(2188, Need::Regions), R(1725, Need::Regions),
    R(1714, Need::GenericMarkers), R(2117, Need::GenericMarkers), R(2187, Need::GenericMarkers),
    R(2118, Need::SelectedGenericMarker),
    // Editable.
    Rule{2001, 2006, Need::Editable}, R(2018, Need::Editable), R(2029, Need::Editable),
    Rule{2041, 2043, Need::Editable}, Rule{2261, 2263, Need::Editable}, R(2299, Need::Editable),
    R(5999, Need::Editable), Rule{20350, 20351, Need::Editable}, R(22600, Need::Editable),
    Rule{3501, 3507, Need::Editable}, Rule{3551, 3557, Need::Editable}, Rule{6000, 6999, Need::Editable},
    Rule{8000, 8999, Need::Editable},
    // Editable with the clipboard.
    R(2008, Need::EditableClip), R(2021, Need::EditableClip), Rule{2023, 2024, Need::EditableClip},
    Rule{2031, 2032, Need::EditableClip},
    // The cross-replace and the mix from a position work inside the file:
    // from its end there is nothing to work on.
    R(2027, Need::EditableClipEditBeforeEnd), R(2028, Need::EditableClipPlayBeforeEnd),
    R(20100, Need::EditableClipPlayBeforeEnd), R(20101, Need::EditableClipEditBeforeEnd),
    R(C("past"), Need::EditableClip), R(2017, Need::EditableSelClip), R(2026, Need::EditableSelClip),
    R(C("cut "), Need::EditableSel), R(C("clea"), Need::EditableSel),
    R(2033, Need::SwapChannels), Rule{2048, 2049, Need::TwoChannels}, R(2266, Need::DeviceRate),
    // Cuts and trims to a point.
    R(2211, Need::LoopStartNotZero), R(2212, Need::EditNotZero), R(2213, Need::PlayNotZero),
    R(2214, Need::SelStartNotZero), R(2221, Need::LoopEndBeforeEnd), R(2222, Need::EditBeforeEnd),
    R(2223, Need::PlayBeforeEnd), R(2224, Need::SelEndBeforeEnd),
    // Play position moves onto the selection.
    R(2171, Need::EditInSelection), R(2174, Need::LoopStartInSelection), R(2175, Need::LoopEndInSelection),
    // MIDI.
    R(3011, Need::Midi),
    // Exports.
    R(2290, Need::Sample), R(2291, Need::Mono), Rule{2292, 2293, Need::Stereo}, R(2294, Need::Sample),
    R(2295, Need::ExportFormats),
};

// Walks the table from the top and stops at the first range holding the command, so the order of
// entries decides if ranges ever overlap. For example, 2062 lies in 2060 to 2064 and gives Always,
// and 6500 lies in 6000 to 6999 and gives Editable.
const Rule* FindRule(std::int32_t inCommand)
{
    // Single commands listed before ranges that hold them win (3013 to 3015 off).
    for (const Rule& rule : kRules)
        if (inCommand >= rule.first && inCommand <= rule.last)
            return &rule;
    // Null tells both callers that the table does not know the command: IsCommandConditionMet
    // answers false, and AskForCommandStatus asks the base class.
    return nullptr;
}

// Both ends count as inside: with a selection from 100 to 200, position 200 passes and 201 does
// not.
bool InSelection(double inValue, double inStart, double inEnd)
{
    return inValue >= inStart && inValue <= inEnd;
}

bool HaveClipboard()
{
    CAudioFileClipboard* clipboard = CAudioFileClipboard::GetAudioFileClipboard();
    return clipboard != nullptr && !clipboard->IsClipboardEmpty();
}

// The English text itself is the key into the "AudioEditor" table, so changing a literal at a call
// also changes which entry is looked up.
std::string EditorText(const char* inKey)
{
    return AppResources::CopyLocalizedString("AudioEditor", inKey);
}

} // namespace

// Looks up the command's need, gathers the facts about the sample once, then tests the need
// against them. Commands that AskForCommandStatus decides by itself, such as 1381 and 2053, have
// no rule and so answer false here even while their menu item is on.
bool CAudioFileEditorDoc::IsCommandConditionMet(std::int32_t inCommand)
{
    const Rule* rule = FindRule(inCommand);
    if (rule == nullptr)
        return false;
    CAudioSample* sample = mSample;
    const bool hasSample = sample != nullptr;
    // This flag, like loopOn and editable below, can only be true with a sample. The cases rely on
    // that: once one of the three has been tested, sample may be dereferenced without another null
    // check.
    const bool selection = hasSample && sample->IsThereAudioSelection();
    CAudioLoop loop;
    // Without a sample the loop stays as constructed; the cases that read it test loopOn or
    // selection first, so those values are not used.
    if (hasSample)
        sample->GetAudioLoop(&loop);
    const bool loopOn = hasSample && sample->IsAudioLoopOn();
    const std::uint32_t frames = hasSample ? sample->GetNumOfFrames() : 0;
    const bool editable = hasSample && sample->IsEditable();
    // The bounds are read even when nothing is selected; the cases that use them check the
    // selection flag first.
    const double selStart = hasSample ? sample->GetAudioSelectionStart() : 0.0;
    const double selEnd = hasSample ? sample->GetAudioSelectionEnd() : 0.0;
    switch (rule->need) {
    case Need::Always:
        return true;
    case Need::Never:
        return false;
    case Need::Sample:
        return hasSample;
    case Need::Selection:
        return selection;
    case Need::Loop:
        return loopOn;
    case Need::Region:
        return hasSample && sample->IsAudioRegionSelected();
    case Need::Regions:
        return hasSample && sample->GetNumOfRegions() > 0;
    case Need::GenericMarkers:
        return hasSample && sample->GetNumOfGenericMarkers() > 0;
    case Need::SelectedGenericMarker:
        return hasSample && sample->IsThereASelectedGenericMarker();
    case Need::Editable:
        return editable;
    case Need::EditableClip:
        return editable && HaveClipboard();
    case Need::EditableSelClip:
        return editable && selection && HaveClipboard();
    case Need::EditableSel:
        return editable && selection;
    case Need::EditableClipEditBeforeEnd:
        // The editable test must come first, since it guards the sample pointer. In a file of 1000
        // frames, position 999 passes and 1000, the end, does not.
        return editable && HaveClipboard() && sample->GetEditPosition() < frames;
    case Need::EditableClipPlayBeforeEnd:
        return editable && HaveClipboard() && sample->GetCurrentRelativePosition() < frames;
    case Need::SwapChannels:
        // With no selection the channel test is skipped; a selection must cover both channels, so
        // one made on a single channel turns the command off.
        return editable && !sample->IsMono() &&
               (!selection || sample->GetAudioSelectionChannel() == kChannelBoth);
    case Need::TwoChannels:
        return editable && sample->GetNumOfChannels() > 1;
    case Need::DeviceRate:
        // The rates must be equal exactly; a sample at 44100 with the driver's output at 48000
        // leaves the command off.
        return editable && sample->GetSamplingFreq() == CAudioDriverRouter::sGetAudioDriverOutSampleRate();
    case Need::LoopStartNotZero:
        // A loop that is switched off fails here whatever its start is.
        return loopOn && loop.GetLoopStart() != 0;
    case Need::EditNotZero:
        return hasSample && sample->GetEditPosition() != 0;
    case Need::PlayNotZero:
        return hasSample && sample->GetCurrentRelativePosition() != 0;
    case Need::SelStartNotZero:
        return selection && sample->GetAudioSelectionStart() != 0;
    case Need::LoopEndBeforeEnd:
        return loopOn && loop.GetLoopEnd() < frames;
    case Need::EditBeforeEnd:
        return hasSample && sample->GetEditPosition() < frames;
    case Need::PlayBeforeEnd:
        return hasSample && sample->GetCurrentRelativePosition() < frames;
    case Need::SelEndBeforeEnd:
        return selection && sample->GetAudioSelectionEnd() < frames;
    case Need::EditInSelection:
        // The order of the two tests matters: without a sample, selection is false and the pointer
        // is never touched.
        return !selection || InSelection(sample->GetEditPosition(), selStart, selEnd);
    case Need::LoopStartInSelection:
        return !selection || InSelection(loop.GetLoopStart(), selStart, selEnd);
    case Need::LoopEndInSelection:
        return !selection || InSelection(loop.GetLoopEnd(), selStart, selEnd);
    case Need::Mono:
        return hasSample && sample->GetNumOfChannels() == 1;
    case Need::Stereo:
        // Exactly two channels, unlike TwoChannels, which accepts more; a sample with four
        // channels would pass that need but neither Mono nor Stereo.
        return hasSample && sample->GetNumOfChannels() == 2;
    case Need::ExportFormats:
        return hasSample && CQTUtilities::HasExportFormats();
    case Need::Midi: {
        CMIDIClient* client = CMIDIClient::GetCurrentMIDIClient();
        // A MIDI client must exist and also be signed in; the null test has to precede the call on
        // it.
        return hasSample && client != nullptr && client->IsSignedToMidi();
    }
    }
    // Each Need has its own case that returns, so this line serves only a value outside the enum.
    // Leaving out a default label lets compilers warn when a new Need is added without a case.
    return false;
}

// Decides in three stages: first the items whose text or condition is special, then the rule
// table, then the base class. A true answer means the command was handled, not that it is enabled.
// outEnabled is only ever raised here, so when a condition fails the value the caller passed in
// stays.
bool CAudioFileEditorDoc::AskForCommandStatus(std::int32_t inCommand, bool& outEnabled, bool& outMark,
                                              std::string& outText)
{
    CAudioSample* sample = mSample;
    const bool hasSample = sample != nullptr;
    // Answers true whatever the condition, so that a disabled item still counts as handled and the
    // base class is not asked about it.
    const auto enableIf = [this, &outEnabled](bool inCondition) {
        if (inCondition)
            outEnabled = SetOutEnableTrue();
        return true;
    };
    switch (inCommand) {
    case C("save"):
        outText = EditorText("Save Audio File");
        // Three things must hold: a sample, permission to save it, and unsaved changes. Save As
        // and Save a Copy As below are on unconditionally.
        return enableIf(hasSample && sample->CanSave() && sample->IsDirty());
    case C("svas"):
        outText = EditorText("Save Audio File As...");
        return enableIf(true);
    case EditorCmd::kSaveACopyAs:
        outText = EditorText("Save an Audio File Copy As...");
        return enableIf(true);
    case C("rvrt"):
        outText = EditorText("Revert Audio File to Saved");
        // Reverting does not ask CanSave, so a changed file that cannot be saved can still be
        // reverted.
        return enableIf(hasSample && sample->IsDirty());
    case 1381:
        // Handled, but with text and enabled state left as the caller passed them, because the
        // text depends on the sample's lock state.
        if (!hasSample)
            return true;
        // The text names what choosing the item will do, not the present state: a locked loop
        // shows "Unlock Loop Length". It is set even when the loop is off and the item stays
        // disabled.
        outText = MenuText(sample->IsLoopLengthLocked() ? "Unlock Loop Length" : "Lock Loop Length");
        return enableIf(sample->IsAudioLoopOn());
    case 2053:
        if (!hasSample)
            return true;
        outText = MenuText(sample->IsAudioLoopOn() ? "Turn Loop OFF" : "Turn Loop ON");
        return enableIf(true);
    case EditorCmd::kMarkerManagerWindow:
        outText = MenuText(IsMarkerManagerWndVisible() ? "Hide Markers&Regions Tool" : "Show Markers&Regions Tool");
        return enableIf(true);
    case EditorCmd::kLoopWindow:
        if (!hasSample)
            return true;
        outText = MenuText(IsLoopWndVisible() ? "Hide Loop Window" : "Show Loop Window");
        // The loop must be on whichever text is showing, so with the loop off the item is not
        // enabled for hiding the window either.
        return enableIf(sample->IsAudioLoopOn());
    default:
        break;
    }
    // Having a rule settles the command even when its condition fails; a listed command never
    // reaches the base class.
    if (FindRule(inCommand) != nullptr)
        return enableIf(IsCommandConditionMet(inCommand));
    return CAudioGeneratorDoc::AskForCommandStatus(inCommand, outEnabled, outMark, outText);
}
