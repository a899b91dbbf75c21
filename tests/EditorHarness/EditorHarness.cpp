// A small program that opens one audio file in an editor document, the way
// the application will: the document manager with its master mix on the
// default audio device (the Null device when none opens), the editor window
// with Undo, Redo, Cut, Copy, Paste, Select All, Save and Save As.
//
//   velmora_editor_harness FILE [--quit-after MS]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QTimer>

#include "CAudioDriverRouter.h"
#include "CAudioFileClipboard.h"
#include "CAudioFileEditorDoc.h"
#include "CAudioFileFactory.h"
#include "CAudioGeneratorManager.h"
#include "CAudioHardware.h"
#include "CAudioSendsMgr.h"
#include "CNullAudioBackend.h"
#include "CTimeDisplayerSetter.h"
#include "CXAudioFileEditorWnd.h"
#include "CXViewRegistry.h"
#include "ThemeFonts.h"

namespace {

// Brings up the shared services in order, opens the file through a manager, hangs keyboard actions
// on the resulting window and hands control to Qt's event loop. Most actions turn into a command
// number sent to the document, while the two save actions call it directly. When the loop ends,
// the document goes first, then the manager, then the shared services, so that each is gone before
// what was set up ahead of it.
constexpr std::int32_t Code(const char (&inCode)[5])
{
    // The first character lands in the highest byte: "cut " becomes 0x63757420. The array type
    // admits only literals of four characters plus the terminator, so the trailing space counts.
    return (inCode[0] << 24) | (inCode[1] << 16) | (inCode[2] << 8) | inCode[3];
}

// The default device, or a Null device when none opens.
bool OpenAudio()
{
    // Creates, pre-initializes and initializes the router, stopping at the first nonzero status.
    // It is a lambda because the fallback repeats the same sequence.
    const auto open = [] {
        OSStatus status = CAudioDriverRouter::CreateAudioDriverRouterStaticInstance();
        if (status == 0)
            status = CAudioDriverRouter::GetAudioDriverRouter()->PreInitialize();
        if (status == 0)
            status = CAudioDriverRouter::GetAudioDriverRouter()->Initialize(nullptr);
        return status;
    };
    if (open() == 0)
        return true;
    std::fprintf(stderr, "No audio device opened; playing on the Null device.\n");
    // The router from the failed attempt has to go before the retry creates a new one, and the
    // backends are cleared so that the Null one is the only choice left.
    CAudioDriverRouter::DisposeAudioDriverRouterStaticInstance();
    CAudioHardware::RemoveAllBackends();
    CAudioHardware::AddBackend(std::make_shared<CNullAudioBackend>());
    return open() == 0;
}

// The window is the action's parent and destroys it. Adding the action to the window is what makes
// its shortcut work there and lists it in the context menu.
void AddAction(QWidget* ioWindow, const char* inText, const QKeySequence& inKeys, std::function<void()> inRun)
{
    auto* action = new QAction(inText, ioWindow);
    action->setShortcut(inKeys);
    action->setShortcutContext(Qt::WindowShortcut);
    // With the window as context object, Qt drops the connection when the window is destroyed.
    QObject::connect(action, &QAction::triggered, ioWindow, std::move(inRun));
    ioWindow->addAction(action);
}

} // namespace

// Returns 2 when no file is named, 1 when no editor window comes up, and otherwise the event
// loop's exit code.
int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE [--markers] [--quit-after MS]\n", argv[0]);
        return 2;
    }
    const std::string path = std::filesystem::absolute(argv[1]).string();
    int quitAfter = -1;
    bool showMarkers = false;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--markers") == 0)
            showMarkers = true;
        // The bounds test keeps a trailing --quit-after from reading past the arguments; quitAfter
        // then stays -1 and no timer is set.
        if (std::strcmp(argv[i], "--quit-after") == 0 && i + 1 < argc)
            quitAfter = std::atoi(argv[i + 1]);
    }

    ::setenv("VELMORA_RESOURCES", VELMORA_RESOURCES, 0);
    // Qt needs the application object before any widget is created.
    QApplication application(argc, argv);
    QApplication::setFont(ThemeFonts::ApplicationFont());
    CXViewRegistry::RegisterFrameworkClasses();
    CTimeDisplayerSetter::AssignTimeDisplayerSetter(new CTimeDisplayerSetter());
    CAudioFileFactory::CreateAudioFileFactoryStaticInstance();
    InstallEditingServices();
    InstallEffectChains();
    CAudioFileClipboard::CreateAudioFileClipStaticInstance();
    OpenAudio();

    int result = 1;
    {
        // The enclosing block ends the manager's life before the router, clipboard and factory are
        // disposed of below.
        CAudioGeneratorManager manager;
        const FSRef file{path};
        OpenAudioFileParams params;
        params.file = &file;
        manager.DoCommand(kAGMgrCmdOpenAudioFileEditor, &params);
        CAudioFileEditorDoc* document = params.document;
        CXAudioFileEditorWnd* window = document != nullptr ? document->GetEditorWindow() : nullptr;
        if (window == nullptr) {
            std::fprintf(stderr, "%s could not be opened.\n", path.c_str());
        } else {
            // Builds one callback per command number. Both values are captured by copy, so the
            // callbacks outlast this scope, but the document pointer is good only while the
            // document exists.
            const auto command = [document](std::int32_t inCommand) {
                return [document, inCommand] { document->ObeyCommand(inCommand, nullptr); };
            };
            AddAction(window, "Undo", QKeySequence::Undo, command(kCmdUndo));
            AddAction(window, "Redo", QKeySequence::Redo, command(kCmdRedo));
            AddAction(window, "Cut", QKeySequence::Cut, command(Code("cut ")));
            AddAction(window, "Copy", QKeySequence::Copy, command(Code("copy")));
            AddAction(window, "Paste", QKeySequence::Paste, command(Code("past")));
            AddAction(window, "Select All", QKeySequence::SelectAll, command(Code("sall")));
            AddAction(window, "Markers", QKeySequence(Qt::CTRL | Qt::Key_M), command(EditorCmd::kMarkerManagerWindow));
            AddAction(window, "Save", QKeySequence::Save, [document] { document->DoSave(); });
            AddAction(window, "Save As", QKeySequence::SaveAs, [document] { document->DoSaveAs(); });
            window->setContextMenuPolicy(Qt::ActionsContextMenu);
            window->show();
            window->raise();
            if (showMarkers)
                document->ObeyCommand(EditorCmd::kMarkerManagerWindow, nullptr);
            // Zero quits as soon as the loop runs; a negative value leaves the program open until
            // the user ends it.
            if (quitAfter >= 0)
                QTimer::singleShot(quitAfter, &application, &QApplication::quit);
            result = application.exec();
            // A document the user has already closed is left alone; one still open is deleted
            // here, while the manager exists.
            if (!document->IsClosed())
                delete document;
            // Handles events still queued from the teardown before the manager is destroyed.
            QCoreApplication::processEvents();
        }
    }
    // The reverse of the order in which the three were created.
    CAudioDriverRouter::DisposeAudioDriverRouterStaticInstance();
    CAudioFileClipboard::DisposeAudioFileClipStaticInstance();
    CAudioFileFactory::DisposeAudioFileFactoryStaticInstance();
    return result;
}
