// Currency and date settings: what a new database shows, what Ok and Cancel
// store, and how the stored choice reads in a currency amount.
#include "tests/common/HxTest.h"

#include "database/CDataFile.h"
#include "dialogs/CCurSettingsDlg.h"
#include "dialogs/CCurSettingsDlgWin.h"
#include "settings/CAppSettings.h"
#include "widgets/AweasomeComboBox.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

// The members are destroyed in reverse order, so the window in frame goes first, while the data
// and settings it was given pointers to still exist. Keep frame last.
struct Fixture {
    CAppSettings settings{nullptr, nullptr};
    CDataFile data{nullptr, &settings, false};
    std::unique_ptr<CCurSettingsDlgWin> frame;

    // Builds a new window on the current document, so a test that wants stored values shown sets
    // doc.curSettings first. A second call destroys the earlier window; use the newly returned
    // pointer from then on.
    CCurSettingsDlg* open() {
        frame = std::make_unique<CCurSettingsDlgWin>(&data, &settings, nullptr);
        return frame->getContent();
    }
};

} // namespace

// Qt Test runs each private slot as a test, and a slot named with "_data" supplies the rows for
// the slot of the same name. Each test makes its own Fixture, so no stored choice leaks from one
// to the next.
class TestCurSettingsDlg : public QObject {
    Q_OBJECT
private slots:
    void newDatabase() {
        Fixture f;
        CCurSettingsDlg* dlg = f.open();
        QCOMPARE(dlg->positionBox->currentText(), QStringLiteral("Hidden"));
        QCOMPARE(dlg->formatBox->currentText(), QStringLiteral("Float (12.3)"));
        QCOMPARE(dlg->symbolBox->currentText(), QString());
        QCOMPARE(dlg->dateBox->currentText(), QStringLiteral("MM/DD/YYYY"));
        QVERIFY(dlg->symbolBox->isEditable());
        QVERIFY(!dlg->dateBox->isEditable());
        QCOMPARE(dlg->result, 0);
    }

    // The first four columns are what is entered: the typed symbol and the row picked in each box.
    // The last two are what the document must hold. The date box shows capitals such as
    // DD/MM/YYYY, but the stored form uses Qt's date letters, dd/MM/yyyy.
    void ok_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("date");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("dateFormat");
        // The typed text runs from A to Q, 17 characters; the stored one ends at P.
        QTest::addRow("17 characters cut to 16") << "ABCDEFGHIJKLMNOPQ" << 1 << 1 << 1 << "ABCDEFGHIJKLMNOP" << "dd/MM/yyyy";
        QTest::addRow("symbol outside the list") << "zł" << 2 << 0 << 2 << "zł" << "yyyy/MM/dd";
        // The QChar is wrapped in a QString because Qt Test requires the streamed value to have
        // exactly the type of its column.
        QTest::addRow("euro from the list") << QString(QChar(0x20AC)) << 1 << 0 << 3 << QString(QChar(0x20AC))
                                            << "yyyy/dd/MM";
    }
    void ok() {
        QFETCH(QString, typed);
        QFETCH(int, position);
        QFETCH(int, format);
        QFETCH(int, date);
        QFETCH(QString, symbol);
        QFETCH(QString, dateFormat);
        Fixture f;
        CCurSettingsDlg* dlg = f.open();
        // setEditText acts like typing, so it can give a symbol that is not among the list's
        // entries.
        dlg->symbolBox->setEditText(typed);
        dlg->positionBox->setCurrentIndex(position);
        dlg->formatBox->setCurrentIndex(format);
        dlg->dateBox->setCurrentIndex(date);
        // A real click also checks that the button is connected; the tests below that call OnOk()
        // directly skip that step.
        dlg->okButton->click();
        QCOMPARE(dlg->result, 1);
        const CDataFile::sCurSettings& cur = f.data.doc.curSettings;
        QCOMPARE(cur.curSymbol, symbol);
        QCOMPARE(cur.curPosition, position);
        QCOMPARE(cur.numFormat, format);
        QCOMPARE(cur.dateFormat, dateFormat);
    }

    void okWithoutChangesAndCancel() {
        Fixture f;
        // A reference into the document, so the checks after Ok and Cancel read what is stored at
        // that moment.
        CDataFile::sCurSettings& cur = f.data.doc.curSettings;
        cur.curSymbol = "CHF";
        cur.curPosition = 2;
        cur.numFormat = 1;
        cur.dateFormat = "dd/MM/yyyy";
        CCurSettingsDlg* dlg = f.open();
        QCOMPARE(dlg->positionBox->currentText(), QStringLiteral("Right"));
        QCOMPARE(dlg->dateBox->currentText(), QStringLiteral("DD/MM/YYYY"));
        // Nothing was edited, so Ok must write back just what was loaded: position 2 shows as
        // "Right" and returns as 2.
        dlg->OnOk();
        QCOMPARE(dlg->result, 1);
        QCOMPARE(cur.curSymbol, QStringLiteral("CHF"));
        QCOMPARE(cur.curPosition, 2);
        QCOMPARE(cur.numFormat, 1);
        QCOMPARE(cur.dateFormat, QStringLiteral("dd/MM/yyyy"));

        // The second window starts from the stored CHF settings, and its edits, "$" and position
        // 0, must be dropped by Cancel.
        dlg = f.open();
        dlg->symbolBox->setEditText("$");
        dlg->positionBox->setCurrentIndex(0);
        dlg->cancelButton->click();
        QCOMPARE(dlg->result, 0);
        QCOMPARE(cur.curSymbol, QStringLiteral("CHF"));
        QCOMPARE(cur.curPosition, 2);
    }

    // A stored date form the list does not know shows no entry and is kept.
    void unknownDateFormatKept() {
        Fixture f;
        f.data.doc.curSettings.dateFormat = "dd.MM.yy";
        CCurSettingsDlg* dlg = f.open();
        // Index -1 is Qt's "no current entry". Ok has to leave the stored form alone in that case
        // rather than write an empty text.
        QCOMPARE(dlg->dateBox->currentIndex(), -1);
        dlg->OnOk();
        QCOMPARE(f.data.doc.curSettings.dateFormat, QStringLiteral("dd.MM.yy"));
    }

    void amountsFollowTheChoice_data() {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("text");
        // Fixed format pads 12.3 to two decimals, and position 1 puts the symbol in front. The
        // next row has it behind, and the last one leaves it out although "$" is set.
        QTest::addRow("left, fixed") << 1 << 1 << "$12.30";
        QTest::addRow("right, float") << 2 << 0 << "12.3$";
        QTest::addRow("hidden") << 0 << 1 << "12.30";
    }
    void amountsFollowTheChoice() {
        QFETCH(int, position);
        QFETCH(int, format);
        QFETCH(QString, text);
        Fixture f;
        CDataFile::sdtype price;
        price.type = CDataFile::etNumber;
        price.fieldId = "price";
        price.caption = "Price";
        price.flags = 1; // a currency field
        // The field goes into the header before construcDataLine() gets the record, and the value
        // is set in field 0 only after that.
        f.data.doc.docHeader.append(price);
        auto* record = new CDataFile::slinedata;
        f.data.doc.records.append(record);
        f.data.construcDataLine(record);
        record->setDoubleValue(0, 12.3, "price");
        CCurSettingsDlg* dlg = f.open();
        dlg->symbolBox->setEditText("$");
        dlg->positionBox->setCurrentIndex(position);
        dlg->formatBox->setCurrentIndex(format);
        dlg->OnOk();
        // The amount was entered before the dialog opened, so its text follows the settings at the
        // time of reading, not at the time of entry.
        QCOMPARE(f.data.fieldToText(record, 0, true, false), text);
    }

    void layoutAndKeys() {
        Fixture f;
        CCurSettingsDlg* dlg = f.open();
        QCOMPARE(f.frame->size(), QSize(400, 190));
        // Equal minimum and maximum sizes mean that the user cannot resize the window.
        QCOMPARE(f.frame->minimumSize(), f.frame->maximumSize());
        QCOMPARE(dlg->okButton->geometry(), QRect(220, 160, 80, 20));
        QCOMPARE(dlg->cancelButton->geometry(), QRect(310, 160, 80, 20));
        QCOMPARE(dlg->symbolBox->geometry(), QRect(130, 75, 250, 22));
        QCOMPARE(f.frame->windowTitle(), QStringLiteral("Currency, Date Settings"));
        f.frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.frame.get()));
        // A plain QDialog closes on Escape and presses its default button on Return or Enter (the
        // keypad key). This window must ignore all three.
        for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
            QTest::keyClick(f.frame.get(), key);
            QVERIFY(f.frame->isVisible());
        }
        f.frame->close();
        QCOMPARE(dlg->result, 0);
    }
};

HX_TEST(TestCurSettingsDlg)
#include "tst_cursettingsdlg.moc"
