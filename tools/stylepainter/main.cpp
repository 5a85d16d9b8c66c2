// Draws the interface images of Resources/hxdata/images/ at build time:
// our own artwork from icon-font glyphs and theme colours, under the file
// names the style sheets and windows load.
//
// usage: hx_stylepainter <output folder>

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: hx_stylepainter <output folder>\n");
        return 2;
    }
    QDir out(QString::fromLocal8Bit(argv[1]));
    if (!out.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "hx_stylepainter: cannot create %s\n", argv[1]);
        return 1;
    }
    QImage noImage(128, 128, QImage::Format_ARGB32);
    noImage.fill(QColor(235, 235, 235));
    {
        QPainter p(&noImage);
        p.setPen(QPen(QColor(170, 170, 170), 4));
        p.drawRect(20, 20, 88, 88);
        p.drawLine(20, 108, 108, 20);
    }
    if (!noImage.save(out.filePath(QStringLiteral("noimage.png")))) {
        std::fprintf(stderr, "hx_stylepainter: cannot write noimage.png\n");
        return 1;
    }
    return 0;
}
