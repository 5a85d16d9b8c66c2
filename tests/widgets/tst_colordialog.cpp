// The colour dialog: spectrum and strip maths, field round trips, the
// background image and fitting codes, and Cancel.
#include "tests/common/HxTest.h"
#include "tests/widgets/ModalDriver.h"

#include "settings/CAppSettings.h"
#include "widgets/AweasomeCheckBox.h"
#include "widgets/AweasomeSpinBox.h"
#include "widgets/CColorDialog.h"
#include "widgets/CInfoDlgWin.h"
#include "widgets/CModLabel.h"

#include <QRadioButton>
#include <QTemporaryDir>

using hxtest::whenModal;

// Drives CColorDialog without a user: clicks go straight to its slots or arrive as mouse events on
// its labels, and results are read back from the getters, the fields and the color, image and fit
// members. The constructor's flag picks the mode: true offers a colour only, false a background
// with an image and its fitting. Tests that end the dialog queue the button or key with a zero
// timer before exec(), because exec() blocks until the dialog closes. In those tests fit then
// carries the outcome, a code from 1 to 4 after OK and 255 otherwise.
class TestColorDialog : public QObject {
    Q_OBJECT
    std::unique_ptr<CAppSettings> settings;

private slots:
    // Qt Test runs init() and cleanup() around each data row too, so settings changed through one
    // dialog never reach the next.
    void init() { settings = std::make_unique<CAppSettings>(nullptr); }
    // The dialogs are locals of the tests and already destroyed here, so none outlives the
    // settings whose raw pointer it was given.
    void cleanup() { settings.reset(); }

    void spectrumClicks_data() {
        QTest::addColumn<QPoint>("pos");
        QTest::addColumn<int>("hue");
        QTest::addColumn<int>("sat");
        QTest::addRow("left top") << QPoint(0, 0) << 0 << 255;
        // The rows fit hue = x * 360 / 190, cut to a whole number: 189 * 360 / 190 = 358.1 gives
        // 358. They fit saturation = (186 - y) * 255 / 186: for y = 10 that is 241.3, so 241.
        QTest::addRow("right edge") << QPoint(189, 10) << 358 << 241;
        // One pixel past the edge the formula reaches 360, which is no valid hue, so 359 is the
        // cap. A drag can leave the label, hence the rows with positions outside it.
        QTest::addRow("dragged right of it") << QPoint(190, 10) << 359 << 241;
        QTest::addRow("far right") << QPoint(400, 10) << 359 << 241;
        QTest::addRow("dragged above the top") << QPoint(100, -20) << 189 << 255;
        // Saturation 0 is a grey, yet the hue stays 189. It has to come from the position, since a
        // hue worked out from the grey's RGB would be lost.
        QTest::addRow("below the bottom") << QPoint(100, 300) << 189 << 0;
        QTest::addRow("bottom row") << QPoint(100, 186) << 189 << 0;
        QTest::addRow("middle") << QPoint(100, 93) << 189 << 127;
    }
    void spectrumClicks() {
        QFETCH(QPoint, pos);
        QFETCH(int, hue);
        QFETCH(int, sat);
        CColorDialog dialog(settings.get(), true);
        dialog.slotClickSpector(pos);
        QCOMPARE(dialog.getHue(), hue);
        QCOMPARE(dialog.getSat(), sat);
        QCOMPARE(dialog.hueField()->value(), hue);
        QCOMPARE(dialog.satField()->value(), sat);
        const QColor rgb(dialog.redField()->value(), dialog.greenField()->value(), dialog.blueField()->value());
        // The RGB fields must follow a click as well; the value is read from the dialog because
        // the spectrum sets only hue and saturation.
        QCOMPARE(rgb.rgb(), QColor::fromHsv(hue, sat, dialog.getVal()).rgb());
    }

    void stripClicks_data() {
        QTest::addColumn<int>("y");
        QTest::addColumn<int>("val");
        QTest::addRow("top") << 0 << 255;
        QTest::addRow("bottom row") << 186 << 0;
        // Same scale as the saturation: (186 - 93) * 255 / 186 = 127.5, cut to 127.
        QTest::addRow("middle") << 93 << 127;
        QTest::addRow("above") << -5 << 255;
        QTest::addRow("below") << 500 << 0;
    }
    void stripClicks() {
        QFETCH(int, y);
        QFETCH(int, val);
        CColorDialog dialog(settings.get(), true);
        dialog.slotClickSpectorLine(QPoint(5, y));
        QCOMPARE(dialog.getVal(), val);
        QCOMPARE(dialog.valField()->value(), val);
    }

    void mouseOnSpectrum() {
        CColorDialog dialog(settings.get(), true);
        QTest::mousePress(dialog.spectrumLabel(), Qt::LeftButton, {}, QPoint(100, 0));
        QCOMPARE(dialog.getHue(), 189);
        // A move event names no button as its cause but lists the left one as held, which is what
        // marks it as a drag. x = 250 lies beyond the 190 pixel wide spectrum, so the hue stops at
        // 359.
        QMouseEvent drag(QEvent::MouseMove, QPointF(250, 20), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(dialog.spectrumLabel(), &drag);
        QCOMPARE(dialog.getHue(), 359);
        QTest::mouseRelease(dialog.spectrumLabel(), Qt::LeftButton, {}, QPoint(250, 20));
    }

    void spectrumImage() {
        const QImage spectrum = CColorDialog::buildSpectrum();
        QCOMPARE(spectrum.size(), QSize(190, 187));
        // Hue 1 and k 1 fall on the first pixel too, and are written last.
        QCOMPARE(spectrum.pixel(0, 0), QColor::fromHsv(1, 254, 254).rgb());
        // The last hue and the last k written to the pixel win.
        QCOMPARE(spectrum.pixel(189, 186), QColor::fromHsv(359, 0, 127).rgb());
        // In column 9 the arm is opaque at row 4 and clear from row 5 to the centre at row 9, so
        // the colour under the cross hair stays visible.
        const QImage cross = CColorDialog::buildCrossHair();
        QCOMPARE(qAlpha(cross.pixel(9, 0)), 255);
        QCOMPARE(qAlpha(cross.pixel(9, 9)), 0);
        QCOMPARE(qAlpha(cross.pixel(9, 4)), 255);
        QCOMPARE(qAlpha(cross.pixel(9, 5)), 0);
        QCOMPARE(qAlpha(cross.pixel(0, 0)), 0);
        // The arrow points left: the middle row is clear at the left edge and opaque at the right
        // one, where the shape starts at row 2.
        const QImage arrow = CColorDialog::buildArrow();
        QCOMPARE(arrow.size(), QSize(10, 20));
        QCOMPARE(qAlpha(arrow.pixel(0, 10)), 0);
        QCOMPARE(qAlpha(arrow.pixel(9, 10)), 255);
        QCOMPARE(qAlpha(arrow.pixel(9, 1)), 0);
        QCOMPARE(qAlpha(arrow.pixel(9, 2)), 255);
        QCOMPARE(CColorDialog::basicColors().size(), 48);
        // Entries 40 and 41 are the same colour, so dropping duplicates from the palette would
        // break the count of 48.
        QCOMPARE(CColorDialog::basicColors()[6 * 6 + 4], CColorDialog::basicColors()[6 * 6 + 5]);
    }

    void fieldRoundTrips() {
        CColorDialog dialog(settings.get(), true);
        dialog.slotSetColor(QColor(200, 40, 40));
        dialog.slotUpdate();
        // The start colour is a red with hue 0, so 300 is a real change and makes the field report
        // it. The RGB fields are then rebuilt from the new hue with saturation and value kept.
        dialog.hueField()->setValue(300);
        QCOMPARE(dialog.getHue(), 300);
        QCOMPARE(QColor(dialog.redField()->value(), dialog.greenField()->value(), dialog.blueField()->value()).rgb(),
                 QColor::fromHsv(300, dialog.getSat(), dialog.getVal()).rgb());
        // The field itself limits the number to 255.
        dialog.redField()->setValue(400);
        QCOMPARE(dialog.redField()->value(), 255);
        dialog.redField()->setValue(128);
        dialog.greenField()->setValue(128);
        dialog.blueField()->setValue(128);
        // Three equal parts make a grey. QColor reports hue -1 for it, which the dialog keeps,
        // while the hue field shows 0.
        QCOMPARE(dialog.getSat(), 0);
        QCOMPARE(dialog.getHue(), -1);
        QCOMPARE(dialog.hueField()->value(), 0);
        QCOMPARE(dialog.valField()->value(), 128);
    }

    void swatchPicksColour() {
        CColorDialog dialog(settings.get(), true);
        // The spectrum and the strip are CModLabels too and have to go before the rest can be
        // counted as swatches. Index 1 relies on the order in which the dialog creates them.
        auto swatches = dialog.findChildren<CModLabel*>();
        swatches.removeOne(dialog.spectrumLabel());
        swatches.removeOne(dialog.stripLabel());
        QCOMPARE(swatches.size(), 48);
        QTest::mouseClick(swatches[1], Qt::LeftButton);
        // QColor's comparison also looks at the colour model, so the expected red is converted to
        // HSV first.
        QCOMPARE(QColor::fromHsv(dialog.getHue(), dialog.getSat(), dialog.getVal()), QColor(255, 0, 0).toHsv());
        QCOMPARE(swatches[1]->geometry(), QRect(9, 47, 19, 16));
    }

    void colourModeOk() {
        CColorDialog dialog(settings.get(), true);
        QCOMPARE(dialog.fit, uchar(255));
        // isHidden() is used because the dialog is not shown yet, and isVisible() would be false
        // for any child.
        QVERIFY(dialog.addImageBox()->isHidden());
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Select Color"));
        QCOMPARE(dialog.size(), QSize(465, 325));
        dialog.slotSetColor(QColor(10, 100, 200));
        dialog.slotUpdate();
        // The timer fires inside exec()'s event loop; a click made before exec() would come before
        // the loop it has to end.
        QTimer::singleShot(0, &dialog, [&] { dialog.okButton()->click(); });
        dialog.exec();
        QCOMPARE(dialog.fit, uchar(4));
        // The result passes through whole HSV numbers, so it may differ slightly from the colour
        // set. Here the hue of 211.6 is cut to 211, which lifts green a little above 100; the
        // expected value takes the same way.
        const QColor chosen(10, 100, 200);
        QCOMPARE(dialog.color.rgb(),
                 QColor::fromHsv(chosen.hsvHue(), chosen.hsvSaturation(), chosen.value()).rgb());
    }

    void cancelGives255() {
        CColorDialog dialog(settings.get(), false);
        // The record's 3 replaces the starting 255, so the last check proves that Cancel writes
        // 255 and does not just leave it.
        background record{QColor(Qt::red), QImage(), 3};
        dialog.slotSetGround(record);
        QCOMPARE(dialog.fit, uchar(3));
        QTimer::singleShot(0, &dialog, [&] { dialog.cancelButton()->click(); });
        dialog.exec();
        QCOMPARE(dialog.fit, uchar(255));
    }

    void escapeLeavesFit() {
        CColorDialog dialog(settings.get(), true);
        // Escape goes to the dialog itself, not to the Cancel button. fit still holds its starting
        // 255, so a caller reads it just like Cancel.
        QTimer::singleShot(0, &dialog, [&] { QTest::keyClick(&dialog, Qt::Key_Escape); });
        dialog.exec();
        QCOMPARE(dialog.fit, uchar(255));
    }

    void imageIsFitted_data() {
        QTest::addColumn<QSize>("loaded");
        QTest::addColumn<QSize>("stored");
        // The longer side is brought down to 1024 and the shape kept: 500 * 1024 / 2000 = 256. In
        // the next row 300 * 1024 / 3000 = 102.4 is cut to 102.
        QTest::addRow("wide") << QSize(2000, 500) << QSize(1024, 256);
        QTest::addRow("tall") << QSize(300, 3000) << QSize(102, 1024);
        QTest::addRow("in range") << QSize(640, 480) << QSize(640, 480);
        // A side of 4 is below the smallest stored size, so the picture is enlarged to 8.
        QTest::addRow("tiny") << QSize(4, 4) << QSize(8, 8);
    }
    void imageIsFitted() {
        QFETCH(QSize, loaded);
        QFETCH(QSize, stored);
        QTemporaryDir dir;
        const QString path = dir.filePath("picture.png");
        QImage source(loaded, QImage::Format_RGB32);
        source.fill(Qt::green);
        QVERIFY(source.save(path));
        CColorDialog dialog(settings.get(), false);
        dialog.openImageFile(path);
        QCOMPARE(dialog.image.size(), stored);
        QVERIFY(!dialog.imageBox()->pixmap(Qt::ReturnByValue).isNull());
    }

    void backgroundCodes_data() {
        QTest::addColumn<bool>("addImage");
        QTest::addColumn<bool>("oneToOne");
        QTest::addColumn<int>("fit");
        // The code combines two choices: 1 or 2 with the image, 3 or 4 without it, the odd one of
        // each pair meaning 1:1.
        QTest::addRow("image 1:1") << true << true << 1;
        QTest::addRow("image fitted") << true << false << 2;
        QTest::addRow("no image, 1:1") << false << true << 3;
        QTest::addRow("no image, fitted") << false << false << 4;
    }
    void backgroundCodes() {
        QFETCH(bool, addImage);
        QFETCH(bool, oneToOne);
        QFETCH(int, fit);
        CColorDialog dialog(settings.get(), false);
        QVERIFY(!dialog.openImageButton()->isEnabled());
        QImage image(50, 40, QImage::Format_RGB32);
        image.fill(Qt::blue);
        // The record's 0 is none of the four codes, so the code read after OK must come from the
        // buttons.
        background record{QColor(Qt::yellow), image, 0};
        dialog.slotSetGround(record);
        if (addImage) {
            // click() toggles the box, so this relies on the record having left it unchecked.
            dialog.addImageBox()->click();
            QVERIFY(dialog.openImageButton()->isEnabled());
        }
        // Without "Add Image" the fitting buttons are disabled; a loaded
        // record still chooses between them.
        (oneToOne ? dialog.oneToOneButton() : dialog.fitSizeButton())->setChecked(true);
        QTimer::singleShot(0, &dialog, [&] { dialog.okButton()->click(); });
        dialog.exec();
        QCOMPARE(int(dialog.fit), fit);
        // The image survives OK even with codes 3 and 4, where it is not used as background.
        QCOMPARE(dialog.image.size(), QSize(50, 40));
        QCOMPARE(dialog.color.rgb(), QColor(Qt::yellow).rgb());
    }

    void loadedRecordShowsImage() {
        CColorDialog dialog(settings.get(), false);
        QImage image(50, 40, QImage::Format_RGB32);
        image.fill(Qt::blue);
        // Code 3 means no image and 1:1, yet the preview shows the record's picture at its own 50
        // x 40.
        background record{QColor(Qt::yellow), image, 3};
        dialog.slotSetGround(record);
        QVERIFY(!dialog.addImageBox()->isChecked());
        QVERIFY(dialog.oneToOneButton()->isChecked());
        QCOMPARE(dialog.imageBox()->pixmap(Qt::ReturnByValue).size(), QSize(50, 40));
        // A second record on the same dialog must replace both choices of the first. When fitted,
        // the pixmap takes 100 x 110, although keeping the picture's shape would give only 100 x
        // 80.
        background fitted{QColor(Qt::yellow), image, 2};
        dialog.slotSetGround(fitted);
        QVERIFY(dialog.addImageBox()->isChecked());
        QVERIFY(dialog.fitSizeButton()->isChecked());
        QCOMPARE(dialog.imageBox()->pixmap(Qt::ReturnByValue).size(), QSize(100, 110));
    }

    void addImageWithoutImageWarns() {
        CColorDialog dialog(settings.get(), false);
        dialog.addImageBox()->click();
        QString warning;
        // The starting values are the wrong answers, so the checks below fail if the warning never
        // appears. The callback only records, because a failed QCOMPARE inside it would leave just
        // the lambda.
        bool dialogOpen = false;
        bool okEnabledDuringWarning = true;
        whenModal<CInfoDlgWin>([&](CInfoDlgWin* frame) {
            warning = frame->windowTitle();
            dialogOpen = dialog.isVisible();
            okEnabledDuringWarning = dialog.okButton()->isEnabled();
            frame->close();
            // The dialog is closed from a timer, so that the OK handler still waiting on the
            // warning can return first and enable the button again.
            QTimer::singleShot(0, &dialog, [&] { dialog.close(); });
        });
        QTimer::singleShot(0, &dialog, [&] { dialog.okButton()->click(); });
        dialog.exec();
        QCOMPARE(warning, QStringLiteral("Warning"));
        QVERIFY(dialogOpen);
        QVERIFY(!okEnabledDuringWarning);
        QVERIFY(dialog.okButton()->isEnabled());
        // Closing after the warning does not read as OK.
        QCOMPARE(dialog.fit, uchar(255));
    }
};
HX_TEST(TestColorDialog)
#include "tst_colordialog.moc"
