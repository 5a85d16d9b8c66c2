// Hoardex start-up.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Hoardex"));
    QWidget window;
    window.setWindowTitle(QStringLiteral("Hoardex"));
    window.resize(900, 600);
    window.show();
    return app.exec();
}
