/*
 * Moves the audio editor's settings between one fixed-size record and the static defaults of the
 * classes that use them. CollectData copies the running values into the record and BroadcastData
 * copies the record back out. A loaded record is first topped up from the running program where
 * its version lacked fields, then checked for values the program could not work with. Pane
 * commands change the record alone, so the program sees them at the next BroadcastData. The colour
 * and extension tables serve collecting, broadcasting and commands alike, so a new row is picked
 * up by all three.
 */
#include "CVELMOEditorPref.h"

#include <algorithm>
#include <limits>
#include <string>
#include <string_view>

#include "CAudioFile.h"
#include "CAudioFileClipboard.h"
#include "CAudioFileEditorDoc.h"
#include "CAudioFileFactory.h"
#include "CAudioFilePlayer.h"
#include "CAudioInputRecorder.h"
#include "CAudioRecorder.h"
#include "CLevelDisplayerSetter.h"
#include "CPlayList.h"
#include "CTimeDisplayerSetter.h"
#include "CTransportUser.h"
#include "CVelmoraApp.h"
#include "CXAudioSampleScrollingGUI.h"
#include "CXMessageSlider.h"
#include "CXWaveformGUI.h"
#include "RGBColor.h"
#include "StatusCodes.h"

namespace {

using ColorGetter = void (*)(RGBColor*);
using ColorSetter = void (*)(const RGBColor&);
// Ties one colour of the record to the command that stores it and to the waveform view's static
// accessors.
struct ColorField {
    // Start of three consecutive 16-bit channels, six bytes in all.
    std::uint32_t offset;
    std::int32_t command;
    ColorGetter get;
    ColorSetter set;
};
// In the order the colours are applied.
constexpr ColorField kColors[] = {
    {CVELMOEditorPref::kWaveformColor, 4030, &CXWaveformGUI::GetDefaultWaveformColor,
     &CXWaveformGUI::SetDefaultWaveformColor},
    {CVELMOEditorPref::kSelectionColor, 4031, &CXWaveformGUI::GetDefaultSelectionColor,
     &CXWaveformGUI::SetDefaultSelectionColor},
    {CVELMOEditorPref::kBackColor, 4032, &CXWaveformGUI::GetDefaultBackPlaneColor,
     &CXWaveformGUI::SetDefaultBackPlaneColor},
    {CVELMOEditorPref::kSelectionBackColor, 4033, &CXWaveformGUI::GetDefaultSelectionBackColor,
     &CXWaveformGUI::SetDefaultSelectionBackColor},
    {CVELMOEditorPref::kXAxisColor, 4034, &CXWaveformGUI::GetDefaultXAxeColor, &CXWaveformGUI::SetDefaultXAxeColor},
};

using ExtensionGetter = ConstStringPtr (*)();
using ExtensionSetter = void (*)(ConstStringPtr);
// Ties one file extension of the record to its command and to the file factory's accessors, which
// exchange length-prefixed strings.
struct ExtensionField {
    std::uint32_t offset;
    std::int32_t command;
    ExtensionGetter get;
    ExtensionSetter set;
};
// KeepExtensionsUsable also walks this table, so an extension added here is checked after loading
// as well.
constexpr ExtensionField kExtensions[] = {
    {CVELMOEditorPref::kAIFFExtension, 4048, &CAudioFileFactory::GetAIFFFileExtension,
     &CAudioFileFactory::SetAIFFFileExtension},
    {CVELMOEditorPref::kWAVEExtension, 4049, &CAudioFileFactory::GetWAVEFileExtension,
     &CAudioFileFactory::SetWAVEFileExtension},
    {CVELMOEditorPref::kSDIIExtension, 4050, &CAudioFileFactory::GetSDIIFileExtension,
     &CAudioFileFactory::SetSDIIFileExtension},
};

using P = CVELMOEditorPref;
// The numeric fields that a command stores.
constexpr CAppPreference::CommandField kNumbers[] = {
    {4021, P::kLevelMode, 2},         {4022, P::kTimeMode, 2},         {4023, P::kFollowMode, 2},
    {4024, P::kAutoZero, 1},          {4025, P::kModKey, 1},           {4026, P::kCycle, 1},
    {4027, P::kSetCreator, 1},        {4028, P::kTrimBefore, 4},       {4029, P::kTrimAfter, 4},
    {4035, P::kClipboardMarkers, 1},  {4036, P::kReturnToStart, 1},    {4037, P::kTempSameResolution, 2},
    {4038, P::kTempResolution, 2},    {4039, P::kDitherOnSave, 2},     {4040, P::kNoDitherOn24Bit, 2},
    {4041, P::kDitherTempFiles, 2},   {4042, P::kDitherCDImage, 2},    {4043, P::kDitherRecord, 2},
    {4044, P::kRecFormat, 2},         {4045, P::kRecResolution, 2},    {4046, P::kRecStereoMono, 2},
    {4047, P::kRecAskPrms, 2},        {4051, P::kUseDefaultPause, 2},
    {4053, P::kEmphasisDefault, 2},   {4054, P::kCopyProtDefault, 2},
};

// Whether an extension can end a file name: no folder separator, no null.
bool FitForAFileName(std::string_view inExtension)
{
    // The explicit length 2 keeps the null in the search set; without it the view would end after
    // the slash. An empty extension passes, because nothing in it can match.
    return inExtension.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

// Several on/off settings occupy 16-bit fields while their setters take a byte; this keeps the low
// byte, so 0x0001 gives 1.
std::uint8_t Low8(std::uint16_t inValue)
{
    return static_cast<std::uint8_t>(inValue & 0xFF);
}

} // namespace

// Starts from the program's running values and then puts fixed defaults over some of them. Fields
// not named after the CollectData call, such as the colours, dither and extensions, keep what was
// collected.
CVELMOEditorPref::CVELMOEditorPref() : CAppPreference(TypeCode("edpD"), kVersion, kRecordSize)
{
    // Must come first, since it writes the fields set below and would undo their defaults if it
    // ran later. Called from a constructor, it runs this class's version even for a derived
    // object.
    CollectData();
    Set16(kLevelMode, 0);
    Set16(kTimeMode, 0);
    Set16(kFollowMode, 2); // page follow of the playback marker
    Set8(kAutoZero, 0);
    Set8(kModKey, 1); // sliders move freely with a modifier key
    Set32(kTrimBefore, 0);
    Set32(kTrimAfter, 0);
    Set8(kCycle, 1); // cycle on for new editor documents
    Set8(kSetCreator, 0);
    SetDefaultPause(0); // filled by collection only
}

// Reads red, green and blue at steps of two bytes. The waveform colour at 16 therefore takes bytes
// 16 to 21, and the selection colour starts at 22.
RGBColor CVELMOEditorPref::GetColor(std::uint32_t inOffset) const
{
    return RGBColor{Get16(inOffset), Get16(inOffset + 2), Get16(inOffset + 4)};
}

void CVELMOEditorPref::SetColor(std::uint32_t inOffset, const RGBColor& inColor)
{
    Set16(inOffset, inColor.red);
    Set16(inOffset + 2, inColor.green);
    Set16(inOffset + 4, inColor.blue);
}

std::string CVELMOEditorPref::GetExtension(std::uint32_t inOffset) const
{
    return GetLengthText(inOffset, kExtensionSize);
}

// Takes a length-prefixed string: byte 0 is the count and the characters follow, with no
// terminating null needed. A null pointer leaves the field as it was.
void CVELMOEditorPref::SetExtension(std::uint32_t inOffset, ConstStringPtr inExtension)
{
    if (inExtension != nullptr)
        SetLengthText(inOffset, kExtensionSize,
                      std::string_view(reinterpret_cast<const char*>(inExtension + 1), inExtension[0]));
}

// The collecting steps from here on are separate methods because LoadDataFromFile runs them one by
// one to fill fields an older record lacked.
void CVELMOEditorPref::CollectReturnToStart()
{
    Set8(kReturnToStart, CTransportUser::GetReturnToStartPositionOnStopFlag());
}

void CVELMOEditorPref::CollectFilesAndRecordings()
{
    Set16(kTempSameResolution, CAudioFile::GetTempFileUseSameBitResolution());
    Set16(kTempResolution, static_cast<std::uint16_t>(CAudioFile::GetTempFileBitResolutionCode()));
    Set16(kDitherOnSave, CAudioFile::GetDitherApplyOnSave());
    Set16(kNoDitherOn24Bit, CAudioFile::GetDitherDoNotApplyOn24BitFiles());
    Set16(kDitherTempFiles, CAudioFile::GetDitherApplyOnTempFile());
    Set16(kDitherCDImage, CPlayList::GetPLDitherOnCDImage());
    Set16(kDitherRecord, CAudioRecorder::GetDitherApplyOnRecord());
    Set16(kRecFormat, static_cast<std::uint16_t>(CAudioRecorder::GetNewRecAudioFileFormat()));
    Set16(kRecResolution, static_cast<std::uint16_t>(CAudioRecorder::GetNewRecSampleResolution()));
    Set16(kRecStereoMono, static_cast<std::uint16_t>(CAudioRecorder::GetNewRecStereoMonoID()));
    Set16(kRecAskPrms, CAudioInputRecorder::GetAudioRecAskForNewFilePrms());
}

// Rebuilds the pause from its two copies and trusts the 32-bit one only if its low half equals the
// 16-bit field. A pause of 70000 is stored as field 4464 and whole 70000; the halves agree, so
// 70000 comes back. With field 2000 and a zero tail they differ, and the field alone gives 2000.
std::int32_t CVELMOEditorPref::GetDefaultPause() const
{
    const auto whole = static_cast<std::int32_t>(Get32(kDefaultPauseWhole));
    const std::uint16_t field = Get16(kDefaultPause);
    if ((static_cast<std::uint32_t>(whole) & 0xFFFF) == field)
        return whole;
    // A negative pause stays negative in the 32-bit value.
    return static_cast<std::int16_t>(field);
}

// Writes both copies together, which is what lets GetDefaultPause recognise the wide value.
// Changing the 16-bit field alone would make it drop the upper half.
void CVELMOEditorPref::SetDefaultPause(std::int32_t inPause)
{
    Set16(kDefaultPause, static_cast<std::uint16_t>(inPause));
    Set32(kDefaultPauseWhole, static_cast<std::uint32_t>(inPause));
}

// Collects the switch along with the length, so a record that lacks the pause gets a matching pair
// from the PlayList.
void CVELMOEditorPref::CollectDefaultPause()
{
    Set16(kUseDefaultPause, CPlayList::GetPLUseDefaultPauseValue());
    SetDefaultPause(static_cast<std::int32_t>(CPlayList::GetPLDefaultPauseValue()));
}

void CVELMOEditorPref::CollectExtensions()
{
    // A getter that returns null leaves its field unchanged, because SetExtension ignores null.
    for (const ExtensionField& field : kExtensions)
        SetExtension(field.offset, field.get());
}

void CVELMOEditorPref::CollectCDTrackFlags()
{
    Set16(kEmphasisDefault, CPlayList::GetPLCDTrackPEDefaultValue());
    Set16(kCopyProtDefault, CPlayList::GetPLCDTrackCPDefaultValue());
}

// Overwrites the record with the running values, including edits not yet broadcast. It cannot fail
// and reports no error in every case.
OSStatus CVELMOEditorPref::CollectData()
{
    Set16(kLevelMode, static_cast<std::uint16_t>(CLevelDisplayerSetter::GetDefaultLevelDisplayMode()));
    Set16(kTimeMode, static_cast<std::uint16_t>(CTimeDisplayerSetter::GetDefaultTimeDisplayMode()));
    Set16(kFollowMode, static_cast<std::uint16_t>(CXAudioSampleScrollingGUI::GetDefaultPlaybackMarkerMode()));
    Set8(kAutoZero, CAudioFilePlayer::IsAutoZeroPositionEnabled() ? 1 : 0);
    Set8(kModKey, CXMessageSlider::GetModKeyFlag() ? 1 : 0);
    Set32(kTrimBefore, CAudioFileEditorDoc::GetOffsetBeforeTrim());
    Set32(kTrimAfter, CAudioFileEditorDoc::GetOffsetAfterTrim());
    for (const ColorField& field : kColors) {
        RGBColor color;
        field.get(&color);
        SetColor(field.offset, color);
    }
    Set8(kCycle, CAudioFileEditorDoc::GetCycleONFlag());
    Set8(kSetCreator, CAudioFileFactory::GetSetFileCreatorOnOpen());
    Set8(kClipboardMarkers, CAudioFileClipboard::GetClipboardUsesAlsoMarkerData());
    CollectReturnToStart();
    CollectFilesAndRecordings();
    CollectExtensions();
    CollectDefaultPause();
    CollectCDTrackFlags();
    return kStatusNoErr;
}

// Applies the whole record to the program, whether or not a field has changed. The display modes
// go to two places: the static default and the setter object in use, if there is one.
OSStatus CVELMOEditorPref::BroadcastData()
{
    const auto levelMode = static_cast<std::int16_t>(Get16(kLevelMode));
    CLevelDisplayerSetter::SetDefaultLevelDisplayMode(levelMode);
    // The static default has no effect on this object here, so an existing setter is switched
    // separately; without one, the default alone is set.
    if (CLevelDisplayerSetter* setter = CLevelDisplayerSetter::GetLevelDisplayerSetter())
        setter->SetDisplayMode(levelMode);
    const auto timeMode = static_cast<std::int16_t>(Get16(kTimeMode));
    CTimeDisplayerSetter::SetDefaultTimeDisplayMode(timeMode);
    if (CTimeDisplayerSetter* setter = CTimeDisplayerSetter::GetTimeDisplayerSetter())
        setter->SetDisplayMode(timeMode);
    CXAudioSampleScrollingGUI::SetDefaultPlaybackMarkerMode(Get16(kFollowMode));
    CAudioFilePlayer::SetAutoZeroPositionFlag(Get8(kAutoZero));
    CAudioFileEditorDoc::SetOffsetBeforeTrim(Get32(kTrimBefore));
    CAudioFileEditorDoc::SetOffsetAfterTrim(Get32(kTrimAfter));
    CXMessageSlider::SetModKeyFlag(Get8(kModKey) != 0);
    CAudioFileFactory::SetSetFileCreatorOnOpen(Get8(kSetCreator));
    CAudioFileEditorDoc::SetCycleONFlag(Get8(kCycle));
    // The colours must all be set before the command at the end of this method, which has the
    // waveforms redrawn with them.
    for (const ColorField& field : kColors)
        field.set(GetColor(field.offset));
    CAudioFileClipboard::SetClipboardUsesAlsoMarkerData(Get8(kClipboardMarkers));
    CTransportUser::SetReturnToStartPositionOnStopFlag(Get8(kReturnToStart));
    CAudioFile::SetTempFileUseSameBitResolution(Low8(Get16(kTempSameResolution)));
    CAudioFile::SetTempFileBitResolutionCode(static_cast<std::int16_t>(Get16(kTempResolution)));
    CAudioFile::SetDitherApplyOnSave(Low8(Get16(kDitherOnSave)));
    CAudioFile::SetDitherDoNotApplyOn24BitFiles(Low8(Get16(kNoDitherOn24Bit)));
    CAudioFile::SetDitherApplyOnTempFile(Low8(Get16(kDitherTempFiles)));
    CPlayList::SetPLDitherOnCDImage(Low8(Get16(kDitherCDImage)));
    CAudioRecorder::SetDitherApplyOnRecord(Low8(Get16(kDitherRecord)));
    CAudioRecorder::SetNewRecAudioFileFormat(static_cast<std::int16_t>(Get16(kRecFormat)));
    CAudioRecorder::SetNewRecSampleResolution(static_cast<std::int16_t>(Get16(kRecResolution)));
    CAudioRecorder::SetNewRecStereoMonoID(static_cast<std::int16_t>(Get16(kRecStereoMono)));
    CAudioInputRecorder::SetAudioRecAskForNewFilePrms(Low8(Get16(kRecAskPrms)));
    // Hands over a pointer into the record itself, at the length byte of the field, with no
    // temporary copy.
    for (const ExtensionField& field : kExtensions)
        field.set(GetData() + field.offset);
    CPlayList::SetPLUseDefaultPauseValue(Low8(Get16(kUseDefaultPause)));
    // Goes through GetDefaultPause instead of reading the 16-bit field, so pauses above 65535 and
    // negative ones arrive whole.
    CPlayList::SetPLDefaultPauseValue(static_cast<std::uint32_t>(GetDefaultPause()));
    CPlayList::SetPLCDTrackPEDefaultValue(Low8(Get16(kEmphasisDefault)));
    CPlayList::SetPLCDTrackCPDefaultValue(Low8(Get16(kCopyProtDefault)));
    // Sent last, when the new defaults are in place, and skipped when no application object
    // exists.
    if (CVelmoraApp* app = CVelmoraApp::GetVelmoraApp())
        app->ObeyCommand(kCmdWaveformColorsChanged, nullptr);
    return kStatusNoErr;
}

// Reads the record, fills the fields its version did not have, then checks the values that could
// block saving or recording. A failed read returns before any filling or checking.
OSStatus CVELMOEditorPref::LoadDataFromFile(CXStream* inFile)
{
    float stored = 0.0f;
    // Any stored version loads.
    if (const OSStatus status = ReadRecord(inFile, std::numeric_limits<float>::infinity(), stored);
        status != kStatusNoErr)
        return status;
    // The tests build on each other: a record of version 2.6 passes the first two and gets its
    // pause, extensions and CD-track flags from the program, while one of version 1.0 gets all
    // five groups.
    if (stored < 2.0f)
        CollectReturnToStart();
    if (stored < 2.51f)
        CollectFilesAndRecordings();
    if (stored < 3.0f)
        CollectDefaultPause();
    if (stored < 4.0f)
        CollectExtensions();
    // The f suffix matters: the float 4.1 is slightly below the double 4.1, so comparing with a
    // double would treat a current record as old and replace its CD-track flags.
    if (stored < 4.1f)
        CollectCDTrackFlags();
    // Both checks come after the filling steps, so they cover collected values as well as loaded
    // ones.
    KeepRecordingFormatUsable();
    KeepExtensionsUsable();
    return kStatusNoErr;
}

void CVELMOEditorPref::KeepRecordingFormatUsable()
{
    // A damaged record must not leave new recordings without a file format
    // (AIFF, WAVE or Sound Designer II) or a sample resolution (8-bit to
    // 32-bit float): the recorders could not make their files. Such a value
    // gives way to the one the program runs with.
    const auto format = static_cast<std::int16_t>(Get16(kRecFormat));
    // Formats 1 to 3 stay; 0, 4 or a negative value is replaced.
    if (format < 1 || format > 3)
        Set16(kRecFormat, static_cast<std::uint16_t>(CAudioRecorder::GetNewRecAudioFileFormat()));
    const auto resolution = static_cast<std::int16_t>(Get16(kRecResolution));
    // Resolutions 1 to 5 stay, and each value is judged apart from the format, so one bad field
    // does not cost the other.
    if (resolution < 1 || resolution > 5)
        Set16(kRecResolution, static_cast<std::uint16_t>(CAudioRecorder::GetNewRecSampleResolution()));
}

void CVELMOEditorPref::KeepExtensionsUsable()
{
    // Every saved audio file's name ends with these: a length beyond the
    // field or a character that cannot stand in a file name (a folder
    // separator, a null) gives way to the extension the program runs with.
    for (const ExtensionField& field : kExtensions) {
        // The raw length byte is tested before the text is looked at. The count shares the 16-byte
        // field with the characters, so 15 is the highest valid length and 16 is already too long.
        const std::uint8_t length = GetData()[field.offset];
        if (length >= kExtensionSize || !FitForAFileName(GetExtension(field.offset)))
            SetExtension(field.offset, field.get());
    }
}

// Stores a pane's value in the record, trying the pause, the colours, the extensions and then the
// plain numbers. The type behind inParam depends on the command: a 32-bit integer for the pause,
// an RGBColor for a colour and a length-prefixed string for an extension.
OSStatus CVELMOEditorPref::DoCommandSelf(std::int32_t inMessage, void* inParam)
{
    if (inMessage < kCmdFirst || inMessage > kCmdLast)
        return CAppPreference::DoCommandSelf(inMessage, inParam);
    // A command of this group without a value counts as handled and changes nothing.
    if (inParam == nullptr)
        return kStatusNoErr;
    // The pause is kept out of kNumbers because it fills two fields that must agree, while a table
    // row describes one.
    if (inMessage == 4052) {
        SetDefaultPause(*static_cast<const std::int32_t*>(inParam));
        return kStatusNoErr;
    }
    for (const ColorField& field : kColors)
        if (field.command == inMessage) {
            SetColor(field.offset, *static_cast<const RGBColor*>(inParam));
            return kStatusNoErr;
        }
    for (const ExtensionField& field : kExtensions)
        if (field.command == inMessage) {
            // An extension that cannot end a file name is not taken.
            const std::string previous = GetExtension(field.offset);
            // Stores first and then tests what the field really holds, so the check sees the text
            // as it would be read back. The copy taken above restores the old extension if the
            // test fails.
            SetExtension(field.offset, static_cast<ConstStringPtr>(inParam));
            if (!FitForAFileName(GetExtension(field.offset)))
                SetLengthText(field.offset, kExtensionSize, previous);
            // A refused extension also ends here, so the sender gets no error for it.
            return kStatusNoErr;
        }
    OSStatus status = kStatusNoErr;
    // The return value tells whether the table knew the command; the outcome of storing it comes
    // back in status.
    if (StoreCommandValue(kNumbers, inMessage, inParam, kStatusNoErr, status))
        return status;
    return CAppPreference::DoCommandSelf(inMessage, inParam);
}
