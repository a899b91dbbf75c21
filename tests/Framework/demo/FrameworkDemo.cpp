// A window with a transport bar, the gain section of a generator and a panel
// of controls, for looking at the views as a user sees them: the meters show
// levels, the right channel clipped, the sliders stand at the generator's
// gains, the fields and sliders of the panel at values of their own.
#include <QApplication>
#include <QMenuBar>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdlib>

#include "CAudioGenerator.h"
#include "CXAudioGeneratorGainCtrlGUI.h"
#include "CXButton.h"
#include "CXCommandActions.h"
#include "CXEditNumCntrl.h"
#include "CXFloatEditCntrl.h"
#include "CXMultiEditNumCntrl.h"
#include "CXStandardSlider.h"
#include "CXInterfaceFile.h"
#include "CXTimeControl.h"
#include "CXToggleButton.h"
#include "CXVMeter.h"
#include "CXViewCreator.h"
#include "CXWindow.h"
#include "CXWindowedApplication.h"

int main(int argc, char** argv)
{
    ::setenv("VELMORA_RESOURCES", VELMORA_RESOURCES, 0);
    QApplication qtApplication(argc, argv);
    CXWindowedApplication application;
    if (application.InitApplication() != 0)
        return 1;
    CXCommandActions actions;

    CXWindow transport("Transport", "Generator");
    CXWindow levels(CXAudioGeneratorGainCtrlGUI::kPanelWindow, CXAudioGeneratorGainCtrlGUI::kPanelFile);
    for (QWidget* placeholder : transport.GetRootControl()->findChildren<QWidget*>())
        if (std::string(placeholder->metaObject()->className()) == "QWidget")
            CXViewCreator::CreateForPlaceholder(placeholder, nullptr);

    // The controls panel: every placeholder made, a gain slider with its field.
    CXWindow controls("Controls", "Framework");
    for (QWidget* placeholder : controls.GetRootControl()->findChildren<QWidget*>())
        if (std::string(placeholder->metaObject()->className()) == "QWidget")
            CXViewCreator::CreateForPlaceholder(placeholder, nullptr);
    static constexpr double kGain[] = {-96, -48, -24, -12, -6, -3, 0, 6};
    if (auto* slider = dynamic_cast<CXStandardSlider*>(controls.FindControlByID(TypeCode("stSL"), 110))) {
        slider->SetValueDisplay(1, 111);
        slider->SetTable(kGain, 8);
        slider->SetSliderTableValue(-9.0);
    }
    if (auto* field = dynamic_cast<CXEditNumCntrl*>(controls.FindControlByID(TypeCode("Enct"), 100)))
        field->SetValue(42, false);
    if (auto* field = dynamic_cast<CXFloatEditCntrl*>(controls.FindControlByID(TypeCode("flEc"), 103))) {
        field->SetMinMax(-10.0, 10.0);
        field->SetValue(2.05, false);
    }
    if (auto* field = dynamic_cast<CXMultiEditNumCntrl*>(controls.FindControlByID(TypeCode("cMec"), 104)))
        field->SetValue(3723004, false);
    // The four boxes of a time control: 1 h 2 min 3 s 4 ms.
    auto box = [&](const char* inName) { return controls.GetRootControl()->findChild<QLineEdit*>(inName); };
    CXTimeControl time(box("hours_230"), box("minutes_231"), box("seconds_232"), box("milliseconds_233"));
    time.SetValue(3723004);

    CAudioGenerator generator;
    CAudioGenerator::SetGainMsg left{1.0f};
    CAudioGenerator::SetGainMsg right{0.5f};
    generator.DoSetChannelGain(&left, 0);
    generator.DoSetChannelGain(&right, 1);
    CXAudioGeneratorGainCtrlGUI gain;
    gain.FinishCreate(levels.GetRootControl());
    gain.SetManager(&generator);
    // A signal of its own: the left channel around -6 dB, the right one
    // clipping now and then.
    QTimer signal;
    int step = 0;
    QObject::connect(&signal, &QTimer::timeout, [&generator, &step] {
        VMeterLevelsMsg meterLevels;
        meterLevels.peakLeft = 0.45f + 0.05f * static_cast<float>(step % 3);
        meterLevels.peakRight = step % 8 == 0 ? 1.0f : 0.7f;
        meterLevels.clipRunRight = step % 8 == 0 ? 4 : 0;
        ++step;
        generator.BroadcastMessageToGUI(kAGMsgVMeterLevels, &meterLevels, 0, 0);
    });
    signal.start(100);

    QWidget window;
    window.setWindowTitle(QStringLiteral("Velmora views"));
    auto* layout = new QVBoxLayout(&window);
    auto* menus = new QMenuBar(&window);
    actions.BuildFileMenu(menus);
    layout->setMenuBar(menus);
    transport.setParent(&window, Qt::Widget);
    levels.setParent(&window, Qt::Widget);
    controls.setParent(&window, Qt::Widget);
    layout->addWidget(&transport);
    auto* row = new QHBoxLayout;
    row->addWidget(&levels);
    row->addWidget(&controls);
    layout->addLayout(row);
    window.move(40, 40);
    window.show();
    if (argc > 1)
        QTimer::singleShot(std::atoi(argv[1]), &qtApplication, &QCoreApplication::quit);
    const int result = application.Run();
    transport.setParent(nullptr);
    levels.setParent(nullptr);
    controls.setParent(nullptr);
    gain.SetManager(nullptr);
    return result;
}
