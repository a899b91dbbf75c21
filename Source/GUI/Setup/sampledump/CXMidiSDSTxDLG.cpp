/*
 * Extends the common sample-dump dialog with a bit depth menu and a handshaking box. Each override
 * calls the base step first and then treats its own two controls, so the base Execute drives both
 * parts.
 */
#include "CXMidiSDSTxDLG.h"

#include <QComboBox>
#include <QMenu>

#include "CMidiSDSRxTxPrms.h"
#include "CXControlWrapper.h"
#include "CXMenuController.h"
#include "CXView.h"
#include "StatusCodes.h"

namespace {
// The order must match the menu: item n stands for entry n - 1.
constexpr std::uint8_t kBits[] = {8, 12, 14, 16};
} // namespace

CXMidiSDSTxDLG::CXMidiSDSTxDLG() : CXMidiSDSDLG("CXMidiSDSTxDLG", kSignature) {}

CXMidiSDSTxDLG::~CXMidiSDSTxDLG()
{
    mBits.reset();
    mHandshake.reset();
}

std::uint16_t CXMidiSDSTxDLG::ItemOfBits(std::uint8_t inBits)
{
    // Only the first three depths are searched, because 16 and any unlisted depth share item 4: 12
    // is found at index 1 and gives item 2, while 24 falls through to 4.
    for (std::uint16_t i = 0; i < 3; ++i)
        if (kBits[i] == inBits)
            return static_cast<std::uint16_t>(i + 1);
    return 4;
}

std::uint8_t CXMidiSDSTxDLG::BitsOfItem(std::uint16_t inItem)
{
    return inItem >= 1 && inItem <= 3 ? kBits[inItem - 1] : 16;
}

OSStatus CXMidiSDSTxDLG::FinishCreate()
{
    if (const OSStatus status = CXMidiSDSDLG::FinishCreate(); status != kStatusNoErr)
        return status;
    auto* bits = qobject_cast<QComboBox*>(CXView::FindHIViewByID(GetRootControl(), {mSignature, kBitsMenu}));
    QWidget* handshake = CXView::FindHIViewByID(GetRootControl(), {mSignature, kHandshakeBox});
    // Fill and Collect use both controls unchecked, so a window lacking either one must fail here.
    if (bits == nullptr || handshake == nullptr)
        return kStatusNilPointer;
    mBits = std::make_unique<CXPopupMenuController>(bits);
    mHandshake = std::make_unique<CXControlWrapper>(handshake);
    return kStatusNoErr;
}

void CXMidiSDSTxDLG::Fill(CMidiSDSRxTxPrms& ioPrms)
{
    CXMidiSDSDLG::Fill(ioPrms);
    mHandshake->SetValue(ioPrms.mUseHandshaking != 0 ? 1 : 0);
    mBits->SetCurrentMenuItem(ItemOfBits(ioPrms.mBitsPerSample));
}

void CXMidiSDSTxDLG::Collect(CMidiSDSRxTxPrms& ioPrms)
{
    CXMidiSDSDLG::Collect(ioPrms);
    // Any value other than 0 is stored as 1, the same reduction that Fill makes.
    ioPrms.mUseHandshaking = static_cast<std::uint8_t>(mHandshake->GetValue() != 0 ? 1 : 0);
    ioPrms.mBitsPerSample = BitsOfItem(mBits->GetCurrentMenuItem());
}

std::uint8_t CXMidiSDSTxDLG::ExecuteDialog(CMidiSDSRxTxPrms* ioPrms)
{
    CXMidiSDSTxDLG dialog;
    return Execute(dialog, ioPrms);
}
