/*
 * Turns an output file record into popup items and back by way of BatchViewRules::OutFileItems.
 * The constructor fills the popups and sets up the choice between listed and custom rate;
 * DoCollectDLGValues reads the controls into fresh items and builds a new record from them. The
 * sheet works on its own copy of the record, since the caller's may be gone before the user
 * answers, and the OK command points at that copy.
 */
#include "CXBPOutFilePrmsDLG.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>

#include "BatchViewRules.h"
#include "CBatchProcessor.h"

namespace {

// Popup texts; "-" is a separator (an item place that cannot be chosen, kept
// so that item numbers match the record's values).
const QStringList kFormats{"AIFF", "WAVE", "Sound Designer II", "-", "As Source"};
// Items count from 1 with the separator included: "32 float" is item 5 and "As Source" item 7.
const QStringList kBits{"8", "16", "24", "32", "32 float", "-", "As Source"};
const QStringList kChannels{"Stereo", "Mono (mix)", "Mono (left)", "Mono (right)", "-", "As Source"};
const QStringList kQualities{"Low", "Medium", "Good", "Better", "Best"};

// Replaces whatever the popup held and chooses inItem, counted from 1. Item 0 becomes index -1,
// which leaves nothing chosen.
void Fill(QComboBox* ioPopup, const QStringList& inItems, int inItem)
{
    if (ioPopup == nullptr)
        return;
    ioPopup->clear();
    for (const QString& item : inItems) {
        if (item == QStringLiteral("-"))
            ioPopup->insertSeparator(ioPopup->count());
        else
            ioPopup->addItem(item);
    }
    ioPopup->setCurrentIndex(inItem - 1);
}

// Undoes the -1 of Fill. A missing popup gives inDefault.
int ItemOf(const QComboBox* inPopup, int inDefault)
{
    return inPopup != nullptr ? inPopup->currentIndex() + 1 : inDefault;
}

} // namespace

CXBPOutFilePrmsDLG* CXBPOutFilePrmsDLG::ExecuteDialog(QWidget* inParentWindow, CCommandHandler* inOwner,
                                                      const BatchOutFilePrms& inPrms)
{
    auto* sheet = new CXBPOutFilePrmsDLG(inParentWindow, inOwner, inPrms);
    sheet->Show();
    return sheet;
}

CXBPOutFilePrmsDLG::CXBPOutFilePrmsDLG(QWidget* inParentWindow, CCommandHandler* inOwner,
                                       const BatchOutFilePrms& inPrms)
    : CXSheetDLG("CXBPOutFilePrmsDLG", kInterfaceFile, inParentWindow, inOwner), mRecord(inPrms)
{
    const BatchViewRules::OutFileItems items = BatchViewRules::ItemsOfOutFile(inPrms);
    Fill(Popup(2101), kFormats, items.format);
    Fill(Popup(2102), kBits, items.bits);
    Fill(Popup(2103), kChannels, items.channels);
    QStringList rates;
    for (int rate : BatchViewRules::kListedRates)
        rates << QString::number(rate);
    rates << QStringLiteral("-") << QStringLiteral("As Source");
    // With a custom rate the popup rests on item 8, as the rate then comes from the number field.
    Fill(Popup(2300), rates, items.customRate ? 8 : items.rate);
    Fill(Popup(2301), kQualities, items.quality);
    mCustom = qobject_cast<QCheckBox*>(FindControlByID(TypeCode("ctrW"), 2200));
    mCustomRate = qobject_cast<QSpinBox*>(FindControlByID(TypeCode("TxCT"), 2104));
    if (mCustomRate != nullptr)
        mCustomRate->setValue(items.customValue);
    if (mCustom != nullptr) {
        // The listed rate or the custom field, whichever the choice names.
        const auto choose = [this](bool inCustom) {
            if (QComboBox* listed = Popup(2300); listed != nullptr)
                listed->setEnabled(!inCustom);
            if (mCustomRate != nullptr)
                mCustomRate->setEnabled(inCustom);
        };
        QObject::connect(mCustom, &QCheckBox::toggled, mCustom, choose);
        mCustom->setChecked(items.customRate);
        // Called directly as well, because setChecked emits toggled only on a change: a box that
        // is already unchecked would otherwise leave both rate controls in the state they were
        // loaded with.
        choose(items.customRate);
    }
    ObeyCommandStruct ok{kBPCmdSetOutFile, &mRecord};
    SetOKCmd(&ok);
}

QComboBox* CXBPOutFilePrmsDLG::Popup(std::int32_t inID) const
{
    return qobject_cast<QComboBox*>(FindControlByID(TypeCode("popC"), inID));
}

OSStatus CXBPOutFilePrmsDLG::DoCollectDLGValues()
{
    // Starts from the defaults of OutFileItems and not from mRecord, so a missing popup yields the
    // default item.
    BatchViewRules::OutFileItems items;
    items.format = ItemOf(Popup(2101), items.format);
    items.bits = ItemOf(Popup(2102), items.bits);
    items.channels = ItemOf(Popup(2103), items.channels);
    items.rate = ItemOf(Popup(2300), items.rate);
    items.quality = ItemOf(Popup(2301), items.quality);
    items.customRate = mCustom != nullptr && mCustom->isChecked();
    // A rate typed but not yet confirmed with Return counts as well.
    if (mCustomRate != nullptr)
        mCustomRate->interpretText();
    items.customValue = mCustomRate != nullptr ? mCustomRate->value() : 44100;
    // The record is replaced as a whole, in place, so the address given to the OK command stays
    // valid.
    mRecord = BatchViewRules::OutFileOfItems(items);
    return 0;
}
