// The CSV options dialog: its lists, what it hands back, and the keys it ignores.
#include "reports/CCSVTransferDlg.h"
#include "reports/CCSVTransferDlgWin.h"
#include "settings/CAppSettings.h"
#include "widgets/AweasomeComboBox.h"

#include "tests/common/HxTest.h"

#include <QPushButton>
#include <QTimer>

// Builds the CSV options window with mode 0 for export or 1 for import and examines the
// CCSVTransferDlg that content() returns. Settings and frame live on the stack in each test,
// settings first, so that they outlive the frame that was given their address. The lists and
// choices tests read the dialog without showing it, closing runs it modally and reads its result
// afterwards, and picture shows it and grabs it.
class TestCsvDialog : public QObject {
    Q_OBJECT
private slots:
    void lists_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("delimiters");
        QTest::addRow("export") << 0 << "Export" << QStringList{",", ";", "\t"};
        QTest::addRow("import") << 1 << "Import" << QStringList{"Auto", ",", ";", "\t"};
    }
    void lists() {
        QFETCH(int, mode);
        QFETCH(QString, title);
        QFETCH(QStringList, delimiters);
        CAppSettings settings;
        CCSVTransferDlgWin frame(nullptr, &settings, nullptr, mode);
        CCSVTransferDlg* dlg = frame.content();
        QCOMPARE(frame.windowTitle(), title);
        QCOMPARE(frame.size(), QSize(400, 120));
        QCOMPARE(frame.minimumSize(), frame.maximumSize());
        QStringList data;
        // The item data is compared, because the visible text can differ from it: the last row
        // shows Tab but holds the tab character.
        for (int i = 0; i < dlg->delimiterList->count(); ++i) {
            data << dlg->delimiterList->itemData(i).toString();
        }
        QCOMPARE(data, delimiters);
        QCOMPARE(dlg->delimiterList->itemText(dlg->delimiterList->count() - 1), QStringLiteral("Tab"));
        // With nothing chosen yet the first row counts, so export starts at a comma and import at
        // Auto.
        QCOMPARE(dlg->delimiter(), delimiters.first());
        QCOMPARE(dlg->codecName(), QStringLiteral("UTF-8"));
        QCOMPARE(dlg->encodingList->count(), 12);
        QCOMPARE(dlg->okButton->geometry(), QRect(220, 90, 80, 20));
        QCOMPARE(dlg->cancelButton->geometry(), QRect(310, 90, 80, 20));
        QCOMPARE(dlg->encodingList->geometry(), QRect(130, 45, 250, 22));
    }

    void choices_data() {
        QTest::addColumn<int>("delimiterRow");
        QTest::addColumn<int>("encodingRow");
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<QString>("codec");
        QTest::addRow("tab is a tab character") << 2 << 0 << "\t" << "UTF-8";
        // Row numbers follow the export list, since the frame is built with mode 0: row 1 is a
        // semicolon here but would be a comma in import.
        QTest::addRow("ANSI names the codec") << 1 << 4 << ";" << "Windows-1251";
        QTest::addRow("last encoding") << 0 << 11 << "," << "Windows-1258";
    }
    void choices() {
        QFETCH(int, delimiterRow);
        QFETCH(int, encodingRow);
        CAppSettings settings;
        CCSVTransferDlgWin frame(nullptr, &settings, nullptr, 0);
        frame.content()->delimiterList->setCurrentIndex(delimiterRow);
        frame.content()->encodingList->setCurrentIndex(encodingRow);
        QTEST(frame.content()->delimiter(), "delimiter");
        QTEST(frame.content()->codecName(), "codec");
    }

    // Escape, Return and Enter leave the dialog open; OK gives 1, the close
    // button gives 0 like Cancel.
    void closing_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("result");
        QTest::addRow("ok") << "ok" << 1;
        QTest::addRow("cancel") << "cancel" << 0;
        QTest::addRow("close button") << "close" << 0;
    }
    void closing() {
        QFETCH(QString, how);
        CAppSettings settings;
        CCSVTransferDlgWin frame(nullptr, &settings, nullptr, 1);
        CCSVTransferDlg* dlg = frame.content();
        bool stillOpen = false;
        // Queued before exec(), which blocks until the window closes; the lambda then runs inside
        // that modal loop. Started any later, nothing would end the loop.
        QTimer::singleShot(0, &frame, [&] {
            for (int key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
                QTest::keyClick(&frame, Qt::Key(key));
            }
            // Read after the three keys and before the closing click, so a key that closes the
            // window shows up as false.
            stillOpen = frame.isVisible();
            if (how == QLatin1String("ok")) {
                dlg->okButton->click();
            } else if (how == QLatin1String("cancel")) {
                dlg->cancelButton->click();
            } else {
                frame.close();
            }
        });
        frame.exec();
        QVERIFY(stillOpen);
        QTEST(dlg->result, "result");
    }

    void picture() {
        CAppSettings settings;
        CCSVTransferDlgWin frame(nullptr, &settings, nullptr, 1);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        const QString out = qEnvironmentVariable("HX_SHOT_DIR");
        // With HX_SHOT_DIR unset or empty no picture is saved, and just the size is checked.
        if (!out.isEmpty()) {
            frame.grab().save(out + QStringLiteral("/csv-options.png"));
        }
        QCOMPARE(frame.grab().size(), QSize(400, 120));
    }
};

HX_TEST(TestCsvDialog)
#include "tst_csvdialog.moc"
