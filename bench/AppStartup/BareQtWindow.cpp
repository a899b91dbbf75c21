// The floor of the start-up benchmarks: a bare Qt program that shows a main
// window with a menu bar. It ends as soon as its event loop runs; or, when
// VELMORA_FIRST_PAINT_FD names a descriptor, once the window has been
// painted, after writing one byte to that descriptor as the menu bar (the
// window's last widget to paint) ends its first paint, the way velmora
// tells its first painted waveform.
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QTimer>

#include <cstdlib>

#include <unistd.h>

namespace {

int sPaintDescriptor = -1;

class TellingMenuBar : public QMenuBar {
protected:
    void paintEvent(QPaintEvent* inEvent) override
    {
        QMenuBar::paintEvent(inEvent);
        if (sPaintDescriptor < 0)
            return;
        const char byte = 'p';
        [[maybe_unused]] const ssize_t written = ::write(sPaintDescriptor, &byte, 1);
        sPaintDescriptor = -1;
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    if (const char* named = std::getenv("VELMORA_FIRST_PAINT_FD"); named != nullptr && *named != 0)
        sPaintDescriptor = std::atoi(named);
    QMainWindow window;
    window.setMenuBar(new TellingMenuBar);
    window.menuBar()->addMenu(QStringLiteral("File"))->addAction(QStringLiteral("Quit"));
    window.show();
    if (sPaintDescriptor < 0)
        QTimer::singleShot(0, &application, &QCoreApplication::quit);
    return QApplication::exec();
}
