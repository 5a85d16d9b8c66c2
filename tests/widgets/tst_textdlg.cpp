// The text style dialog: loading a font, the size box on OK, the style
// buttons and the keys that must do nothing.
#include "tests/common/HxTest.h"

#include "settings/CAppSettings.h"
#include "widgets/AweasomeComboBox.h"

#include "widgets/CTextDlg.h"
#include "widgets/CTextDlgWin.h"

#include <QPushButton>
#include <QTextEdit>
#include <QToolButton>

// Drives the text style dialog through its frame window. Each test builds a CTextDlgWin on fresh
// settings, reaches the content with getContent() and then works its widgets or calls its setters
// directly. Where the modal loop is needed, the closing click is queued before exec(), and the
// outcome is read from the content after exec() returns: result is 0 after OK and -1 after Cancel.
class TestTextDlg : public QObject {
    Q_OBJECT
    std::unique_ptr<CAppSettings> settings;

    // Runs the frame, pressing OK once it is up.
    static void runOk(CTextDlgWin& frame) {
        // exec() blocks until the frame closes, so the click has to be queued first; the zero
        // timer fires once the loop runs.
        QTimer::singleShot(0, &frame, [&] { frame.getContent()->okButton()->click(); });
        frame.exec();
    }

private slots:
    // Runs before every test and data row. The frames are locals holding a plain pointer to these
    // settings, and are gone before cleanup() frees them.
    void init() { settings = std::make_unique<CAppSettings>(nullptr); }
    void cleanup() { settings.reset(); }

    void emptyFamilyGivesArial9() {
        CTextDlgWin frame(nullptr, settings.get(), nullptr);
        CTextDlg* c = frame.getContent();
        c->SetFont(QFont());
        QFont empty;
        empty.setFamily(QString());
        c->SetFont(empty);
        QCOMPARE(c->GetFont().family(), QStringLiteral("Arial"));
        QCOMPARE(c->GetFont().pointSize(), 9);
        QCOMPARE(c->pSizeCombo()->currentText(), QStringLiteral("9"));
        // The sample keeps its own 14 points after SetFont(), whatever size the font has;
        // layoutAndSample(), which never calls SetFont(), sees 16.
        QCOMPARE(c->sampleBox()->font().pointSize(), 14);
        runOk(frame);
        QCOMPARE(c->result, 0);
        QCOMPARE(c->GetFont().family(), QStringLiteral("Arial"));
        QCOMPARE(c->GetFont().pointSize(), 9);
    }

    void sizeOnOk_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("points");
        // Zero, negative and non-numeric entries end at 16, not at the 10 points the font was
        // loaded with.
        QTest::addRow("zero") << "0" << 16;
        QTest::addRow("negative") << "-4" << 16;
        QTest::addRow("text") << "big" << 16;
        QTest::addRow("not a standard size") << "13" << 13;
        QTest::addRow("standard size") << "24" << 24;
    }
    void sizeOnOk() {
        QFETCH(QString, typed);
        QFETCH(int, points);
        CTextDlgWin frame(nullptr, settings.get(), nullptr);
        CTextDlg* c = frame.getContent();
        c->SetFont(QFont(QStringLiteral("Arial"), 10));
        c->pSizeCombo()->setEditText(typed);
        runOk(frame);
        QCOMPARE(c->GetFont().pointSize(), points);
        QCOMPARE(c->sampleBox()->font().pointSize(), 14);
    }

    void boldButton() {
        CTextDlgWin frame(nullptr, settings.get(), nullptr);
        CTextDlg* c = frame.getContent();
        QFont demi(QStringLiteral("Arial"), 10);
        // In Qt 5 weights 50 is normal, 63 demi-bold and 75 bold. Demi-bold does not check the
        // button, and two clicks go to 75 and then 50, so the 63 is not restored.
        demi.setWeight(63);
        c->SetFont(demi);
        QVERIFY(!c->boldButton()->isChecked());
        c->boldButton()->click();
        QCOMPARE(c->GetFont().weight(), 75);
        c->boldButton()->click();
        QCOMPARE(c->GetFont().weight(), 50);
        QFont bold(QStringLiteral("Arial"), 10, QFont::Bold, true);
        bold.setUnderline(true);
        c->SetFont(bold);
        QVERIFY(c->boldButton()->isChecked());
        QVERIFY(c->italicButton()->isChecked());
        QVERIFY(c->underlineButton()->isChecked());
        c->italicButton()->click();
        QVERIFY(!c->GetFont().italic());
    }

    void keysDoNothing() {
        CTextDlgWin frame(nullptr, settings.get(), nullptr);
        bool open = false;
        // A plain QDialog closes on Escape and presses its default button on Return or Enter. The
        // keys go to the frame and to the sample box, as either may receive them.
        QTimer::singleShot(0, &frame, [&] {
            for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
                QTest::keyClick(&frame, key);
                QTest::keyClick(frame.getContent()->sampleBox(), key);
            }
            // Read inside the loop, before Cancel is clicked, because the frame is closed once
            // exec() has returned.
            open = frame.isVisible();
            frame.getContent()->cancelButton()->click();
        });
        frame.exec();
        QVERIFY(open);
        QCOMPARE(frame.getContent()->result, -1);
    }

    void layoutAndSample() {
        CTextDlgWin frame(nullptr, settings.get(), nullptr);
        CTextDlg* c = frame.getContent();
        QCOMPARE(frame.size(), QSize(350, 300));
        QCOMPARE(frame.windowTitle(), QStringLiteral("Style"));
        QCOMPARE(c->okButton()->pos(), QPoint(185, 270));
        QCOMPARE(c->cancelButton()->pos(), QPoint(85, 270));
        QCOMPARE(c->GetAlign(), 132);
        c->SetText(QStringLiteral("Example Text"));
        QCOMPARE(c->GetText(), QStringLiteral("Example Text"));
        c->SetColor(Qt::red);
        QCOMPARE(c->GetColor(), QColor(Qt::red));
        c->OnTextFamily(QStringLiteral("Courier"));
        QCOMPARE(c->GetFont().family(), QStringLiteral("Courier"));
        c->OnTextSize(QStringLiteral("20"));
        QCOMPARE(c->GetFont().pointSize(), 20);
        // A size choice leaves the sample at its own size.
        QCOMPARE(c->sampleBox()->font().pointSize(), 16);
    }
};
HX_TEST(TestTextDlg)
#include "tst_textdlg.moc"
