// File and folder choosers stay readable in every theme: the entry form's
// "Open Image" chooser and the folder and save choosers opened from a
// styled dialog show their file list's names in a colour that stands out
// from the list's background.
#include "EntryFixture.h"
#include "images/CImageManager.h"
#include "settings/CAppStyle.h"
#include "tests/common/HxTest.h"
#include "widgets/FileChoosers.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

namespace {

int lightness(QRgb c) {
    return qGray(c);
}

// How far the list's inked pixels stand from its background: the largest
// difference in lightness between any pixel of the visible list and its
// most frequent colour.
int listContrast(QFileDialog* chooser, QString* where) {
    QAbstractItemView* list = nullptr;
    for (QAbstractItemView* view : chooser->findChildren<QAbstractItemView*>()) {
        if (view->isVisible() && view->model() && view->model()->rowCount(view->rootIndex()) > 0) {
            list = view;
        }
    }
    if (!list) {
        *where = QStringLiteral("no list with files");
        return 0;
    }
    const QImage image = list->viewport()->grab().toImage();
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            ++counts[image.pixel(x, y)];
        }
    }
    QRgb background = 0;
    int most = -1;
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it) {
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    }
    int contrast = 0;
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it) {
        contrast = std::max(contrast, std::abs(lightness(it.key()) - lightness(background)));
    }
    *where = QStringLiteral("%1 over %2").arg(list->metaObject()->className(), QColor(background).name());
    return contrast;
}

// Answers the next chooser: measures it, then cancels it.
struct ChooserProbe {
    ChooserProbe() {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!chooser || !chooser->isVisible()) {
                return;
            }
            // Let the file list fill from its folder before it is measured.
            QTest::qWait(300);
            contrast = listContrast(chooser, &where);
            seen = true;
            chooser->reject();
        });
        timer.start(50);
    }
    QTimer timer;
    bool seen = false;
    int contrast = 0;
    QString where;
};

// A folder with a few pictures and a folder, for the choosers to list.
void fill(const QString& folder) {
    for (const char* name : {"front.png", "back.png", "detail.jpg"}) {
        QFile file(folder + QLatin1Char('/') + QLatin1String(name));
        file.open(QIODevice::WriteOnly);
    }
    QDir(folder).mkdir(QStringLiteral("More pictures"));
}

} // namespace

class TestChoosers : public QObject {
    Q_OBJECT

    // A difference in lightness that text shows clearly against.
    static constexpr int kReadable = 90;

private slots:
    void imageListChooserReadable_data() {
        QTest::addColumn<int>("theme");
        const CAppSettings settings;
        for (int i = 0; i < settings.style->themeNames.size(); ++i) {
            QTest::addRow("%s", qPrintable(settings.style->themeNames.at(i))) << i;
        }
    }
    void imageListChooserReadable() {
        QFETCH(int, theme);
        QTemporaryDir pictures;
        fill(pictures.path());
        EntryFixture f;
        f.addPages(1);
        f.addField(CDataFile::etString, QStringLiteral("title"), 1, (2 << 8) | 12, (3 << 8) | 40);
        const int images = f.addField(CDataFile::etImageList, QStringLiteral("images"), 1, (8 << 8) | 12, (6 << 8) | 40);
        f.settings->style->setGlobalStyle(theme);
        f.settings->valueMap.insert(QStringLiteral("openImage"), pictures.path() + QLatin1Char('/'));
        f.open();
        f.load(f.addRecord());
        f.win->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.win.get()));
        auto* manager = qobject_cast<CImageManager*>(f.editorOf(images));
        QVERIFY(manager);
        ChooserProbe probe;
        manager->OnAddImage();
        QVERIFY(probe.seen);
        QVERIFY2(probe.contrast >= kReadable, qPrintable(QStringLiteral("contrast %1, %2").arg(probe.contrast).arg(probe.where)));
    }

    // The other choosers, opened from a window that carries the theme's
    // dialog sheet, as the program's dialogs do.
    void dialogChoosersReadable_data() {
        QTest::addColumn<int>("theme");
        QTest::addColumn<int>("kind"); // 0 folder, 1 open, 2 save
        const CAppSettings settings;
        for (int i = 0; i < settings.style->themeNames.size(); ++i) {
            for (int kind = 0; kind < 3; ++kind) {
                static const char* const kinds[] = {"folder", "open", "save"};
                QTest::addRow("%s, %s", qPrintable(settings.style->themeNames.at(i)), kinds[kind]) << i << kind;
            }
        }
    }
    void dialogChoosersReadable() {
        QFETCH(int, theme);
        QFETCH(int, kind);
        QTemporaryDir folder;
        fill(folder.path());
        CAppSettings settings;
        settings.style->setGlobalStyle(theme);
        QWidget window;
        window.setStyleSheet(settings.style->dialogSheet);
        window.resize(600, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        ChooserProbe probe;
        const QString filter = QStringLiteral("Pictures (*.png *.jpg)");
        if (kind == 0) {
            hxchooser::existingFolder(&window, QStringLiteral("Folder"), folder.path());
        } else if (kind == 1) {
            hxchooser::openFile(&window, QStringLiteral("Open"), folder.path(), filter);
        } else {
            hxchooser::saveFile(&window, QStringLiteral("Save"), folder.path() + QStringLiteral("/new.png"), filter);
        }
        QVERIFY(probe.seen);
        QVERIFY2(probe.contrast >= kReadable, qPrintable(QStringLiteral("contrast %1, %2").arg(probe.contrast).arg(probe.where)));
    }
};

HX_TEST(TestChoosers)
#include "tst_choosers.moc"
