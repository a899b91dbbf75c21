/*
 * Puts the CD burner's questions and progress on screen: menus for drive and speed, a progress
 * window, alerts and the disc info dialog. The chosen speed, the start and a cancel go to the
 * burner as commands, while the drive choice is returned to the caller. A cancel is also kept in
 * mCancelled, which Idle reports after letting Qt handle waiting events; Show clears it for the
 * next burn.
 */
#include "CXBurnDialogs.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "CAudioCDROMBurner.h"
#include "CAudioCDTrackInfo.h"
#include "CXAlert.h"
#include "CXCDROMDiscInfoDLG.h"
#include "ModalRunner.h"

namespace {

// A small modal dialog with a text, a menu and OK / Cancel; the chosen
// item's data, or -1 for Cancel.
int ChooseFromMenu(const std::string& inTitle, const std::string& inText, const std::vector<std::string>& inItems,
                   const std::vector<int>& inData, int inCurrent)
{
    // Item n carries inData[n], so inData must be at least as long as inItems. Its values must not
    // be negative, or a choice could be mistaken for Cancel.
    QDialog dialog;
    dialog.setWindowTitle(QString::fromStdString(inTitle));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QString::fromStdString(inText), &dialog));
    auto* menu = new QComboBox(&dialog);
    menu->setObjectName("menu");
    for (std::size_t n = 0; n < inItems.size(); ++n)
        menu->addItem(QString::fromStdString(inItems[n]), inData[n]);
    // If inCurrent is not in the data, the menu stays on its first item.
    if (const int at = menu->findData(inCurrent); at >= 0)
        menu->setCurrentIndex(at);
    layout->addWidget(menu);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    // An empty menu has the index -1, so pressing OK with nothing to choose also counts as Cancel.
    if (ModalRunner::Get().RunAppModal(dialog) != QDialog::Accepted || menu->currentIndex() < 0)
        return -1;
    return menu->currentData().toInt();
}

} // namespace

CXBurnDialogs::CXBurnDialogs() = default;

CXBurnDialogs::~CXBurnDialogs()
{
    // The window has no Qt parent to delete it. Its labels, bar and button go with it, as do the
    // connections that captured this object.
    delete mWindow.data();
}

std::string CXBurnDialogs::DeviceItemText(const std::string& inName, int inIndex)
{
    // The index is used as it is, counted from 0: an unnamed drive at index 2 becomes "Unknown
    // device 2".
    return inName.empty() ? "Unknown device " + std::to_string(inIndex) : inName;
}

std::vector<std::string> CXBurnDialogs::SpeedItems(const std::vector<std::uint32_t>& inSpeeds)
{
    // This single entry pairs with the single 0 that OfferSpeeds puts in its data, which keeps
    // both lists equally long.
    if (inSpeeds.empty())
        return {"N/A"};
    std::vector<std::string> items;
    for (const std::uint32_t speed : inSpeeds)
        items.push_back(std::to_string(speed) + "x");
    return items;
}

int CXBurnDialogs::Percent(float inFraction)
{
    // Rounded down, so that 100 appears only when the work is complete: 0.999 gives 99. Fractions
    // outside 0 to 1 are clamped first.
    return static_cast<int>(std::floor(std::clamp(static_cast<double>(inFraction), 0.0, 1.0) * 100.0));
}

int CXBurnDialogs::ChooseDevice(const std::vector<std::string>& inNames, int inCurrent)
{
    // Every drive keeps its own index, so that a drive without a name can
    // neither vanish nor shift the others.
    std::vector<std::string> items;
    std::vector<int> data;
    for (std::size_t n = 0; n < inNames.size(); ++n) {
        items.push_back(DeviceItemText(inNames[n], static_cast<int>(n)));
        data.push_back(static_cast<int>(n));
    }
    return ChooseFromMenu("CD Burner", "Choose the drive to burn the audio CD with:", items, data, inCurrent);
}

void CXBurnDialogs::Show(const std::string& inDeviceName)
{
    // Cleared on each call, since the window is built once and reused; a cancel from the last burn
    // would otherwise make Idle return false at once.
    mCancelled = false;
    if (mWindow == nullptr) {
        mWindow = new QDialog();
        mWindow->setWindowModality(Qt::ApplicationModal);
        auto* layout = new QVBoxLayout(mWindow);
        mStatus = new QLabel(mWindow);
        mProgressText = new QLabel(mWindow);
        mBar = new QProgressBar(mWindow);
        mBar->setRange(0, 100);
        auto* cancel = new QPushButton(QObject::tr("Cancel"), mWindow);
        QObject::connect(cancel, &QPushButton::clicked, [this] { Cancel(); });
        // Closing the window or pressing Escape rejects the dialog without a click on the button,
        // so this signal has to cancel as well.
        QObject::connect(mWindow.data(), &QDialog::rejected, [this] { Cancel(); });
        layout->addWidget(mStatus);
        layout->addWidget(mProgressText);
        layout->addWidget(mBar);
        layout->addWidget(cancel);
    }
    mWindow->setWindowTitle(QString::fromStdString("Burning on " + inDeviceName));
    mBar->setValue(0);
    mWindow->show();
}

void CXBurnDialogs::Hide()
{
    if (mWindow != nullptr)
        mWindow->hide();
}

void CXBurnDialogs::SetTexts(const std::string& inStatus, const std::string& inProgress)
{
    // The labels and the bar exist only after the first Show; until then texts and progress are
    // dropped.
    if (mStatus != nullptr)
        mStatus->setText(QString::fromStdString(inStatus));
    if (mProgressText != nullptr)
        mProgressText->setText(QString::fromStdString(inProgress));
}

void CXBurnDialogs::SetProgress(float inFraction)
{
    if (mBar != nullptr)
        mBar->setValue(Percent(inFraction));
}

void CXBurnDialogs::OfferSpeeds(const std::vector<std::uint32_t>& inSpeeds)
{
    std::vector<int> data;
    for (const std::uint32_t speed : inSpeeds)
        data.push_back(static_cast<int>(speed));
    if (data.empty())
        data.push_back(0);
    // The menu opens on the fastest speed, the last the drive gives; only
    // the user's choice goes to the burner.
    const int chosen = ChooseFromMenu("CD Burner", "Burning speed:", SpeedItems(inSpeeds), data, data.back());
    // Leaving the speed menu cancels the whole burn, not just the choice of speed.
    if (chosen < 0) {
        Cancel();
        return;
    }
    CAudioCDROMBurner* burner = GetBurner();
    if (burner == nullptr)
        return;
    // The speed is sent before the start command. With speeds 4, 8 and 16, choosing "8x" sends 8;
    // with an empty list the burn starts without a speed command, as the 0 only fills the menu.
    if (!inSpeeds.empty()) {
        std::int32_t speed = chosen;
        burner->DoCommand(kBurnerCmdSetSpeed, &speed);
    }
    burner->DoCommand(kBurnerCmdStart, nullptr);
}

void CXBurnDialogs::Cancel()
{
    // Set even when there is no burner, so that Idle still reports the cancel.
    mCancelled = true;
    if (CAudioCDROMBurner* burner = GetBurner(); burner != nullptr)
        burner->DoCommand(kBurnerCmdCancel, nullptr);
}

bool CXBurnDialogs::Idle()
{
    // Events are handled before the flag is read, so a click waiting in the queue already counts
    // in this call. Other handlers may run inside it too.
    QApplication::processEvents();
    return !mCancelled;
}

void CXBurnDialogs::Alert(const std::string& inText, std::int32_t inCode)
{
    DoErrorByID("CDROM Burner", inText.c_str(), inCode);
}

void CXBurnDialogs::EditDiscInfo(CAudioCDROMBurner* inBurner)
{
    const std::string ean = CAudioCDROMBurner::GetEAN_UPCCode();
    // A copy, not a reference: the dialog edits the shared record, and a reference would later be
    // compared with itself.
    const CDTextRecord texts = *CAudioCDROMBurner::GetDiscCDTextRecord();
    CXCDROMDiscInfoDLG::ExecuteDialog(inBurner);
    const CDTextRecord& now = *CAudioCDROMBurner::GetDiscCDTextRecord();
    const bool changed = ean != CAudioCDROMBurner::GetEAN_UPCCode() || !(texts.title == now.title) ||
                         !(texts.performer == now.performer) || !(texts.songwriter == now.songwriter) ||
                         !(texts.composer == now.composer) || !(texts.arranger == now.arranger) ||
                         !(texts.message == now.message) || texts.genreCode != now.genreCode;
    // Closing the dialog without altering a value calls nothing, and neither does a change while
    // no callback is set.
    if (changed && mDiscInfoChanged)
        mDiscInfoChanged();
}
