// File and folder choosers stay readable in every theme: the entry form's
// "Open Image" chooser and the folder and save choosers opened from a
// styled dialog show the names of their file list in ink that stands out
// from the background behind them; a chooser that takes the themed list's
// sheets, as they once did, is found unreadable.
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

#include <algorithm>
#include <functional>

namespace {

int lightness(QRgb c) {
    return qGray(c);
}

// Pixels that differ this much in lightness from the colour around them are
// ink a reader sees.
constexpr int kInk = 90;

// The names fill() puts in a chooser's folder.
const QStringList kNames{QStringLiteral("front.png"), QStringLiteral("back.png"), QStringLiteral("detail.jpg"),
                         QStringLiteral("More pictures")};

// How readable the chooser's file list shows its names: for every row of
// the list (not the places beside it) that names an entry of the folder, the
// row's rectangle without its icon is taken, and in it the pixels that stand
// out in lightness from the rectangle's most frequent colour are counted.
// Returns the smallest count over the rows, 0 when no row was found.
QAbstractItemView* fileList(QFileDialog* chooser) {
    QAbstractItemView* list = nullptr;
    for (const char* name : {"listView", "treeView"}) {
        auto* view = chooser->findChild<QAbstractItemView*>(QLatin1String(name));
        if (view && view->isVisible()) {
            list = view;
        }
    }
    return list && list->model() ? list : nullptr;
}

// Whether the chooser's file list shows the folder's names yet (its model
// reads the folder on a thread of its own and adds what it read at once; a
// chooser's filter may hide some of them).
bool listFilled(QFileDialog* chooser) {
    QAbstractItemView* list = fileList(chooser);
    if (!list) {
        return false;
    }
    QStringList shown;
    for (int row = 0; row < list->model()->rowCount(list->rootIndex()); ++row) {
        shown << list->model()->index(row, 0, list->rootIndex()).data().toString();
    }
    return std::any_of(kNames.begin(), kNames.end(), [&](const QString& name) { return shown.contains(name); });
}

int listInk(QFileDialog* chooser, QString* where) {
    QAbstractItemView* list = fileList(chooser);
    if (!list) {
        *where = QStringLiteral("no file list");
        return 0;
    }
    const QImage image = list->viewport()->grab().toImage();
    const int icon = list->iconSize().isValid() ? list->iconSize().width()
                                                : list->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, list);
    int least = -1;
    QStringList seen;
    QAbstractItemModel* model = list->model();
    for (int row = 0; row < model->rowCount(list->rootIndex()); ++row) {
        const QModelIndex index = model->index(row, 0, list->rootIndex());
        if (!kNames.contains(index.data().toString())) {
            continue;
        }
        const QRect text = list->visualRect(index).adjusted(icon + 6, 0, 0, 0).intersected(image.rect());
        if (text.isEmpty()) {
            continue;
        }
        const hxtest::Ink ink = hxtest::inkAgainstBackground(image, text, lightness, kInk);
        const int inked = ink.pixels;
        const QRgb background = ink.background;
        seen << QStringLiteral("%1: %2 over %3").arg(index.data().toString()).arg(inked).arg(QColor(background).name());
        least = least < 0 ? inked : std::min(least, inked);
    }
    *where = QStringLiteral("%1 (%2)").arg(list->objectName(), seen.join(QStringLiteral(", ")));
    return std::max(least, 0);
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
            QTest::qWaitFor([chooser] { return listFilled(chooser); }, 10000);
            ink = listInk(chooser, &where);
            seen = true;
            chooser->reject();
        });
        timer.start(50);
    }
    QTimer timer;
    bool seen = false;
    int ink = 0;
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

    // The inked pixels of a name that a reader makes out: a file name of
    // eight letters in the list's font has several times as many.
    static constexpr int kReadable = 40;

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
        QVERIFY2(probe.ink >= kReadable, qPrintable(QStringLiteral("ink %1, %2").arg(probe.ink).arg(probe.where)));
    }

    // The measure tells the fault the choosers once had: a chooser made a
    // child of the themed image list takes the list's sheets, and in some
    // themes draws its names in the colour of their background.
    void chooserOnTheThemedListIsUnreadable() {
        const CAppSettings names;
        QStringList unreadable;
        for (int theme = 0; theme < names.style->themeNames.size(); ++theme) {
            QTemporaryDir pictures;
            fill(pictures.path());
            EntryFixture f;
            f.addPages(1);
            const int images =
                f.addField(CDataFile::etImageList, QStringLiteral("images"), 1, (8 << 8) | 12, (6 << 8) | 40);
            f.settings->style->setGlobalStyle(theme);
            f.open();
            f.load(f.addRecord());
            f.win->show();
            QVERIFY(QTest::qWaitForWindowExposed(f.win.get()));
            QWidget* list = f.editorOf(images);
            QVERIFY(list);
            ChooserProbe probe;
            QFileDialog child(list, QStringLiteral("Open Image"), pictures.path(), QStringLiteral("Images (*.png *.jpg)"));
            child.setOption(QFileDialog::DontUseNativeDialog);
            child.exec();
            QVERIFY(probe.seen);
            if (probe.ink < kReadable) {
                unreadable << names.style->themeNames.at(theme);
            }
        }
        QVERIFY(!unreadable.isEmpty());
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
        QVERIFY2(probe.ink >= kReadable, qPrintable(QStringLiteral("ink %1, %2").arg(probe.ink).arg(probe.where)));
    }
};

HX_TEST(TestChoosers)
#include "tst_choosers.moc"
