// Draws the program's icon art at the sizes of the desktop's icon theme, pixel for pixel:
// make_icons ART.xpm OUT-FOLDER NAME SIZE... writes OUT-FOLDER/SIZExSIZE/apps/NAME.png.
#include <QDir>
#include <QImage>
#include <QString>
#include <cstdio>

int main(int argc, char* argv[]) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: make_icons ART.xpm OUT-FOLDER NAME SIZE...\n");
        return 2;
    }
    const QImage art =
        QImage(QString::fromLocal8Bit(argv[1])).convertToFormat(QImage::Format_ARGB32);
    if (art.isNull()) {
        std::fprintf(stderr, "make_icons: cannot read %s\n", argv[1]);
        return 1;
    }
    const QString folder = QString::fromLocal8Bit(argv[2]);
    const QString name = QString::fromLocal8Bit(argv[3]);
    for (int index = 4; index < argc; ++index) {
        const int size = QString::fromLocal8Bit(argv[index]).toInt();
        if (size <= 0) {
            std::fprintf(stderr, "make_icons: bad size %s\n", argv[index]);
            return 2;
        }
        // Nearest neighbour keeps every pixel of the art a sharp square of one colour.
        const QImage icon = art.scaled(size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        const QString apps = QStringLiteral("%1/%2x%2/apps").arg(folder).arg(size);
        const QString file = QStringLiteral("%1/%2.png").arg(apps, name);
        if (!QDir().mkpath(apps) || !icon.save(file, "PNG")) {
            std::fprintf(stderr, "make_icons: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
