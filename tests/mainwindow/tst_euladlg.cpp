// The agreement dialog and the animated logo.
#include "mainwindow/CEulaDlg.h"
#include "mainwindow/CTavrinDlg.h"
#include "tests/common/HxTest.h"

#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

// Checks the agreement dialog's fixed geometry and its answers, then the logo animation at chosen
// moments. The dialog reports twice, through the code exec() returns and through eulaResult, which
// starts at -1 and becomes 0 on acceptance; the other ways out tried here must leave it at -1. The
// animation is queried by elapsed milliseconds, so the test needs no running clock and can ask for
// moments in any order.
class TestEulaDlg : public QObject {
    Q_OBJECT
private slots:
    void layout() {
        CEulaDlg dlg(nullptr);
        QCOMPARE(dlg.eulaResult, -1);
        QCOMPARE(dlg.size(), QSize(400, 400));
        QCOMPARE(dlg.minimumSize(), QSize(400, 400));
        QCOMPARE(dlg.maximumSize(), QSize(400, 400));
        QCOMPARE(dlg.textView()->geometry(), QRect(10, 10, 380, 350));
        QCOMPARE(dlg.rejectButton()->geometry(), QRect(110, 370, 80, 20));
        QCOMPARE(dlg.acceptButton()->geometry(), QRect(210, 370, 80, 20));
        QVERIFY(dlg.textView()->isReadOnly());
        QCOMPARE(dlg.textView()->toPlainText(), CEulaDlg::agreementText());
        QVERIFY(!(dlg.windowFlags() & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(dlg.windowFlags() & Qt::WindowMaximizeButtonHint));
    }

    void answers_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("code");
        QTest::addRow("accept") << "accept" << 0 << int(QDialog::Accepted);
        QTest::addRow("reject") << "reject" << -1 << int(QDialog::Rejected);
        QTest::addRow("escape") << "escape" << -1 << int(QDialog::Rejected);
        QTest::addRow("close button") << "close" << -1 << int(QDialog::Rejected);
    }
    void answers() {
        QFETCH(QString, how);
        QFETCH(int, result);
        QFETCH(int, code);
        CEulaDlg dlg(nullptr);
        // exec() blocks, so the answer is queued beforehand and runs once the dialog's event loop
        // has started. The dialog as context object drops the call if the dialog is destroyed
        // first.
        QTimer::singleShot(0, &dlg, [&] {
            if (how == "accept") {
                dlg.acceptButton()->click();
            } else if (how == "reject") {
                dlg.rejectButton()->click();
            } else if (how == "escape") {
                QTest::keyClick(&dlg, Qt::Key_Escape);
            } else {
                dlg.close();
            }
        });
        QCOMPARE(dlg.exec(), code);
        QCOMPARE(dlg.eulaResult, result);
    }

    // The logo animation: its discs, their fading and the logo's flight.
    void logoAnimation() {
        CTavrinDlgWin win(nullptr);
        CTavrinDlg* content = win.content();
        QCOMPARE(content->objects().size(), 111);
        for (const auto& disc : content->objects()) {
            // Disc sizes go from 10 to 130 in steps of 8, which allows 16 sizes: 10, 18, 26 and so
            // on.
            QVERIFY(disc.size >= 10 && disc.size <= 130 && (disc.size - 10) % 8 == 0);
            QVERIFY(disc.colour.alpha() >= 32 && disc.colour.alpha() <= 152);
        }
        QCOMPARE(CTavrinDlg::discOpacity(0), 0.0);
        // The checked values fit a ramp of 500 ms at either end: 250 / 500 = 0.5 while fading in,
        // and (3500 - 3250) / 500 = 0.5 while fading out.
        QCOMPARE(CTavrinDlg::discOpacity(250), 0.5);
        QCOMPARE(CTavrinDlg::discOpacity(2000), 1.0);
        QCOMPARE(CTavrinDlg::discOpacity(3250), 0.5);
        QCOMPARE(CTavrinDlg::discOpacity(3500), 0.0);
        // The logo appears after 500 ms and ends in its small rectangle.
        QVERIFY(content->logoRect(500).isNull());
        qreal opacity = 0;
        // The opacity comes back through the optional pointer. At 750 ms the logo is 250 ms old
        // and half visible.
        content->logoRect(750, &opacity);
        QCOMPARE(opacity, 0.5);
        QCOMPARE(content->logoRect(3300), QRect(500, 800, 70, 44));
        // Times past the end of the flight keep the final rectangle.
        QCOMPARE(content->logoRect(5000), QRect(500, 800, 70, 44));
        QVERIFY(win.windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(win.testAttribute(Qt::WA_TranslucentBackground));
        QCOMPARE(win.size(), content->size());
        // Every frame draws without the logo file as well.
        QImage image(content->size(), QImage::Format_ARGB32_Premultiplied);
        // The moments cover the start, the logo just after it appears, its flight and the end,
        // when the discs have faded out. No pixels are compared; drawing only has to complete.
        for (int ms : {0, 600, 1500, 3000, 3500}) {
            image.fill(Qt::black);
            QPainter painter(&image);
            content->drawFrame(painter, ms);
        }
    }
};
HX_TEST(TestEulaDlg)
#include "tst_euladlg.moc"
