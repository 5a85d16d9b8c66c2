// The image list editor: adding files up to the maximum, Icon scaling, drops,
// corrupt files, Del and Clear (never deleting files), Move to First, Edit
// Image storing a new image, renaming and the layout of the buttons.
#include "database/CDataFile.h"
#include "images/CImageManager.h"
#include "images/CImgAdj.h"
#include "images/CImgAdjWin.h"
#include "images/CStorage.h"
#include "platform/DiskWriter.h"
#include "platform/PictureBudget.h"
#include "settings/CAppSettings.h"
#include "settings/CAppStyle.h"
#include "widgets/CProgressDialog.h"
#include "tests/common/HxMainThreadGaps.h"
#include "tests/common/HeldDisk.h"
#include "tests/common/HxTest.h"
#include "tests/common/OpenWatch.h"
#include "tests/common/PeakMemory.h"
#include "tests/common/PictureBombs.h"
#include "tests/database/BoxAnswerer.h"
#include "tests/images/ImageFixtures.h"
#include "tests/widgets/ModalDriver.h"
#include "widgets/AweasomeCheckBox.h"
#include "widgets/AweasomePushButton.h"
#include "widgets/CEListWidget.h"
#include "widgets/CInfoDlgWin.h"

#include <QBuffer>
#include <QDialog>
#include <QGuiApplication>
#include <QPushButton>
#include <QScopeGuard>
#include <QImageWriter>
#include <QElapsedTimer>
#include <QLabel>
#include <QLoggingCategory>
#include <QMimeData>
#include <QRegularExpression>
#include <QScreen>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>
#include <atomic>

namespace {

using Fixture = imgtest::StoreFolder;
using imgtest::boxText;
using imgtest::settle;

// Collects the text of the next message box and closes it.
void captureNextBox(QString* text) {
    hxtest::whenModal<CInfoDlgWin>([text](CInfoDlgWin* box) {
        *text = boxText(box);
        box->close();
    });
}

void answerNextQuestion(const QString& button, bool tick = false) {
    hxtest::whenModal<CInfoDlgWin>([button, tick](CInfoDlgWin* box) {
        if (tick) {
            box->findChild<AweasomeCheckBox*>()->click();
        }
        hxtest::buttonWithText(box, button)->click();
    });
}

void dropFiles(CImageManager* editor, const QStringList& paths) {
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& path : paths) {
        urls << QUrl::fromLocalFile(path);
    }
    data.setUrls(urls);
    // A drop reaches only the widget that accepted the drag's entry.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(editor, &enter);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(editor, &drop);
}

// A camera photo of 4000 x 3000 (smooth colours with noise, so it packs
// like one), within the stored size: `count` files of it in `folder`, each
// named photo<i>.jpg.
QStringList photoFiles(const QString& folder, int count) {
    static const QByteArray photo = imgtest::photoJpeg();
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        paths << folder + QString("/photo%1.jpg").arg(i);
        QFile file(paths.last());
        if (!file.open(QIODevice::WriteOnly) || file.write(photo) != photo.size()) {
            return QStringList();
        }
    }
    return paths;
}

// `count` camera photos as photoFiles() makes them, each in a folder of its
// own (folder/p<i>/photo<i>.jpg), so that reading each can be told.
QStringList photosApart(const QString& folder, int count) {
    static const QByteArray photo = imgtest::photoJpeg();
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        const QString own = folder + QString("/p%1").arg(i);
        QDir().mkpath(own);
        paths << own + QString("/photo%1.jpg").arg(i);
        QFile file(paths.last());
        if (!file.open(QIODevice::WriteOnly) || file.write(photo) != photo.size()) {
            return QStringList();
        }
    }
    return paths;
}

// Edit Image, as the user turns the picture a quarter and presses OK.
void turnInEditImage() {
    hxtest::whenModal<CImgAdjWin>([](CImgAdjWin* win) {
        win->m_pImgAdj->m_pPageList->setCurrentRow(1); // Rotate and Flip
        win->m_pImgAdj->OnBut54();
        win->m_pImgAdj->OnOk();
    });
}

using hxtest::HeldDisk;

} // namespace

class TestImageManager : public QObject {
    Q_OBJECT
private slots:
    void maximumIsCapped() {
        Fixture f;
        CImageManager editor(nullptr, nullptr, 50, f.storage.get(), &f.settings, nullptr, 1.0);
        QCOMPARE(editor.m_nMaxCount, 36);
        QCOMPARE(editor.m_pImgList->objectName(), QString("imgList"));
        QCOMPARE(editor.m_nIconWidth, 80);
        QVERIFY(editor.addButton()->isEnabled());
        QVERIFY(!editor.delButton()->isEnabled());
    }

    void addingUpToTheMaximum() {
        Fixture f;
        CImageManager editor(nullptr, nullptr, 3, f.storage.get(), &f.settings, nullptr, 1.0);
        QStringList files;
        for (int i = 0; i < 10; ++i) {
            files << f.picture(QString("p%1.png").arg(i));
        }
        QString message;
        captureNextBox(&message);
        editor.setFileChoosers([&](QWidget*, const QString&, const QString&, const QString&) { return files; },
                               nullptr);
        editor.OnAddImage();
        settle(&editor);
        QCOMPARE(editor.m_images.size(), 3);
        QCOMPARE(editor.m_pImgList->count(), 3);
        QVERIFY2(message.contains("You have added max number of images!"), qPrintable(message));
        QCOMPARE(editor.m_images.at(0).name, QString("p0"));
        QCOMPARE(editor.m_pImgList->item(2)->data(Qt::UserRole).toInt(), editor.m_images.at(2).id);
        QVERIFY(!editor.addButton()->isEnabled());
        QCOMPARE(f.settings.valueMap.value("openImage"), f.dir.path() + "/src/");
    }

    void the37thImage() {
        Fixture f;
        CImageManager editor(nullptr, nullptr, 36, f.storage.get(), &f.settings, nullptr, 1.0);
        for (int i = 0; i < 36; ++i) {
            editor.addImage(idNameImg{i + 1, QString::number(i)}, false);
        }
        QString message;
        captureNextBox(&message);
        QVERIFY(!editor.addImage(f.picture("extra.png")));
        QVERIFY2(message.contains("You have added max number of images!"), qPrintable(message));
        QCOMPARE(editor.m_images.size(), 36);
    }

    void iconFieldScalesToFit() {
        Fixture f;
        CImageManager editor(nullptr, nullptr, 1, f.storage.get(), &f.settings, nullptr, 1.0);
        editor.m_bScaleOnAdd = true;
        editor.m_scaleOnAddSize = QSize(64, 64);
        QVERIFY(editor.clearButton()->parentWidget()->isHidden());
        QVERIFY(editor.moveFirstButton()->parentWidget()->isHidden());
        QVERIFY(editor.addImage(f.picture("wide.png", 640, 480)));
        settle(&editor);
        QImage* stored = f.storage->getImage(editor.m_images.first().id);
        QVERIFY(stored);
        QCOMPARE(stored->size(), QSize(64, 48));
        QVERIFY(!editor.addButton()->isEnabled());
        QString message;
        captureNextBox(&message);
        dropFiles(&editor, {f.picture("second.png")});
        settle(&editor);
        QVERIFY(message.contains("You have added max number of images!"));
        QCOMPARE(editor.m_images.size(), 1);
    }

    void drops() {
        Fixture f;
        CImageManager editor(nullptr, nullptr, 36, f.storage.get(), &f.settings, nullptr, 1.0);
        QFile text(f.dir.path() + "/src/notes.txt");
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("text");
        text.close();
        dropFiles(&editor, {f.picture("a.png"), text.fileName(), f.picture("b.JPG")});
        settle(&editor);
        QCOMPARE(editor.m_images.size(), 2);
        QCOMPARE(editor.m_images.at(1).name, QString("b"));
    }

    void corruptFileStopsTheLoop() {
        Fixture f;
        CImageManager editor(nullptr, nullptr, 36, f.storage.get(), &f.settings, nullptr, 1.0);
        QFile bad(f.dir.path() + "/src/bad.jpg");
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("not a jpeg at all");
        bad.close();
        QString message;
        captureNextBox(&message);
        dropFiles(&editor, {f.picture("a.png"), bad.fileName(), f.picture("c.png")});
        settle(&editor);
        QCOMPARE(editor.m_images.size(), 1);
        QVERIFY2(message.contains("corrupted or is too large!") && message.contains("bad.jpg"), qPrintable(message));
    }

    // "Open Image" on a picture whose icon directory says 16 x 16 and holds
    // 16384 x 16384 pixels: refused within the import's budget, the box
    // saying why.
    void hostilePictureNamesTheReason() {
        Fixture f;
        CImageManager editor(nullptr, nullptr, 36, f.storage.get(), &f.settings, nullptr, 1.0);
        QFile bomb(f.dir.path() + "/src/bomb.png");
        QVERIFY(bomb.open(QIODevice::WriteOnly));
        bomb.write(hxtest::lyingIco(hxtest::flatPng(16384, 16384)));
        bomb.close();
        QString message;
        captureNextBox(&message);
        QLoggingCategory::setFilterRules(QStringLiteral("default.warning=false\nhx.pictures=false"));
        QVERIFY(hxtest::resetPeak());
        const qint64 before = hxtest::peakResidentBytes();
        QVERIFY(editor.addImage(bomb.fileName()));
        settle(&editor);
        const qint64 grown = hxtest::peakResidentBytes() - before;
        QLoggingCategory::setFilterRules(QString());
        QVERIFY2(grown < hxplatform::PictureBudget::actionBytes + 16 * 1024 * 1024, qPrintable(QString::number(grown)));
        QVERIFY(editor.m_images.isEmpty());
        QVERIFY2(message.contains("corrupted or is too large!") && message.contains("could not be decoded within"),
                 qPrintable(message));
    }

    // The file's name in the box reads as typed, with markup or without.
    void corruptFileNameShownAsTyped_data() {
        QTest::addColumn<QString>("name");
        // A file name holds no slash: the end tag loses it.
        QTest::addRow("markup") << "Tom & Jerry <b>1<b>.jpg";
        QTest::addRow("ampersand") << "Tom & Jerry.jpg";
    }
    void corruptFileNameShownAsTyped() {
        QFETCH(QString, name);
        Fixture f;
        CImageManager editor(nullptr, nullptr, 36, f.storage.get(), &f.settings, nullptr, 1.0);
        QFile bad(f.dir.path() + "/src/" + name);
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("not a jpeg at all");
        bad.close();
        QString message;
        captureNextBox(&message);
        dropFiles(&editor, {bad.fileName()});
        settle(&editor);
        const QStringList lines = shownLines(message);
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().contains("/" + name + " "), qPrintable(lines.first()));
    }

    void deletingKeepsTheFiles() {
        Fixture f;
        CAppSettings& settings = f.settings;
        CDataFile db(nullptr, &settings, false);
        CImageManager editor(nullptr, nullptr, 36, f.storage.get(), &settings, nullptr, 1.0);
        editor.m_pDataFile = &db;
        for (const char* name : {"a.png", "b.png", "c.png"}) {
            QVERIFY(editor.addImage(f.picture(name)));
        }
        settle(&editor);
        const QStringList files = f.storedFiles();
        QCOMPARE(files.size(), 3);

        editor.m_pImgList->setCurrentRow(1);
        answerNextQuestion("Yes", true);
        editor.OnDeleteImage();
        QCOMPARE(editor.m_images.size(), 2);
        QCOMPARE(db.doc.docProperties.value("askDeleteImage"), QString("skip_ask"));
        // Now without a question.
        editor.m_pImgList->setCurrentRow(0);
        editor.OnDeleteImage();
        QCOMPARE(editor.m_images.size(), 1);
        QCOMPARE(editor.m_images.first().name, QString("c"));

        answerNextQuestion("No");
        editor.OnClearAll();
        QCOMPARE(editor.m_images.size(), 1);
        answerNextQuestion("Yes");
        editor.OnClearAll();
        QVERIFY(editor.m_images.isEmpty());
        QCOMPARE(f.storedFiles(), files);
    }

    void moveFirstAndRename() {
        Fixture f;
        CImageManager editor(nullptr, nullptr, 36, f.storage.get(), &f.settings, nullptr, 1.0);
        for (const char* name : {"a.png", "b.png", "c.png"}) {
            editor.addImage(f.picture(name));
        }
        settle(&editor);
        editor.m_pImgList->setCurrentRow(0);
        editor.OnMoveFirst();
        QCOMPARE(editor.m_images.first().name, QString("a"));
        editor.m_pImgList->setCurrentRow(2);
        editor.OnMoveFirst();
        QCOMPARE(editor.m_images.at(0).name, QString("c"));
        QCOMPARE(editor.m_pImgList->item(0)->text(), QString("c"));
        QCOMPARE(editor.m_pImgList->item(0)->data(Qt::UserRole).toInt(), editor.m_images.at(0).id);

        editor.m_pImgList->item(1)->setText("renamed");
        editor.OnEditImageName();
        QCOMPARE(editor.m_images.at(1).name, QString("renamed"));
    }

    void editImageStoresANewImage() {
        Fixture f;
        CImageManager editor(nullptr, nullptr, 36, f.storage.get(), &f.settings, nullptr, 1.0);
        editor.addImage(f.picture("a.png", 60, 40));
        settle(&editor);
        const int before = editor.m_images.first().id;
        hxtest::whenModal<CImgAdjWin>([](CImgAdjWin* win) {
            win->m_pImgAdj->m_pPageList->setCurrentRow(1); // Rotate and Flip
            win->m_pImgAdj->OnBut54();
            win->m_pImgAdj->OnOk();
        });
        editor.OnChangeImage();
        settle(&editor);
        const idNameImg after = editor.m_images.first();
        QVERIFY(after.id != before);
        QCOMPARE(after.name, QString("a"));
        QCOMPARE(f.storage->getImage(after.id)->size(), QSize(40, 60));
        QCOMPARE(f.storedFiles().size(), 2); // the old file stays
        // Cancel keeps the entry.
        hxtest::whenModal<CImgAdjWin>([](CImgAdjWin* win) { win->m_pImgAdj->OnCancel(); });
        editor.OnChangeImage();
        settle(&editor);
        QCOMPARE(editor.m_images.first().id, after.id);
    }

    // What the store keeps of an added file: a JPEG within the stored size
    // is kept as its own bytes; anything else is the picture encoded at the
    // stored quality, as the store encodes it.
    void storedBytes_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("maxImageSize");
        QTest::addColumn<QSize>("scaleOnAdd");
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<QSize>("stored");
        QTest::addColumn<bool>("ownBytes");
        const QSize none(-1, -1);
        QTest::addRow("JPEG within the stored size") << "a.jpg" << QSize(120, 90) << none << none << QByteArray("JPG")
                                                     << QSize(120, 90) << true;
        QTest::addRow("JPEG at the stored size") << "a.jpg" << QSize(160, 120) << QSize(160, 160) << none
                                                 << QByteArray("JPG") << QSize(160, 120) << true;
        QTest::addRow("JPEG over the stored size") << "a.jpg" << QSize(320, 240) << QSize(160, 160) << none
                                                   << QByteArray("JPG") << QSize(160, 120) << false;
        QTest::addRow("JPEG scaled on adding") << "a.jpg" << QSize(120, 90) << none << QSize(64, 64)
                                               << QByteArray("JPG") << QSize(64, 48) << false;
        QTest::addRow("PNG into JPEG") << "a.png" << QSize(120, 90) << none << none << QByteArray("JPG")
                                       << QSize(120, 90) << false;
        QTest::addRow("JPEG into PNG") << "a.jpg" << QSize(120, 90) << none << none << QByteArray("PNG")
                                       << QSize(120, 90) << false;
        QTest::addRow("PNG into PNG") << "a.png" << QSize(120, 90) << none << none << QByteArray("PNG")
                                      << QSize(120, 90) << true;
    }
    void storedBytes() {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        QFETCH(QSize, maxImageSize);
        QFETCH(QSize, scaleOnAdd);
        QFETCH(QByteArray, format);
        QFETCH(QSize, stored);
        QFETCH(bool, ownBytes);
        Fixture f;
        f.storage->settings.maxImageSize = maxImageSize;
        f.storage->settings.imageFormat = format;
        CImageManager editor(nullptr, nullptr, 36, f.storage.get(), &f.settings, nullptr, 1.0);
        editor.m_bScaleOnAdd = scaleOnAdd.isValid();
        editor.m_scaleOnAddSize = scaleOnAdd;
        // A picture with detail, so that encoding it again changes its bytes.
        QImage picture(size, QImage::Format_RGB32);
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                picture.setPixel(x, y, qRgb(x * 2, y * 3, (x * y) % 256));
            }
        }
        const QString path = f.dir.path() + "/src/" + name;
        QVERIFY(picture.save(path));
        QVERIFY(editor.addImage(path));
        settle(&editor);
        QCOMPARE(editor.m_images.size(), 1);
        QCOMPARE(editor.m_images.first().name, QString("a"));
        const QString storedPath = f.storage->getNamebyID(editor.m_images.first().id, false);
        const QByteArray bytes = imgtest::contents(storedPath);
        QCOMPARE(imgtest::imageSize(storedPath), stored);
        QCOMPARE(bytes.startsWith("\xFF\xD8"), format == "JPG");
        if (ownBytes) {
            QVERIFY2(bytes == imgtest::contents(path), qPrintable(QString("stored %1 bytes of a file of %2")
                                                                      .arg(bytes.size())
                                                                      .arg(QFileInfo(path).size())));
        } else if (stored != size) {
            // Decoded at the size kept, or scaled: a new picture, encoded.
            QVERIFY(bytes != imgtest::contents(path));
        } else {
            // Encoded as the store encodes a picture, at its quality.
            QByteArray encoded;
            QBuffer buffer(&encoded);
            buffer.open(QIODevice::WriteOnly);
            QImageWriter writer(&buffer, format);
            writer.setQuality(100);
            QVERIFY(writer.write(QImage(path)));
            QVERIFY2(bytes == encoded, qPrintable(QString("stored %1 bytes, encoded %2")
                                                      .arg(bytes.size())
                                                      .arg(encoded.size())));
        }
    }

    // Photos chosen with Add are decoded, scaled and encoded off the
    // window's thread: the window turns all through, and the rows come as
    // before, in order, each stored as the file's own bytes.
    void windowTurnsWhileAdding_data() {
        QTest::addColumn<int>("count");
        QTest::addRow("one photo") << 1;
        QTest::addRow("ten photos") << 10;
    }
    void windowTurnsWhileAdding() {
        QFETCH(int, count);
        Fixture f;
        const QStringList files = photoFiles(f.dir.path() + "/src", count);
        QCOMPARE(files.size(), count);
        CImageManager editor(nullptr, nullptr, 36, f.storage.get(), &f.settings, nullptr, 1.0);
        editor.resize(600, 140);
        editor.show();
        editor.setFileChoosers([&](QWidget*, const QString&, const QString&, const QString&) { return files; },
                               nullptr);
        QElapsedTimer clock;
        clock.start();
        hxtest::MainThreadGaps gaps;
        editor.OnAddImage();
        settle(&editor);
        QTest::qWait(30); // a tick after the last row ends the last gap
        const qint64 longest = gaps.longestMs();
        qInfo("the window's longest gap: %lld ms in %lld ms for %d photos", longest, clock.elapsed(), count);
        QCOMPARE(editor.m_images.size(), count);
        for (int i = 0; i < count; ++i) {
            QCOMPARE(editor.m_images.at(i).name, QString("photo%1").arg(i));
            QCOMPARE(editor.m_pImgList->item(i)->text(), QString("photo%1").arg(i));
            QCOMPARE(editor.m_pImgList->item(i)->data(Qt::UserRole).toInt(), editor.m_images.at(i).id);
            QVERIFY(!editor.m_pImgList->item(i)->icon().isNull());
            QVERIFY(imgtest::contents(f.storage->getNamebyID(editor.m_images.at(i).id, false)) ==
                    imgtest::contents(files.at(i)));
        }
        QCOMPARE(editor.m_pImgList->currentRow(), count - 1);
        // Work on the window's thread took 350-600 ms a photo; off it, the
        // gap is a few milliseconds. The bound leaves room for a loaded
        // machine's stalls.
        QVERIFY2(longest < 150, qPrintable(QString("the window's longest gap was %1 ms").arg(longest)));
    }

    // The "Loading..." box of an add, in the program's theme, is drawn
    // light with its text readable, not black.
    void loadingBoxReadable() {
        Fixture f;
        f.settings.style = std::make_unique<CAppStyle>(hxtest::resourcesFolder());
        const QStringList files = photoFiles(f.dir.path() + "/src", 2);
        // On a page of the entry form, whose sheet makes its widgets' backgrounds transparent.
        QWidget page;
        page.setStyleSheet(QStringLiteral("QWidget { background: transparent; border: none; }"));
        page.resize(600, 140);
        CImageManager editor(nullptr, &page, 36, f.storage.get(), &f.settings, nullptr, 1.0);
        editor.resize(600, 140);
        page.show();
        editor.setFileChoosers([&](QWidget*, const QString&, const QString&, const QString&) { return files; },
                               nullptr);
        editor.OnAddImage();
        CProgressDialog* box = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((box = editor.findChild<CProgressDialog*>()) && box->isVisible(), 5000);
        QLabel* label = nullptr;
        for (QLabel* l : box->findChildren<QLabel*>()) {
            if (l->text() == QLatin1String("Loading...")) {
                label = l;
            }
        }
        QVERIFY(label && label->isVisible());
        // What the screen shows of the box, not what it paints of itself: a
        // window that paints no background shows black there.
        QTest::qWait(100);
        const QImage shot = box->screen()->grabWindow(box->winId()).toImage();
        const QRect at(label->mapTo(box, QPoint(0, 0)), label->size());
        const QImage text = shot.copy(at);
        settle(&editor);
        const auto lightness = [](const QImage& image, int x, int y) { return QColor(image.pixel(x, y)).lightness(); };
        QVERIFY2(lightness(shot, 2, 2) > 200 && lightness(shot, shot.width() - 3, shot.height() - 3) > 200,
                 qPrintable(QString("the box is drawn %1").arg(QColor(shot.pixel(2, 2)).name())));
        int light = 0;
        int dark = 0;
        for (int y = 0; y < text.height(); ++y) {
            for (int x = 0; x < text.width(); ++x) {
                const int l = lightness(text, x, y);
                light += l > 200;
                dark += l < 100;
            }
        }
        QVERIFY2(light > dark * 4 && dark > 10,
                 qPrintable(QString("the label has %1 light and %2 dark pixels").arg(light).arg(dark)));
    }

    // Edit Image on a photo: the edited picture is encoded off the window's
    // thread once the dialog closes, and the entry takes the new id.
    void editedPhotoStoredWhileTurning() {
        Fixture f;
        const QStringList files = photoFiles(f.dir.path() + "/src", 1);
        QCOMPARE(files.size(), 1);
        CImageManager editor(nullptr, nullptr, 36, f.storage.get(), &f.settings, nullptr, 1.0);
        editor.addImage(files.first());
        settle(&editor);
        QCOMPARE(editor.m_images.size(), 1);
        const int before = editor.m_images.first().id;
        std::unique_ptr<hxtest::MainThreadGaps> gaps;
        hxtest::whenModal<CImgAdjWin>([&gaps](CImgAdjWin* win) {
            win->m_pImgAdj->m_pPageList->setCurrentRow(1); // Rotate and Flip
            win->m_pImgAdj->OnBut54();
            gaps = std::make_unique<hxtest::MainThreadGaps>(); // from OK on
            win->m_pImgAdj->OnOk();
        });
        editor.OnChangeImage();
        settle(&editor);
        QVERIFY(gaps);
        QTest::qWait(30);
        const qint64 longest = gaps->longestMs();
        qInfo("the window's longest gap after OK: %lld ms", longest);
        const idNameImg after = editor.m_images.first();
        QVERIFY(after.id != before);
        QCOMPARE(after.name, QString("photo0"));
        QCOMPARE(editor.m_pImgList->item(0)->data(Qt::UserRole).toInt(), after.id);
        QCOMPARE(imgtest::imageSize(f.storage->getNamebyID(after.id, false)), QSize(3000, 4000));
        QCOMPARE(f.storedFiles().size(), 2);
        QVERIFY2(longest < 150, qPrintable(QString("the window's longest gap was %1 ms").arg(longest)));
    }

    // An editor destroyed while its files are being prepared (the form
    // closed): nothing crashes, the cursor is no longer busy, and nothing
    // but the rows already stored is left in the image folder.
    void destroyedWhileAdding_data() {
        QTest::addColumn<int>("storedFirst");
        QTest::addRow("before any row") << 0;
        QTest::addRow("after the first row") << 1;
    }
    void destroyedWhileAdding() {
        QFETCH(int, storedFirst);
        Fixture f;
        const QStringList files = photoFiles(f.dir.path() + "/src", 6);
        QCOMPARE(files.size(), 6);
        auto editor = std::make_unique<CImageManager>(nullptr, nullptr, 36, f.storage.get(), &f.settings, nullptr,
                                                      1.0);
        editor->setFileChoosers([&](QWidget*, const QString&, const QString&, const QString&) { return files; },
                                nullptr);
        editor->OnAddImage();
        QTRY_VERIFY_WITH_TIMEOUT(editor->m_images.size() >= storedFirst, 30000);
        QVERIFY(editor->isAdding());
        QVERIFY(QGuiApplication::overrideCursor());
        const int rows = editor->m_images.size();
        editor.reset();
        // The busy cursor goes with the editor.
        QVERIFY(!QGuiApplication::overrideCursor());
        // The workers end on their own; what they made goes nowhere.
        QThreadPool::globalInstance()->waitForDone();
        QTRY_COMPARE_WITH_TIMEOUT(f.storage->storesRunning(), 0, 30000);
        QCOMPARE(f.storedFiles().size(), rows);
    }

    // The files are written by the disk writer, the window turning
    // meanwhile: no row shows before its file is in place, the rows come in
    // the order chosen, and a file that cannot be written is told, its row
    // never shown, and the files after it are stored.
    void photosStoredAside_data() {
        QTest::addColumn<bool>("folderGone");
        QTest::addRow("written") << false;
        QTest::addRow("folder gone while held") << true;
    }
    void photosStoredAside() {
        QFETCH(bool, folderGone);
        Fixture f;
        CImageManager editor(nullptr, nullptr, 36, f.storage.get(), &f.settings, nullptr, 1.0);
        QStringList names;
        QList<bool> inPlace;
        connect(editor.m_pImgList->model(), &QAbstractItemModel::rowsInserted, &editor, [&] {
            names << editor.m_images.last().name;
            inPlace << QFile::exists(f.storage->getNamebyID(editor.m_images.last().id, false));
        });
        const QStringList files = {f.picture("a.png", 400, 300), f.picture("b.png"), f.picture("c.png", 300, 400)};
        QStringList boxes;
        if (folderGone) {
            hxtest::whenModal<CInfoDlgWin>([&](CInfoDlgWin* box) {
                boxes << boxText(box);
                // The folder back, the files after are stored again.
                QDir(f.dir.path()).mkpath("db");
                box->close();
            });
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot write"));
        }
        {
            HeldDisk disk;
            dropFiles(&editor, files);
            QVERIFY2(disk.held(), "the first photo was not handed to the disk writer");
            QVERIFY(editor.isAdding());
            QCOMPARE(editor.m_pImgList->count(), 0);
            QCOMPARE(f.storedFiles(), QStringList());
            if (folderGone) {
                QVERIFY(QDir(f.dir.path() + "/db").removeRecursively());
            }
            disk.go.release(100000);
            settle(&editor);
        }
        if (folderGone) {
            QCOMPARE(boxes.size(), 1);
            QVERIFY2(boxes.at(0).contains("a.png") && boxes.at(0).contains("corrupted"), qPrintable(boxes.at(0)));
            QCOMPARE(names, QStringList({"b", "c"}));
        } else {
            QCOMPARE(boxes, QStringList());
            QCOMPARE(names, QStringList({"a", "b", "c"}));
        }
        QVERIFY(!inPlace.contains(false));
        QCOMPARE(inPlace.size(), names.size());
        QCOMPARE(f.storedFiles().size(), names.size());
        QCOMPARE(f.storage->storesRunning(), 0);
    }

    // The form closed while photos are written (waitForStores, as its OK
    // calls it): the window turns while it waits, and on return every photo
    // chosen has its row and its file in place.
    void closingWaitsForStores() {
        Fixture f;
        CImageManager editor(nullptr, nullptr, 36, f.storage.get(), &f.settings, nullptr, 1.0);
        HeldDisk disk;
        QVERIFY(editor.addImage(f.picture("a.png")));
        QVERIFY(editor.addImage(f.picture("b.png")));
        QVERIFY2(disk.held(), "the first photo was not handed to the disk writer");
        bool turned = false;
        QTimer::singleShot(20, &editor, [&] {
            turned = true;
            disk.go.release(100000);
        });
        editor.waitForStores();
        QVERIFY2(turned, "the window did not turn while the photos were written");
        QCOMPARE(editor.m_images.size(), 2);
        for (const idNameImg& entry : editor.m_images) {
            QVERIFY(QFile::exists(f.storage->getNamebyID(entry.id, false)));
        }
    }

    // The editor destroyed while its photo is written (the form closed
    // under it): nothing crashes, and the file no record will name goes.
    void destroyedWhileWritten() {
        Fixture f;
        auto editor = std::make_unique<CImageManager>(nullptr, nullptr, 36, f.storage.get(), &f.settings, nullptr,
                                                      1.0);
        {
            HeldDisk disk;
            QVERIFY(editor->addImage(f.picture("a.png")));
            QVERIFY2(disk.held(), "the photo was not handed to the disk writer");
            editor.reset();
            QVERIFY(!QGuiApplication::overrideCursor());
            disk.go.release(100000);
            QTRY_COMPARE_WITH_TIMEOUT(f.storage->storesRunning(), 0, 30000);
        }
        QCOMPARE(f.storedFiles(), QStringList());
    }

    // A second add handed over while one runs waits its turn; a refused file
    // skips the rest of its own add only, and a file the store cannot write
    // is told of without stopping the files after it.
    void addsTakeTurns() {
        Fixture f;
        CImageManager editor(nullptr, nullptr, 36, f.storage.get(), &f.settings, nullptr, 1.0);
        QFile bad(f.dir.path() + "/src/bad.jpg");
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("not a jpeg at all");
        bad.close();
        const QStringList photos = photoFiles(f.dir.path() + "/src", 2);
        QString message;
        captureNextBox(&message);
        QVERIFY(editor.addImage(photos.at(0)));
        dropFiles(&editor, {f.picture("b.png"), bad.fileName(), f.picture("c.png")});
        QVERIFY(editor.addImage(f.picture("d.png")));
        QVERIFY(editor.isAdding());
        settle(&editor);
        QStringList names;
        for (const idNameImg& entry : editor.m_images) {
            names << entry.name;
        }
        QCOMPARE(names, QStringList({"photo0", "b", "d"}));
        QVERIFY2(message.contains("corrupted or is too large!") && message.contains("bad.jpg"), qPrintable(message));

        f.storage->setDocFolder(f.dir.path() + "/gone/");
        QStringList boxes;
        hxtest::whenModal<CInfoDlgWin>([&boxes](CInfoDlgWin* box) {
            boxes << boxText(box);
            box->close();
            hxtest::whenModal<CInfoDlgWin>([&boxes](CInfoDlgWin* second) {
                boxes << boxText(second);
                second->close();
            });
        });
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot write"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot write"));
        dropFiles(&editor, {f.picture("e.png"), f.picture("g.png")});
        settle(&editor);
        QCOMPARE(boxes.size(), 2);
        QVERIFY2(boxes.at(0).contains("e.png") && boxes.at(1).contains("g.png"), qPrintable(boxes.join('|')));
        QCOMPARE(editor.m_images.size(), 3);
    }

    // Edit Image on a photo of the form, OK, and at once a click on the
    // form's OK: the "Loading..." box holds the form while the edited
    // picture is stored, so the click reaches nothing; the next OK saves
    // the entry with its edited picture.
    void editedPictureHoldsTheForm() {
        Fixture f;
        const QStringList files = photoFiles(f.dir.path() + "/src", 1);
        QCOMPARE(files.size(), 1);
        QDialog form; // the entry form, whose OK saves the field's value
        form.resize(700, 260);
        auto* editor = new CImageManager(nullptr, &form, 36, f.storage.get(), &f.settings, nullptr, 1.0);
        editor->resize(600, 140);
        auto* ok = new QPushButton(QStringLiteral("OK"), &form);
        ok->setGeometry(10, 200, 80, 30);
        QList<QList<int>> saves;
        connect(ok, &QPushButton::clicked, &form, [&] {
            QList<int> ids;
            for (const idNameImg& entry : editor->m_images) {
                ids << entry.id;
            }
            saves << ids;
        });
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(editor->addImage(files.first()));
        settle(editor);
        const int before = editor->m_images.first().id;
        const auto clickOk = [&] {
            QTest::mouseClick(form.windowHandle(), Qt::LeftButton, Qt::NoModifier, ok->geometry().center());
        };
        clickOk();
        QCOMPARE(saves, (QList<QList<int>>{{before}})); // the click reaches OK when nothing holds the form
        turnInEditImage();
        editor->OnChangeImage();
        clickOk();
        QVERIFY2(saves.size() == 1, "the form's OK saved the entry while its edited picture was being stored");
        settle(editor);
        clickOk();
        QCOMPARE(saves.size(), 2);
        QCOMPARE(saves.last().size(), 1);
        QVERIFY(saves.last().first() != before);
        QCOMPARE(imgtest::imageSize(f.storage->getNamebyID(saves.last().first(), false)), QSize(3000, 4000));
    }

    // The edited picture goes to the entry it was made from, found by its
    // id, though the rows moved while it was stored.
    void editedPictureFollowsItsEntry() {
        Fixture f;
        CImageManager editor(nullptr, nullptr, 36, f.storage.get(), &f.settings, nullptr, 1.0);
        QVERIFY(editor.addImage(f.picture("a.png", 60, 40)));
        QVERIFY(editor.addImage(f.picture("b.png", 60, 40)));
        settle(&editor);
        const int a = editor.m_images.at(0).id;
        const int b = editor.m_images.at(1).id;
        editor.m_pImgList->setCurrentRow(1);
        turnInEditImage();
        editor.OnChangeImage();
        editor.m_pImgList->setCurrentRow(1);
        editor.OnMoveFirst(); // "b" first, while its edited picture is stored
        settle(&editor);
        QCOMPARE(editor.m_images.at(0).name, QString("b"));
        QCOMPARE(editor.m_images.at(1).name, QString("a"));
        QCOMPARE(editor.m_images.at(1).id, a);
        QVERIFY(editor.m_images.at(0).id != b);
        QCOMPARE(f.storage->getImage(editor.m_images.at(0).id)->size(), QSize(40, 60));
        QCOMPARE(f.storage->getImage(editor.m_images.at(1).id)->size(), QSize(60, 40));
        for (int row = 0; row < 2; ++row) {
            QCOMPARE(editor.m_pImgList->item(row)->data(Qt::UserRole).toInt(), editor.m_images.at(row).id);
        }
    }

    // The form closed while a box of the add is open (a damaged file told):
    // nothing crashes, the rest of the add goes with the editor, and the
    // cursor is the program's own again.
    void destroyedUnderItsBox() {
        Fixture f;
        QFile bad(f.dir.path() + "/src/bad.jpg");
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("not a jpeg at all");
        bad.close();
        auto editor = std::make_unique<CImageManager>(nullptr, nullptr, 36, f.storage.get(), &f.settings, nullptr,
                                                      1.0);
        bool told = false;
        hxtest::whenModal<CInfoDlgWin>([&](CInfoDlgWin* box) {
            told = boxText(box).contains("bad.jpg");
            editor.reset();
            box->close();
        });
        dropFiles(editor.get(), {f.picture("a.png"), bad.fileName(), f.picture("c.png")});
        QTRY_VERIFY_WITH_TIMEOUT(!editor, 30000);
        QVERIFY(told);
        QThreadPool::globalInstance()->waitForDone();
        QTest::qWait(50);
        QVERIFY(!QGuiApplication::overrideCursor());
        QCOMPARE(f.storedFiles().size(), 1);
    }

    // Ten photos chosen at once are prepared two at a time, however many
    // threads could take them: when the first row shows, no more than three
    // of the files have been read. With room for three, the seven after
    // them are never read: their turn tells that the list is full.
    void photosPreparedTwoAtATime_data() {
        QTest::addColumn<int>("room");
        QTest::addRow("room for all") << 36;
        QTest::addRow("room for three") << 3;
    }
    void photosPreparedTwoAtATime() {
        QFETCH(int, room);
        Fixture f;
        QThreadPool* pool = QThreadPool::globalInstance();
        const int threads = pool->maxThreadCount();
        pool->setMaxThreadCount(12);
        const auto restore = qScopeGuard([pool, threads] { pool->setMaxThreadCount(threads); });
        const QStringList files = photosApart(f.dir.path() + "/src", 10);
        QCOMPARE(files.size(), 10);
        std::vector<std::unique_ptr<hxtest::OpenWatch>> watches;
        for (const QString& file : files) {
            watches.push_back(std::make_unique<hxtest::OpenWatch>(QFileInfo(file).absolutePath()));
            QVERIFY(watches.back()->isValid());
        }
        const auto read = [&watches](int from, int to) {
            QStringList names;
            for (int i = from; i < to; ++i) {
                if (watches.at(i)->opens() > 0) {
                    names << QString("photo%1").arg(i);
                }
            }
            return names;
        };
        CImageManager editor(nullptr, nullptr, room, f.storage.get(), &f.settings, nullptr, 1.0);
        QStringList readAtFirstRow;
        connect(editor.m_pImgList->model(), &QAbstractItemModel::rowsInserted, &editor, [&] {
            if (editor.m_pImgList->count() == 1) {
                readAtFirstRow = read(0, 10);
            }
        });
        QString message;
        if (room < 10) {
            captureNextBox(&message);
        }
        editor.setFileChoosers([&](QWidget*, const QString&, const QString&, const QString&) { return files; },
                               nullptr);
        editor.OnAddImage();
        settle(&editor);
        QCOMPARE(editor.m_images.size(), qMin(room, 10));
        QVERIFY2(readAtFirstRow.size() <= 3, qPrintable("read when the first row showed: " + readAtFirstRow.join(' ')));
        if (room < 10) {
            QVERIFY2(message.contains("You have added max number of images!"), qPrintable(message));
            QVERIFY2(read(room, 10).isEmpty(), qPrintable("read beyond the room: " + read(room, 10).join(' ')));
        }
    }

    void layout_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("column");
        QTest::addRow("wider than tall: a column") << QSize(400, 120) << true;
        QTest::addRow("tall: a row") << QSize(150, 300) << false;
    }
    void layout() {
        QFETCH(QSize, size);
        QFETCH(bool, column);
        Fixture f;
        CImageManager editor(nullptr, nullptr, 36, f.storage.get(), &f.settings, nullptr, 1.0);
        editor.resize(size);
        editor.show(); // a hidden widget is laid out when it is shown
        const QList<AweasomePushButtonContainer> buttons = editor.buttonContainers();
        QCOMPARE(buttons.size(), 6);
        QCOMPARE(buttons.at(0).button, editor.addButton());
        QCOMPARE(buttons.at(3).button, editor.editButton());
        if (column) {
            QCOMPARE(buttons.at(0).widget->x(), buttons.at(5).widget->x());
            QVERIFY(buttons.at(5).widget->y() > buttons.at(0).widget->y());
            QVERIFY(editor.m_pImgList->x() > buttons.at(0).widget->x());
        } else {
            QCOMPARE(buttons.at(0).widget->y(), buttons.at(5).widget->y());
            QVERIFY(buttons.at(5).widget->x() > buttons.at(0).widget->x());
            QVERIFY(editor.m_pImgList->y() > buttons.at(0).widget->y());
        }
    }
};

HX_TEST(TestImageManager)
#include "tst_imagemanager.moc"
