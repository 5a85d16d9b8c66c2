// "Edit Image": the sliders against direct calls of the pixel operations,
// page commits, the HSV presets, flips and turns, crop by mouse with its
// minimum size, the preview limit and the window.
#include "images/CIPEffects.h"
#include "images/CImgAdj.h"
#include "images/CImgAdjWin.h"
#include "images/CRAWImage.h"
#include "settings/CAppSettings.h"
#include "tests/common/HxTest.h"
#include "tests/widgets/ModalDriver.h"
#include "widgets/CInfoDlgWin.h"
#include "widgets/AweasomeCheckBox.h"
#include "widgets/AweasomeListWidget.h"

#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

namespace {

// Pixel (10, 5) is red 370 % 256 = 114, green 295 % 256 = 39, blue 50. The factors 37 and 59 are
// odd, so columns or rows less than 256 apart differ in red or green, and a shift or a wrong flip
// shows. Alpha is 128 on purpose: the dialog has to turn it into 255.
QImage colourful(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            image.setPixel(x, y, qRgba((x * 37) % 256, (y * 59) % 256, (x * y) % 256, 128));
        }
    }
    return image;
}

// The caller of toQImage() deletes the wrapper. copy() is a deep copy, so the returned picture
// outlives the wrapper and can serve as a "before" state while raw goes on changing. No wrapper
// gives a null image.
QImage toImage(CRAWImage& raw) {
    QImage* wrapped = raw.toQImage();
    QImage copy = wrapped ? wrapped->copy() : QImage();
    delete wrapped;
    return copy;
}

// Rows of the page list.
enum Row { CropRow = 0, RotateRow = 1, BrightnessRow = 2, RgbRow = 3, HsvRow = 4 };

// The list signals the change at once, so the page has switched when this returns. Choosing the
// row that is already current signals nothing.
void showPage(CImgAdj* adj, int row) {
    adj->m_pPageList->setCurrentRow(row);
}

// The order of the members matters: win takes the address of settings, and adj is read out of win.
// adj belongs to the window and must not be deleted here.
struct Dialog {
    CAppSettings settings{nullptr, nullptr};
    CImgAdjWin win{nullptr, nullptr, &settings};
    CImgAdj* adj = win.m_pImgAdj;
    QImage original;

    explicit Dialog(QImage image = colourful(64, 48)) : original(image) {
        adj->setImage(&original);
        adj->changePage(adj->m_pPageList->item(0), adj->m_pPageList->item(0));
    }
    // The picture as given, as the dialog holds it (alpha 255).
    CRAWImage* source() {
        // Built afresh from the original at each call, so no edit in the dialog reaches it. The
        // caller owns the result.
        auto* raw = new CRAWImage;
        raw->fromQImage(&original, false);
        return raw;
    }
};

} // namespace

// Each test builds its own window, so no state passes from one to the next. A slot ending in _data
// fills the table for the slot of the same name.
class TestImgAdj : public QObject {
    Q_OBJECT
private slots:
    void window() {
        Dialog d;
        QCOMPARE(d.win.windowTitle(), QString("Edit Image"));
        QCOMPARE(d.win.size(), QSize(800, 640));
        QCOMPARE(d.win.minimumSize(), QSize(800, 640));
        QCOMPARE(d.adj->size(), QSize(800, 640));
        QCOMPARE(d.adj->m_nMode, 3); // opens on Crop
        QCOMPARE(d.adj->m_nResult, -1);
        d.win.show(); // a hidden widget is laid out when it is shown
        // A QRect made from two points includes both corners: the button is 70 wide and 22 high.
        QCOMPARE(d.adj->m_pOk->geometry(), QRect(QPoint(400, 610), QPoint(469, 631)));
        // Escape must not close the window.
        QTest::keyClick(&d.win, Qt::Key_Escape);
        QVERIFY(d.win.isVisible());
        d.win.close();
        QCOMPARE(d.adj->m_nResult, -1);
    }

    void okAtOnceKeepsThePicture() {
        Dialog d;
        d.adj->m_pOk->click();
        QCOMPARE(d.adj->m_nResult, 0);
        // The pixels are shared with d.original until the first setPixel(), which detaches them,
        // so the original keeps its alpha of 128.
        QImage expected = d.original;
        for (int y = 0; y < expected.height(); ++y) {
            for (int x = 0; x < expected.width(); ++x) {
                const QRgb p = expected.pixel(x, y);
                expected.setPixel(x, y, qRgba(qRed(p), qGreen(p), qBlue(p), 255));
            }
        }
        QCOMPARE(toImage(d.adj->m_resultImage), expected);
    }

    // Each slider's result equals the pixel operation called directly.
    void slidersMatchThePixelOperations_data() {
        // The values are slider positions; the test converts them to the arguments of each
        // operation. The rows are cast to int because the streamed type must match the column's.
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("slider");
        QTest::addColumn<int>("value");
        QTest::addRow("red +50") << int(RgbRow) << "Red" << 50;
        QTest::addRow("blue -30") << int(RgbRow) << "Blue" << -30;
        QTest::addRow("hue -100") << int(HsvRow) << "Hue" << -100;
        QTest::addRow("saturation +40") << int(HsvRow) << "Saturation" << 40;
        QTest::addRow("lightness -20") << int(HsvRow) << "Lightness" << -20;
        QTest::addRow("brightness 100") << int(BrightnessRow) << "Brightness" << 100;
        QTest::addRow("contrast -50") << int(BrightnessRow) << "Contrast" << -50;
    }
    void slidersMatchThePixelOperations() {
        QFETCH(int, row);
        QFETCH(QString, slider);
        QFETCH(int, value);
        Dialog d;
        showPage(d.adj, row);
        // The slider is found by its object name. It is not held down, so the full result is ready
        // as soon as setValue() returns.
        d.adj->findChild<QSlider*>(slider)->setValue(value);
        std::unique_ptr<CRAWImage> src(d.source());
        CRAWImage expected;
        expected.CopyFrom(src.get());
        const int r = slider == "Red" ? value : 0;
        const int b = slider == "Blue" ? value : 0;
        switch (row) {
        case RgbRow:
            // Blue comes first and red last, each with 100 added: "red +50" calls with 100, 100,
            // 150 and "blue -30" with 70, 100, 100.
            CIPEffects::ColorAdj(b + 100, 100, r + 100, *src, expected);
            break;
        case HsvRow:
            // Hue goes from percent to degrees, so -100 becomes -180. Saturation +40 becomes 140
            // and lightness -20 becomes 80.
            CIPEffects::HSVColorAdj((slider == "Hue" ? value : 0) * 180 / 100,
                                    (slider == "Saturation" ? value : 0) + 100,
                                    (slider == "Lightness" ? value : 0) + 100, false, *src, expected);
            break;
        default:
            // Brightness is passed as it is; contrast is moved by 200, so -50 becomes 150.
            CIPEffects::BRCColorAdj(slider == "Brightness" ? value : 0, (slider == "Contrast" ? value : 0) + 200,
                                    *src, expected);
        }
        QCOMPARE(toImage(d.adj->m_resultImage), toImage(expected));
    }

    void heldSliderMovesOnlyThePreview() {
        Dialog d;
        showPage(d.adj, RgbRow);
        const QImage before = toImage(d.adj->m_resultImage);
        // Called directly in place of a real drag. Until the release, a new value may change only
        // the small preview, and the full result must stay as it was.
        d.adj->OnSliderPressed();
        d.adj->m_pRed->setValue(80);
        QCOMPARE(toImage(d.adj->m_resultImage), before);
        QVERIFY(toImage(d.adj->m_previewResult) != toImage(d.adj->m_previewSource));
        d.adj->OnSliderReleased();
        QVERIFY(toImage(d.adj->m_resultImage) != before);
    }

    void pageChangeCommits() {
        Dialog d;
        showPage(d.adj, BrightnessRow);
        d.adj->m_pBrightness->setValue(100);
        const QImage brighter = toImage(d.adj->m_resultImage);
        showPage(d.adj, RgbRow);
        // The edit now lives in the work image, so the slider must return to 0, or the brightness
        // would be applied a second time. The result must not change through that reset.
        QCOMPARE(d.adj->m_pBrightness->value(), 0);
        QCOMPARE(toImage(d.adj->m_resultImage), brighter);
        QCOMPARE(toImage(d.adj->m_workImage), brighter);
    }

    void hsvPresets() {
        Dialog d;
        showPage(d.adj, HsvRow);
        d.adj->m_pGrey->click();
        QCOMPARE(d.adj->m_pSaturation->value(), -100);
        QVERIFY(!d.adj->m_pHue->isEnabled() && !d.adj->m_pSaturation->isEnabled() && !d.adj->m_pColorize->isEnabled());
        const QImage grey = toImage(d.adj->m_resultImage);
        // Ten samples of row 5, where the source has green 39 and varying red and blue, so equal
        // channels can only come from the preset.
        for (int x = 0; x < grey.width(); x += 7) {
            const QRgb p = grey.pixel(x, 5);
            QVERIFY(qRed(p) == qGreen(p) && qGreen(p) == qBlue(p));
        }
        d.adj->m_pFree->click();
        QVERIFY(d.adj->m_pHue->isEnabled() && d.adj->m_pSaturation->isEnabled() && d.adj->m_pColorize->isEnabled());
        // Free unlocks the controls but leaves the values the grey preset has set.
        QCOMPARE(d.adj->m_pSaturation->value(), -100);

        d.adj->m_pSepia->click();
        QCOMPARE(d.adj->m_pHue->value(), 5);
        QCOMPARE(d.adj->m_pSaturation->value(), -10);
        QVERIFY(d.adj->m_pColorize->isChecked());
    }

    void flipsAndTurns() {
        Dialog d(colourful(400, 300));
        showPage(d.adj, RotateRow);
        const QImage start = toImage(d.adj->m_resultImage);
        d.adj->m_pRotateCW->click();
        QCOMPARE(d.adj->m_resultImage.width, 300);
        QCOMPARE(d.adj->m_resultImage.height, 400);
        // A clockwise turn takes the top left pixel to the top right corner, x = 299 in the 300
        // wide result.
        QCOMPARE(toImage(d.adj->m_resultImage).pixel(299, 0), start.pixel(0, 0));
        d.adj->m_pRotateCCW->click();
        QCOMPARE(toImage(d.adj->m_resultImage), start);
        d.adj->m_pFlipH->click();
        QCOMPARE(toImage(d.adj->m_resultImage), start.mirrored(true, false));
        // The second click undoes the first flip, so the vertical flip is compared from the
        // starting picture.
        d.adj->m_pFlipH->click();
        d.adj->m_pFlipV->click();
        QCOMPARE(toImage(d.adj->m_resultImage), start.mirrored(false, true));
        // The size label tells the size when no rectangle is drawn.
        d.adj->m_pRotateCW->click();
        showPage(d.adj, CropRow);
        // grab() paints the dialog at once, without showing it, before the label is read.
        d.adj->grab();
        QCOMPARE(d.adj->m_pSizeLabel->text(), QString("Size: 300x400"));
    }

    void previewIsAtMost800() {
        Dialog d(colourful(1600, 1000));
        // The longer side is brought to 800 and the other follows: 1000 * 800 / 1600 = 500. A
        // smaller picture is not enlarged.
        QCOMPARE(d.adj->m_previewSource.width, 800);
        QCOMPARE(d.adj->m_previewSource.height, 500);
        Dialog small(colourful(300, 200));
        QCOMPARE(small.adj->m_previewSource.width, 300);
    }

    // A rectangle drawn with the mouse, given in picture pixels.
    void cropByMouse_data() {
        // The QRect only carries two points, start and end, and may run backwards. The size is the
        // difference of the coordinates, 37 - 20 = 17, not QRect::width(), which would say 18.
        QTest::addColumn<QRect>("drag"); // picture pixels from, to
        QTest::addColumn<QSize>("result");
        QTest::addRow("17 x 17 crops") << QRect(QPoint(20, 30), QPoint(37, 47)) << QSize(17, 17);
        // One side of 16 is enough for a refusal, however long the other is; the full 400 x 300
        // means nothing was cropped.
        QTest::addRow("16 x 100 is refused") << QRect(QPoint(20, 30), QPoint(36, 130)) << QSize(400, 300);
        QTest::addRow("dragged up and left") << QRect(QPoint(200, 200), QPoint(100, 150)) << QSize(100, 50);
    }
    void cropByMouse() {
        QFETCH(QRect, drag);
        QFETCH(QSize, result);
        Dialog d(colourful(400, 300));
        QPoint topLeft;
        const double scale = d.adj->fitScale(&topLeft);
        // Aims at the middle of a picture pixel, hence the 0.5, to keep the rounding away from its
        // border.
        auto screen = [&](QPoint p) {
            return QPoint(qRound(topLeft.x() + (p.x() + 0.5) * scale), qRound(topLeft.y() + (p.y() + 0.5) * scale));
        };
        QTest::mousePress(d.adj, Qt::LeftButton, Qt::NoModifier, screen(drag.topLeft()));
        // Made by hand so that the move carries the left button as held.
        QMouseEvent move(QEvent::MouseMove, screen(drag.bottomRight()), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(d.adj, &move);
        QTest::mouseRelease(d.adj, Qt::LeftButton, Qt::NoModifier, screen(drag.bottomRight()));
        QCOMPARE(qAbs(d.adj->m_x2 - d.adj->m_x1), qAbs(drag.right() - drag.left()));
        const QImage before = toImage(d.adj->m_resultImage);
        d.adj->m_pCropButton->click();
        QCOMPARE(QSize(d.adj->m_resultImage.width, d.adj->m_resultImage.height), result);
        if (result != QSize(400, 300)) {
            const int x = qMin(drag.left(), drag.right());
            const int y = qMin(drag.top(), drag.bottom());
            // The crop starts at the smaller coordinates whatever the direction of the drag: (100,
            // 150) for the one going up and left. Afterwards the rectangle is gone, which a
            // negative m_x1 marks.
            QCOMPARE(toImage(d.adj->m_resultImage).pixel(0, 0), before.pixel(x, y));
            QVERIFY(d.adj->m_x1 < 0);
        }
    }

    void draggingInsideStopsAtTheEdge() {
        Dialog d(colourful(400, 300));
        d.adj->m_x1 = 50;
        d.adj->m_y1 = 50;
        d.adj->m_x2 = 150;
        d.adj->m_y2 = 100;
        QPoint topLeft;
        const double scale = d.adj->fitScale(&topLeft);
        // The centre of the rectangle, (100, 75) in picture pixels. The pointer first moves there
        // with no button held, then presses.
        const QPoint inside(qRound(topLeft.x() + 100 * scale), qRound(topLeft.y() + 75 * scale));
        QMouseEvent hover(QEvent::MouseMove, inside, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(d.adj, &hover);
        QTest::mousePress(d.adj, Qt::LeftButton, Qt::NoModifier, inside);
        const QPoint farLeft(topLeft.x() - 200, inside.y());
        QMouseEvent drag(QEvent::MouseMove, farLeft, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(d.adj, &drag);
        QTest::mouseRelease(d.adj, Qt::LeftButton, Qt::NoModifier, farLeft);
        // The pointer ends 200 screen pixels left of the picture, yet the rectangle stops at 0 and
        // keeps its width of 100. The pointer's height did not change, so neither does y.
        QCOMPARE(d.adj->m_x1, 0);
        QCOMPARE(d.adj->m_x2, 100);
        QCOMPARE(d.adj->m_y1, 50);
        QCOMPARE(d.adj->m_y2, 100);
    }

    void nullPictureIsReported() {
        CAppSettings settings(nullptr, nullptr);
        CImgAdjWin win(nullptr, nullptr, &settings);
        QImage null;
        QString message;
        // Set up before setImage(), because the modal box opens inside that call and has to be
        // read and closed from there.
        hxtest::whenModal<CInfoDlgWin>([&](CInfoDlgWin* box) {
            for (QLabel* label : box->findChildren<QLabel*>()) {
                message += label->text() + ' ';
            }
            box->close();
        });
        win.m_pImgAdj->setImage(&null);
        QVERIFY2(message.contains("Error 24: Not enough memory"), qPrintable(message));
        QCOMPARE(win.m_pImgAdj->m_nResult, -1);
    }
};

HX_TEST(TestImgAdj)
#include "tst_imgadj.moc"
