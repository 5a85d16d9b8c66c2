// The cards menu under the ribbon's Cards button and the layout manager run
// from the window.
#include "database/CDataFile.h"
#include "mainwindow/CDedorazor.h"
#include "mainwindow/CStatusWidget.h"
#include "mainwindow/CTab.h"
#include "preview/CItemPreview.h"
#include "preview/CLayoutManagerDlg.h"
#include "tests/common/HxTest.h"
#include "views/CListView.h"
#include "views/CListWidget.h"
#include "views/CManagerThumbnailDlg.h"
#include "widgets/AweasomeAction.h"
#include "widgets/AweasomeMenuActionWidget.h"
#include "widgets/AweasomePopupMenu.h"

#include <QActionGroup>
#include <QBuffer>
#include <QDataStream>
#include <QTimer>
#include <memory>

namespace {

using C = CDataFile;

// The head of a stored card layout as the cards manager reads it: magic,
// version, name, a number and no picture.
QByteArray cardLayout(const QString& name) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QDataStream out(&buffer);
    out.setVersion(12);
    out << QByteArray("HoardexReportFile->", 20) << qint32(262) << name << qint32(0) << qint32(0);
    return bytes;
}

struct CardsWindow {
    std::unique_ptr<CDedorazor> content = std::make_unique<CDedorazor>(nullptr);
    C* db = content->datafile;

    explicit CardsWindow(int layouts) {
        C::sdtype def;
        def.type = C::etString;
        def.fieldId = QStringLiteral("name");
        def.caption = def.fieldId;
        def.inList = 1;
        db->doc.docHeader.append(def);
        db->construcDataLine(db->doc.defaultLine);
        auto* r = new C::slinedata;
        db->construcDataLine(r);
        r->setStringValue(0, QStringLiteral("pear"), C::etString, QStringLiteral("name"));
        db->doc.records.append(r);
        db->setCFilePath(QStringLiteral("/nonexistent"));
        db->setCFileName(QStringLiteral("Cards.hx"));
        for (int i = 0; i < layouts; ++i) {
            db->doc.cardSettings.append(cardLayout(QStringLiteral("Card %1").arg(i)));
        }
        db->genLocalData();
        content->UpdateList(true, false, QString());
    }
    ~CardsWindow() {
        if (content->pCardsMenu) {
            content->pCardsMenu->hide();
        }
    }
    // The entry texts of the menu, with the submenus' entries in turn.
    QStringList entryTexts() const {
        QStringList texts;
        for (QAction* action : content->cardActions) {
            texts << static_cast<AweasomeAction*>(action)->text();
        }
        return texts;
    }
    int checkedEntry() const {
        for (int i = 0; i < content->cardActions.size(); ++i) {
            if (content->cardActions.at(i)->isChecked()) {
                return i;
            }
        }
        return -1;
    }
};

} // namespace

class TestCardsMenu : public QObject {
    Q_OBJECT
private slots:
    // The menu holds Manager, Scale, a separator, "Default" and the stored
    // layouts; the stored choice is checked, an unknown one checks Default.
    void entriesAndCheck_data() {
        QTest::addColumn<QStringList>("viewSettings");
        QTest::addColumn<int>("checked");
        QTest::addRow("nothing stored") << QStringList() << 0;
        QTest::addRow("default stored") << QStringList{"-1"} << 0;
        QTest::addRow("second layout") << QStringList{"1", "100"} << 2;
        QTest::addRow("out of range") << QStringList{"3"} << 0;
        QTest::addRow("below -1") << QStringList{"-4"} << 0;
        QTest::addRow("not a number") << QStringList{"x"} << 0;
    }
    void entriesAndCheck() {
        QFETCH(QStringList, viewSettings);
        QFETCH(int, checked);
        CardsWindow w(3);
        w.db->doc.viewSettings = viewSettings;
        w.content->OnThumbSelSet();
        QCOMPARE(w.entryTexts(), (QStringList{"Default", "Card 0", "Card 1", "Card 2"}));
        QCOMPARE(w.checkedEntry(), checked);
        const QList<QAction*> rows = w.content->pCardsMenu->actions();
        QCOMPARE(rows.size(), 7);
        QCOMPARE(rows.at(0), static_cast<QAction*>(w.content->pTab->m_pCardsManagerAction));
        QCOMPARE(rows.at(1), static_cast<QAction*>(w.content->pTab->m_pCardsScaleAction));
        QVERIFY(rows.at(2)->isSeparator());
        QVERIFY(w.content->pCardsMenu->isVisible());
        QVERIFY(w.content->pCardsGroup->isExclusive());
    }

    // Choosing from the menu stores the entry's index: Default -1, the
    // third stored layout 2; a second popup holds one set of entries.
    void choosingStoresTheIndex_data() {
        QTest::addColumn<int>("entry");
        QTest::addColumn<QString>("stored");
        QTest::addRow("Default") << 0 << "-1";
        QTest::addRow("third stored layout") << 3 << "2";
    }
    void choosingStoresTheIndex() {
        QFETCH(int, entry);
        QFETCH(QString, stored);
        CardsWindow w(4);
        w.db->doc.viewSettings = QStringList{"1"};
        w.content->OnThumbSelSet();
        w.content->OnThumbSelSet();
        QCOMPARE(w.content->cardActions.size(), 5);
        QCOMPARE(w.content->pCardsMenu->actions().size(), 8);
        w.content->cardActions.at(entry)->trigger();
        QCOMPARE(w.db->doc.viewSettings.first(), stored);
        QVERIFY(!w.content->listWidget->cardList->isHidden());
    }

    // A click on an entry's row in the shown menu chooses it.
    void clickingAnEntry() {
        CardsWindow w(3);
        w.db->doc.viewSettings = QStringList{"-1"};
        w.content->OnThumbSelSet();
        QVERIFY(QTest::qWaitForWindowExposed(w.content->pCardsMenu));
        auto* entry = static_cast<AweasomeAction*>(w.content->cardActions.at(2));
        QWidget* row = entry->getWidget();
        QVERIFY(row && row->isVisible());
        QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
        QTRY_COMPARE(w.db->doc.viewSettings.first(), QStringLiteral("1"));
    }

    // More layouts than fit on the screen: the first ones in the menu, the
    // rest in " Next" submenus nested one in another, every layout once and
    // in order.
    void nextSubmenus() {
        CardsWindow w(120);
        w.content->OnThumbSelSet();
        QStringList walked;
        QMenu* menu = w.content->pCardsMenu;
        int levels = 0;
        while (menu) {
            QMenu* next = nullptr;
            for (QAction* action : menu->actions()) {
                if (action->menu()) {
                    QCOMPARE(action->menu()->title(), QStringLiteral(" Next"));
                    next = action->menu();
                } else if (auto* entry = qobject_cast<AweasomeAction*>(action); entry && entry->text().startsWith("Card")) {
                    walked << entry->text();
                }
            }
            menu = next;
            ++levels;
        }
        QVERIFY2(levels >= 3, qPrintable(QString::number(levels)));
        QStringList expected;
        for (int i = 0; i < 120; ++i) {
            expected << QStringLiteral("Card %1").arg(i);
        }
        QCOMPARE(walked, expected);
        QCOMPARE(w.content->cardSubmenus.size(), levels - 1);
    }

    // A layout deleted in the cards manager is not written back from the
    // old menu: the menu is rebuilt before the choice is read.
    void managerDeletingTheChosenLayout() {
        CardsWindow w(3);
        w.db->doc.viewSettings = QStringList{"2"};
        w.content->show();
        w.content->pMainSplitter->show();
        w.content->OnThumb();
        QVERIFY(w.content->listWidget->cardList->isVisible());
        w.content->OnThumbSelSet();
        QCOMPARE(w.checkedEntry(), 3);
        QTimer poll;
        connect(&poll, &QTimer::timeout, &poll, [&] {
            if (auto* d = qobject_cast<CCManagerThumbnailDlgWin*>(QApplication::activeModalWidget())) {
                w.db->doc.cardSettings.removeLast();
                d->content->changed = true;
                d->reject();
            }
        });
        poll.start(20);
        w.content->slotOnThumbSet();
        QCOMPARE(w.db->doc.viewSettings.first(), QStringLiteral("-1"));
        QCOMPARE(w.content->cardActions.size(), 3);
    }

    // Ok in the layout manager: status line, modified, the current item
    // shown; Cancel refills the layout menu only. Autosave resumes.
    void layoutManager_data() {
        QTest::addColumn<bool>("ok");
        QTest::addRow("Ok") << true;
        QTest::addRow("Cancel") << false;
    }
    void layoutManager() {
        QFETCH(bool, ok);
        CardsWindow w(0);
        w.db->convertOldLaySet();
        w.db->convertAndSyncLaySet(true);
        QVERIFY(CDataFile::loadLayTemplList(w.db, &w.db->layTemplList));
        CDataFile::loadLayTemplList(w.db, &w.db->layTemplList);
        w.content->selectFirsItem();
        w.db->localData.modified = false;
        // A stale mark: only a refresh of the current item replaces it.
        w.content->lastShownItemIndex = 99;
        w.content->startTmr();
        bool held = false;
        int runs = 0;
        QTimer poll;
        connect(&poll, &QTimer::timeout, &poll, [&] {
            if (auto* d = qobject_cast<CLayoutManagerDlgWin*>(QApplication::activeModalWidget())) {
                ++runs;
                held = w.content->autoSaveSuspended;
                if (ok) {
                    d->content->OnOk();
                } else {
                    d->content->OnExit();
                }
            }
        });
        poll.start(20);
        w.content->OnLayoutManager();
        QCOMPARE(runs, 1);
        QVERIFY(held);
        QVERIFY(!w.content->autoSaveSuspended);
        QCOMPARE(w.db->localData.modified, ok);
        int updated = 0;
        for (const CStatusWidget::sMessage& message : w.content->pStatusWidget->messages()) {
            updated += message.text == "Layout updated..." ? 1 : 0;
        }
        QCOMPARE(updated, ok ? 1 : 0);
        QCOMPARE(w.content->lastShownItemIndex, ok ? 0 : 99);
        QCOMPARE(w.db->layTemplList.size(), 1);
    }
};

HX_TEST(TestCardsMenu)
#include "tst_cardsmenu.moc"
