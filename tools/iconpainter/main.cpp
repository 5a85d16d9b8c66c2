// Draws the PNG sizes of an SVG icon for the desktop's icon theme:
//   hx_iconpainter <icon.svg> <theme folder> <context> <name> <size>...
// writes <theme folder>/<size>x<size>/<context>/<name>.png for every size.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

// Renders one SVG at each requested square size, onto a transparent image of its own, and creates
// missing folders on the way. Sizes are handled in order, so files written before a bad size or a
// failed write remain. The exit code is 2 for wrong arguments and 1 for an icon that cannot be
// read or written.
int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 6) {
        std::fprintf(stderr, "usage: hx_iconpainter <icon.svg> <theme folder> <context> <name> <size>...\n");
        return 2;
    }
    QSvgRenderer renderer(args.at(1));
    if (!renderer.isValid()) {
        std::fprintf(stderr, "hx_iconpainter: cannot read %s\n", qPrintable(args.at(1)));
        return 1;
    }
    for (int i = 5; i < args.size(); ++i) {
        const int size = args.at(i).toInt();
        if (size <= 0) {
            std::fprintf(stderr, "hx_iconpainter: not a size: %s\n", qPrintable(args.at(i)));
            return 2;
        }
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(0, 0, size, size));
        // Painting must be finished before the image is saved below.
        painter.end();
        // The second placeholder occurs twice and one arg() fills both: size 48 gives a folder
        // part 48x48.
        const QString folder = QStringLiteral("%1/%2x%2/%3").arg(args.at(2)).arg(size).arg(args.at(3));
        const QString file = folder + QLatin1Char('/') + args.at(4) + QStringLiteral(".png");
        if (!QDir().mkpath(folder) || !image.save(file, "PNG")) {
            std::fprintf(stderr, "hx_iconpainter: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
