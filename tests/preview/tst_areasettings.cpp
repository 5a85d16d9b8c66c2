// The "Settings" dialog of a layout area: what it opens with, what Done
// stores, the Auto switches and the colour dialog.
#include "tests/common/HxTest.h"
#include "tests/widgets/ModalDriver.h"

#include "database/CDataFile.h"
#include "preview/CTemplatesSubSetting.h"
#include "settings/CAppSettings.h"
#include "widgets/AweasomeCheckBox.h"
#include "widgets/AweasomeComboBox.h"
#include "widgets/AweasomeSpinBox.h"
#include "widgets/CColorDialog.h"

#include <QLabel>
#include <QPushButton>

namespace {
const QString kKey = QStringLiteral("item_preview[,]Compact[,]default[,]left");
}

// The settings and the database are shared by all the tests, while each test has its own map and
// dialog, so stored entries do not carry over from one test to the next.
class TestAreaSettings : public QObject {
    Q_OBJECT
    CAppSettings settings;
    // Must stay below settings: members are built in order and destroyed in reverse, so the
    // settings exist for as long as the database that points to them.
    CDataFile db{nullptr, &settings, false};

    // The dialog gets the map's address and writes to it, so the map must outlive the dialog; the
    // tests declare the map first for that reason.
    std::unique_ptr<CTemplatesSubSetting> open(QMap<QString, QString>& map) {
        return std::make_unique<CTemplatesSubSetting>(&db, &map, QStringLiteral("left"), QStringLiteral("Compact"),
                                                      QStringLiteral("default"), nullptr);
    }

private slots:
    void opens_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("color");
        QTest::addColumn<bool>("widthAuto");
        QTest::addColumn<bool>("colorAuto");
        QTest::addColumn<QString>("afterDone");
        // An entry reads width and unit, width Auto, then colour and colour Auto. With none
        // stored, the dialog starts at 100 px and black with both Auto switches on, and Done
        // writes these defaults out.
        QTest::addRow("no entry") << QString() << 100 << "px" << "#000000" << true << true
                                  << "100px[,]true[|]#000000[,]true";
        QTest::addRow("40 %") << "40%[,]false[|]#ff0000[,]false" << 40 << "%" << "#ff0000" << false << false
                              << "40%[,]false[|]#ff0000[,]false";
        // Text that is no number gives width 0, yet the unit after it is still recognised: "abcpx"
        // opens as 0 and px, and Done stores "0px".
        QTest::addRow("width not a number") << "abcpx[,]false[|]#00ff00[,]true" << 0 << "px" << "#00ff00" << false
                                            << true << "0px[,]false[|]#00ff00[,]true";
    }
    void opens() {
        QFETCH(QString, stored);
        QFETCH(int, width);
        QFETCH(QString, unit);
        QFETCH(QString, color);
        QFETCH(bool, widthAuto);
        QFETCH(bool, colorAuto);
        QFETCH(QString, afterDone);
        QMap<QString, QString> map;
        // An empty column means that the map has no key at all, not a key with an empty value.
        if (!stored.isEmpty()) {
            map.insert(kKey, stored);
        }
        auto dlg = open(map);
        QCOMPARE(dlg->size(), QSize(300, 160));
        QCOMPARE(dlg->widthBox->value(), width);
        QCOMPARE(dlg->widthBox->maximum(), 999999);
        QCOMPARE(dlg->unitBox->currentData().toString(), unit);
        QCOMPARE(dlg->color, color);
        QCOMPARE(dlg->widthAuto->isChecked(), widthAuto);
        QCOMPARE(dlg->colorAuto->isChecked(), colorAuto);
        QCOMPARE(dlg->widthBox->isEnabled(), !widthAuto);
        dlg->OnOk();
        QCOMPARE(map.value(kKey), afterDone);
        // Done must write under the key the entry was read from; a differently built key would
        // leave a second entry.
        QCOMPARE(map.size(), 1);
    }

    void colorAutoMutesTheSwatch() {
        QMap<QString, QString> map{{kKey, "40%[,]false[|]#ff0000[,]false"}};
        auto dlg = open(map);
        QVERIFY(dlg->colorButton->isEnabled());
        QVERIFY(dlg->swatch->styleSheet().contains("#ff0000"));
        dlg->colorAuto->click();
        QVERIFY(!dlg->colorButton->isEnabled());
        QVERIFY(!dlg->swatch->isEnabled());
        // Red keeps its hue 0 but drops to saturation 51 and value 120, which gives #786060.
        const QString muted = QColor::fromHsv(0, 255 / 5, 120).name();
        QCOMPARE(dlg->swatch->styleSheet(), "background:  " + muted + "; border: 1px solid #000000;");
        // Switching Auto off again brings back the stored red, so muting must change only the
        // swatch and not the chosen colour.
        dlg->colorAuto->click();
        QVERIFY(dlg->swatch->styleSheet().contains("#ff0000"));
    }

    void colorDialog_data() {
        QTest::addColumn<bool>("confirmed");
        QTest::addRow("confirmed") << true;
        QTest::addRow("cancelled") << false;
    }
    void colorDialog() {
        QFETCH(bool, confirmed);
        QMap<QString, QString> map{{kKey, "40%[,]false[|]#ff0000[,]false"}};
        auto dlg = open(map);
        // Set up before OnColorDialog, which runs the box modally: the handler has to be waiting
        // to press a button in it.
        hxtest::whenModal<CColorDialog>([confirmed](CColorDialog* box) {
            // Both rows pick blue and differ only in the button pressed, so the cancelled row
            // shows that a picked colour is dropped and red stays.
            box->slotSetColor(QColor("#0000ff"));
            box->slotUpdate();
            (confirmed ? box->okButton() : box->cancelButton())->click();
        });
        dlg->OnColorDialog();
        QCOMPARE(dlg->color, QString(confirmed ? "#0000ff" : "#ff0000"));
    }

    // The changed width of 55 must not reach the map, but the key itself is there after Cancel,
    // with an empty value.
    void cancelAddsOnlyTheEmptyKey() {
        QMap<QString, QString> map;
        auto dlg = open(map);
        dlg->widthBox->setValue(55);
        dlg->OnCancel();
        QCOMPARE(map, (QMap<QString, QString>{{kKey, QString()}}));
    }
};

HX_TEST(TestAreaSettings)
#include "tst_areasettings.moc"
