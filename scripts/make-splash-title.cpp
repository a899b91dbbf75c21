// Draws the splash window's title, "Velmora" in the program's family at 28
// points, semibold, black on transparent, centred in the title's 432 x 60
// frame: Resources/Images/SplashTitle.png and, twice the size,
// SplashTitle@2x.png. The splash tints it with its palette's text colour.
// Made once, on a machine with the DejaVu fonts:
//   g++ -std=c++20 -fPIC scripts/make-splash-title.cpp -o /tmp/make-splash-title \
//       $(pkg-config --cflags --libs Qt6Gui)
//   QT_QPA_PLATFORM=offscreen /tmp/make-splash-title Resources/Images
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QString>

int main(int argc, char** argv)
{
    QGuiApplication application(argc, argv);
    if (argc < 2)
        return 2;
    const QString folder = QString::fromLocal8Bit(argv[1]);
    for (const int scale : {1, 2}) {
        QImage image(432 * scale, 60 * scale, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::TextAntialiasing);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(28 * 96 / 72 * scale);
        font.setWeight(QFont::DemiBold);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("Velmora"));
        painter.end();
        const QString name = scale == 1 ? QStringLiteral("/SplashTitle.png") : QStringLiteral("/SplashTitle@2x.png");
        if (!image.save(folder + name))
            return 1;
    }
    return 0;
}
