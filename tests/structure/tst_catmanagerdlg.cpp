// The category manager: the listing with counts, the seven commands and how
// they rewrite the records' ids (template and working records included),
// the names they accept, and the worker split of the passes above 4,000
// records, which must give the serial results.
#include "database/CDataFile.h"
#include "platform/CredentialStore.h"
#include "settings/CAppSettings.h"
#include "structure/CCatManagerDlg.h"
#include "structure/CCatManagerDlgWin.h"
#include "tests/common/HxTest.h"
#include "tests/common/OpenWatch.h"
#include "widgets/AweasomeComboBox.h"
#include "widgets/AweasomeListWidget.h"

#include <QHelpEvent>
#include <QLineEdit>
#include <QMutex>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolTip>
#include <atomic>
#include <vector>
#include <memory>

namespace {

using Ranges = QList<QPair<int, int>>;

const int kTags = 1; // index of the Tags field "colour"

// Records follow the pattern (Red), (Green, Blue), (Blue) by index modulo 3.
const QList<QList<int>> kPattern = {{0}, {1, 2}, {2}};

// The order is kept, so a rewrite that only shuffles ids shows up: {2, 1} gives "(2,1)", and an
// empty list gives "()".
QString idsText(const QList<int>& ids) {
    QStringList parts;
    for (int id : ids) {
        parts << QString::number(id);
    }
    return QLatin1Char('(') + parts.join(QLatin1Char(',')) + QLatin1Char(')');
}

// Builds a small database with the fields title, colour, kind and shape at indexes 0 to 3, opens
// the manager on it and replaces its dialogs with functions that write to log. Tests run commands
// on colour and read the outcome through rows, ids and state.
struct Fixture {
    explicit Fixture(int records = 3, const QStringList& values = {"Red", "Green", "Blue"})
        : settings(nullptr, std::make_shared<MemoryCredentialStore>()) {
        CDataFile::sdtype title;
        title.type = CDataFile::etString;
        title.fieldId = QStringLiteral("title");
        CDataFile::sdtype colour;
        colour.type = CDataFile::etTags;
        colour.fieldId = QStringLiteral("colour");
        colour.caption = QStringLiteral("Colour");
        colour.values = values;
        CDataFile::sdtype kind;
        kind.type = CDataFile::etCategory;
        kind.fieldId = QStringLiteral("kind");
        // Copied from colour, so it is a Tags field too. No record is given a shape, so its one
        // value is listed with a count of 0.
        CDataFile::sdtype shape = colour;
        shape.fieldId = QStringLiteral("shape");
        shape.caption = QStringLiteral("Shape");
        shape.values = QStringList{"Round"};
        data.doc.docHeader = {title, colour, kind, shape};
        // The header must be complete by now, because a record is laid out after its fields.
        data.construcDataLine(data.doc.defaultLine);
        // Red and Blue together are a set no record has, so a command that skips the template
        // record shows up in state.
        data.doc.defaultLine->setListIntValue(kTags, {0, 2}, QStringLiteral("colour"));
        for (int r = 0; r < records; ++r) {
            auto* record = new CDataFile::slinedata;
            data.construcDataLine(record);
            record->setListIntValue(kTags, kPattern.at(r % 3), QStringLiteral("colour"));
            data.doc.records.append(record);
        }
        // The records have to be in place first: the tests read the counts of the listing made
        // while the window is built, without asking for a new one.
        win = std::make_unique<CCatManagerDlgWin>(&data, &settings, nullptr);
        dlg = win->getContent();
        // This function and the two below stand in for message boxes and prompts, which would wait
        // for a user and halt the test.
        dlg->setMessageFunction([this](const QString& title, const QString& text) { log << title + ": " + text; });
        dlg->setAskFunction([this](const QString& title, const QString& text) {
            log << title + ": " + text;
            // 0 lets a deletion go ahead; the commands test sets 1 to refuse it.
            return askAnswer;
        });
        // Takes the next prepared answer. With none left it returns -1 and leaves the name alone,
        // which ends a repeated prompt; an empty answer returns 101 and any other 0. The text the
        // prompt opens with is logged before it is replaced.
        dlg->setNameFunction([this](QString& name) {
            log << QStringLiteral("prompt: ") + name;
            if (answers.isEmpty()) {
                return -1;
            }
            name = answers.takeFirst();
            return name.isEmpty() ? 101 : 0;
        });
    }
    QList<int> ids(int r) const {
        return data.doc.records.at(r)->getListIntValue(kTags, CDataFile::etTags, QStringLiteral("colour"));
    }
    QList<int> templateIds() const {
        return data.doc.defaultLine->getListIntValue(kTags, CDataFile::etTags, QStringLiteral("colour"));
    }
    QStringList rows() const {
        QStringList out;
        for (int i = 0; i < dlg->m_pList->count(); ++i) {
            out << dlg->m_pList->item(i)->text();
        }
        return out;
    }
    // The values, the first three records and the template record; every
    // record is checked against the one of its pattern.
    QString state() const {
        // For the untouched fixture the result is "Red,Green,Blue|(0)|(1,2)|(2)|(0,2)". At least
        // three records are needed, as the first three are read without a check.
        QStringList parts{data.doc.docHeader.at(kTags).values.join(QLatin1Char(','))};
        for (int r = 0; r < 3; ++r) {
            parts << idsText(ids(r));
        }
        // With 4,001 records, a range that a worker skipped or handled twice shows up here. The
        // returned text matches no expected state and names the first record that is off.
        for (int r = 3; r < data.doc.records.size(); ++r) {
            if (ids(r) != ids(r % 3)) {
                return QStringLiteral("record %1 differs").arg(r);
            }
        }
        parts << idsText(templateIds());
        return parts.join(QLatin1Char('|'));
    }

    // Declared before win, which is given pointers to data and settings: members are destroyed in
    // reverse order, so the window goes first.
    CDataFile data{nullptr, nullptr, false};
    CAppSettings settings;
    std::unique_ptr<CCatManagerDlgWin> win;
    CCatManagerDlg* dlg = nullptr;
    QStringList log;
    QStringList answers;
    int askAnswer = 0;
};

// The ranges are half-open, first included and last not, so neighbours share a bound.
Ranges rangesOf(int total, int threads) {
    const CCatManagerDlg::WorkSplit split = CCatManagerDlg::workSplit(total, threads);
    Ranges out;
    for (int w = 0; w < split.workers; ++w) {
        out << CCatManagerDlg::workRange(split, w, total);
    }
    return out;
}

} // namespace

class TestCatManagerDlg : public QObject {
    Q_OBJECT
private slots:
    void window() {
        Fixture f;
        QCOMPARE(f.win->windowTitle(), QStringLiteral("Category Manager"));
        QCOMPARE(f.win->size(), QSize(250, 510));
        QCOMPARE(f.win->minimumSize(), f.win->maximumSize());
        // Only the two Tags fields are offered. The item data holds the field's index in the
        // header, so entry 1 gives 3 for shape.
        QCOMPARE(f.dlg->m_pFieldCombo->count(), 2);
        QCOMPARE(f.dlg->m_pFieldCombo->itemData(1).toInt(), 3);
        QCOMPARE(f.dlg->m_pOkButton->pos(), QPoint(85, 480));
        QVERIFY(f.dlg->m_pCancelButton->isHidden());
        // These four need a row to act on, and none is current yet.
        for (QPushButton* b : {f.dlg->m_pDelButton, f.dlg->m_pRenameButton, f.dlg->m_pUpButton,
                               f.dlg->m_pDownButton}) {
            QVERIFY(!b->isEnabled());
        }
        QVERIFY(f.dlg->m_pAddButton->isEnabled());
        f.dlg->m_pList->setCurrentRow(1);
        f.dlg->slotUpdateButtons();
        QVERIFY(f.dlg->m_pDelButton->isEnabled());
        QCOMPARE(f.dlg->m_pNameEdit->text(), QStringLiteral("Green"));
        f.win->show();
        // None of these keys may close the window. It has to be shown first, or the visibility
        // check after the loop could not hold.
        for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
            QTest::keyClick(f.win.get(), key);
        }
        QVERIFY(f.win->isVisible());
        f.dlg->m_pOkButton->click();
        QVERIFY(!f.win->isVisible());
    }

    void listing_data() {
        QTest::addColumn<int>("records");
        QTest::addColumn<QStringList>("rows");
        QTest::addRow("three records") << 3 << QStringList{"Red(1)", "Green(1)", "Blue(2)"};
        // 4,000 = 3 * 1,333 + 1, so the first pattern occurs 1,334 times and the others 1,333
        // times each. Blue is in two patterns: 1,333 + 1,333 = 2,666. One more record adds the
        // second pattern, hence one more Green and one more Blue.
        QTest::addRow("4,000 records, serial") << 4000 << QStringList{"Red(1334)", "Green(1333)", "Blue(2666)"};
        QTest::addRow("4,001 records, workers") << 4001 << QStringList{"Red(1334)", "Green(1334)", "Blue(2667)"};
    }
    void listing() {
        QFETCH(int, records);
        Fixture f(records);
        QTEST(f.rows(), "rows");
        QCOMPARE(f.dlg->m_pList->item(2)->data(Qt::ToolTipRole).toString(), QStringLiteral("Blue"));
        QCOMPARE(f.dlg->m_pList->item(2)->checkState(), Qt::Unchecked);
        QVERIFY(f.dlg->m_pList->item(2)->flags() & Qt::ItemIsUserCheckable);
        // Both listings give the same rows whatever the record count.
        const QStringList serial = f.rows();
        // Called directly, so the worker listing is also tried with 3 and 4,000 records, which are
        // otherwise listed serially.
        f.dlg->setCategoriesParallel(kTags);
        QCOMPARE(f.rows(), serial);
    }

    void listingCountsARecordOnce() {
        Fixture f;
        // Id 0 appears twice but counts the record once; 7 and -1 name no value and must be passed
        // over. The rows therefore stay as they were.
        f.data.doc.records.at(0)->setListIntValue(kTags, {0, 0, 7, -1}, QStringLiteral("colour"));
        f.dlg->setCategories(kTags);
        QCOMPARE(f.rows(), (QStringList{"Red(1)", "Green(1)", "Blue(2)"}));
        f.dlg->setCategoriesParallel(kTags);
        QCOMPARE(f.rows(), (QStringList{"Red(1)", "Green(1)", "Blue(2)"}));
        f.dlg->setCurrentCat(3);
        QCOMPARE(f.rows(), QStringList{"Round(0)"});
        f.dlg->setCurrentCat(2); // a Category field is not offered
        QCOMPARE(f.rows(), QStringList{"Round(0)"});
    }

    void commands_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("records");
        QTest::addColumn<QString>("state");
        // Deleting row 1 turns (1,2) into (1): the id of Green goes and Blue drops from 2 to 1.
        // Moving row 2 up swaps ids 1 and 2, which gives (2,1), rewritten in place and not sorted.
        // A-Z swaps 0 and 2, so (1,2) becomes (1,0). A move past either end, a refused delete and
        // a delete with nothing chosen change nothing.
        const struct {
            const char* command;
            const char* state;
        } cases[] = {
            {"check 0 2, del", "Green|()|(0)|()|()"},
            {"current 1, del", "Red,Blue|(0)|(1)|(1)|(0,1)"},
            {"current 1, no", "Red,Green,Blue|(0)|(1,2)|(2)|(0,2)"},
            {"del", "Red,Green,Blue|(0)|(1,2)|(2)|(0,2)"},
            {"current 2, up", "Red,Blue,Green|(0)|(2,1)|(1)|(0,1)"},
            {"current 0, up", "Red,Green,Blue|(0)|(1,2)|(2)|(0,2)"},
            {"current 2, down", "Red,Green,Blue|(0)|(1,2)|(2)|(0,2)"},
            {"current 0, down", "Green,Red,Blue|(1)|(0,2)|(2)|(1,2)"},
            {"az", "Blue,Green,Red|(2)|(1,0)|(0)|(2,0)"},
            {"za", "Red,Green,Blue|(0)|(1,2)|(2)|(0,2)"},
        };
        // Below, at and just above the limit for serial passes, each with the same expected state,
        // since the result may not depend on how the work is split.
        for (int records : {3, 4000, 4001}) {
            for (const auto& c : cases) {
                QTest::addRow("%s at %d", c.command, records) << c.command << records << c.state;
            }
        }
    }
    void commands() {
        QFETCH(QString, command);
        QFETCH(int, records);
        Fixture f(records);
        // A command is a list of steps joined by a comma and a space; the words after check and
        // current are row numbers.
        for (const QString& step : command.split(QStringLiteral(", "))) {
            const QStringList words = step.split(QLatin1Char(' '));
            if (words.first() == QLatin1String("check")) {
                for (int i = 1; i < words.size(); ++i) {
                    f.dlg->m_pList->item(words.at(i).toInt())->setCheckState(Qt::Checked);
                }
            } else if (words.first() == QLatin1String("current")) {
                f.dlg->m_pList->setCurrentRow(words.at(1).toInt());
                // Brings the buttons up to date with the new row, because click does nothing on a
                // disabled button.
                f.dlg->slotUpdateButtons();
            } else if (step == QLatin1String("no")) {
                f.askAnswer = 1;
            } else if (step == QLatin1String("del")) {
                f.dlg->OnDelCat(); // checked rows need no current row

            } else if (step == QLatin1String("up")) {
                f.dlg->m_pUpButton->click();
            } else if (step == QLatin1String("down")) {
                f.dlg->m_pDownButton->click();
            } else if (step == QLatin1String("az")) {
                f.dlg->m_pAZButton->click();
            } else if (step == QLatin1String("za")) {
                f.dlg->m_pZAButton->click();
            }
            if (step == QLatin1String("no")) {
                f.dlg->OnDelCat();
            }
        }
        QTEST(f.state(), "state");
    }

    void delRewritesCheckedAndWorkingIds() {
        Fixture f;
        auto* working = new CDataFile::slinedata;
        f.data.construcDataLine(working);
        // This record is not in the database's list, so the commands know of it only through
        // addWorkingRecord. Deleting id 0 drops the -1, lowers the rest and keeps their order: {2,
        // 1, -1} becomes {1, 0}.
        working->setListIntValue(kTags, {2, 1, -1}, QStringLiteral("colour"));
        f.dlg->addWorkingRecord(working);
        f.dlg->addWorkingRecord(f.data.doc.records.at(0)); // the database's own: ignored
        f.dlg->checkedIds = {0, 1, 2};
        f.dlg->m_pList->item(0)->setCheckState(Qt::Checked);
        f.dlg->OnDelCat();
        QCOMPARE(f.log, QStringList{"Question: Are You sure?\r\nDo You want to delete selected categories?"});
        QCOMPARE(f.dlg->checkedIds, (QList<int>{0, 1}));
        QCOMPARE(f.ids(0), QList<int>());
        QCOMPARE(working->getListIntValue(kTags, CDataFile::etTags, QStringLiteral("colour")), (QList<int>{1, 0}));
        QCOMPARE(f.rows(), (QStringList{"Green(1)", "Blue(2)"}));
        QVERIFY(f.dlg->m_pNameEdit->text().isEmpty());
        // The list is now Green, Blue, and sorting swaps the two, so {1, 0} turns into {0, 1}.
        // This shows that the working record is still followed after the first command.
        f.dlg->OnAZSelCat();
        QCOMPARE(working->getListIntValue(kTags, CDataFile::etTags, QStringLiteral("colour")), (QList<int>{0, 1}));
        // The dialog does not take over a working record, so the test frees it while the database
        // still exists.
        f.data.freeDataLine(working);
    }

    void moveMakesMovedRowCurrent() {
        Fixture f;
        f.dlg->m_pList->setCurrentRow(2);
        f.dlg->OnUpSelCat();
        // The selection follows the value and not the row number, so repeated moves carry the same
        // value on.
        QCOMPARE(f.dlg->m_pList->currentRow(), 1);
        QCOMPARE(f.dlg->m_pNameEdit->text(), QStringLiteral("Blue"));
        QCOMPARE(f.rows(), (QStringList{"Red(1)", "Blue(2)", "Green(1)"}));
    }

    void sortsByCodeUnits_data() {
        QTest::addColumn<bool>("za");
        QTest::addColumn<QStringList>("sorted");
        // Code units put capitals first: B is 66, a is 97 and b is 98.
        QTest::addRow("A-Z") << false << QStringList{"B", "a", "b"};
        QTest::addRow("Z-A") << true << QStringList{"b", "a", "B"};
    }
    void sortsByCodeUnits() {
        QFETCH(bool, za);
        Fixture f(3, {"b", "B", "a"});
        f.dlg->OnAZSelCat(za);
        QTEST(f.data.doc.docHeader.at(kTags).values, "sorted");
        // The records keep naming the same texts.
        const QStringList& values = f.data.doc.docHeader.at(kTags).values;
        // Record 0 began with id 0, which is b, and the second id of record 1 was 2, which is a.
        // A-Z makes these ids 2 and 1, Z-A makes them 0 and 1, and both still lead to the same
        // texts.
        QCOMPARE(values.at(f.ids(0).at(0)), QStringLiteral("b"));
        QCOMPARE(values.at(f.ids(1).at(1)), QStringLiteral("a"));
    }

    void names_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QString>("values");
        QTest::addColumn<int>("prompts");
        QTest::addColumn<int>("errors");
        // Each limit is tried from both sides: add takes 128 characters and refuses 129, rename
        // takes 22 and refuses 23. The add of 23 shows that the shorter limit holds for rename
        // alone.
        const QString n128(128, QLatin1Char('x'));
        const QString n129(129, QLatin1Char('x'));
        const QString n22(22, QLatin1Char('y'));
        const QString n23(23, QLatin1Char('y'));
        QTest::addRow("add a new name") << "add" << "Pink" << QStringList{} << "Red,Green,Blue,Pink" << 0 << 0;
        QTest::addRow("add 128 characters") << "add" << n128 << QStringList{} << "Red,Green,Blue," + n128 << 0 << 0;
        QTest::addRow("add 23 characters") << "add" << n23 << QStringList{} << "Red,Green,Blue," + n23 << 0 << 0;
        QTest::addRow("add 129 characters, cancel") << "add" << n129 << QStringList{} << "Red,Green,Blue" << 1 << 0;
        QTest::addRow("add empty, then a name") << "add" << "" << QStringList{"Pink"} << "Red,Green,Blue,Pink" << 1
                                                << 0;
        // Red is already in the list, which logs an error and prompts; the empty answer prompts
        // again without an error; Pink is accepted. That makes 2 prompts and 1 error.
        QTest::addRow("add a duplicate, empty, a name")
            << "add" << "Red" << QStringList{"", "Pink"} << "Red,Green,Blue,Pink" << 2 << 1;
        QTest::addRow("add is case-sensitive") << "add" << "red" << QStringList{} << "Red,Green,Blue,red" << 0 << 0;
        QTest::addRow("rename") << "rename" << "Pink" << QStringList{} << "Red,Pink,Blue" << 0 << 0;
        QTest::addRow("rename 22 characters") << "rename" << n22 << QStringList{} << "Red," + n22 + ",Blue" << 0 << 0;
        QTest::addRow("rename 23 characters, cancel") << "rename" << n23 << QStringList{} << "Red,Green,Blue" << 1
                                                      << 0;
        QTest::addRow("rename to its own text, then another")
            << "rename" << "Green" << QStringList{"Blue", "Pink"} << "Red,Pink,Blue" << 2 << 1;
        // An empty answer ends a rename, whereas add asks again after one.
        QTest::addRow("rename empty: the prompt, Ok empty ends")
            << "rename" << "" << QStringList{""} << "Red,Green,Blue" << 1 << 0;
        QTest::addRow("rename empty: the prompt gives a name")
            << "rename" << "" << QStringList{"Pink"} << "Red,Pink,Blue" << 1 << 0;
    }
    void names() {
        QFETCH(QString, command);
        QFETCH(QString, typed);
        QFETCH(QStringList, answers);
        Fixture f;
        f.dlg->m_pList->setCurrentRow(1);
        f.dlg->slotUpdateButtons();
        // Set after the row is chosen, because that fills the edit with the row's own text, here
        // Green.
        f.dlg->m_pNameEdit->setText(typed);
        f.answers = answers;
        (command == QLatin1String("add") ? f.dlg->m_pAddButton : f.dlg->m_pRenameButton)->click();
        QTEST(f.data.doc.docHeader.at(kTags).values.join(QLatin1Char(',')), "values");
        QTEST(int(f.log.filter(QStringLiteral("prompt: ")).size()), "prompts");
        QTEST(int(f.log.filter(QStringLiteral("Error: Wrong category name!")).size()), "errors");
        // Dropping the first section leaves the ids. An added value goes to the end and a renamed
        // one keeps its place, so no id may change.
        QCOMPARE(f.state().section(QLatin1Char('|'), 1), QStringLiteral("(0)|(1,2)|(2)|(0,2)"));
    }

    void workSplit_data() {
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("threads");
        QTest::addColumn<int>("chunk");
        QTest::addColumn<Ranges>("ranges");
        // The chunk is the total divided by the workers, rounded up: 4,001 / 4 gives 1,001, and
        // the last worker gets the remaining 998.
        QTest::addRow("4,001 on 4") << 4001 << 4 << 1001
                                   << Ranges{{0, 1001}, {1001, 2002}, {2002, 3003}, {3003, 4001}};
        QTest::addRow("no thread count: 4") << 4001 << 0 << 1001
                                           << Ranges{{0, 1001}, {1001, 2002}, {2002, 3003}, {3003, 4001}};
        // With the chunk rounded up to 2, five workers cover the 10 values. The other three get
        // empty ranges at the end, not bounds past the total.
        QTest::addRow("10 values on 8") << 10 << 8 << 2
                                       << Ranges{{0, 2}, {2, 4}, {4, 6}, {6, 8}, {8, 10}, {10, 10}, {10, 10},
                                                 {10, 10}};
        // There is at least one worker and a chunk of at least 1, even with nothing to do.
        QTest::addRow("no values: one worker") << 0 << 8 << 1 << Ranges{{0, 0}};
        QTest::addRow("fewer items than threads") << 3 << 8 << 1 << Ranges{{0, 1}, {1, 2}, {2, 3}};
    }
    void workSplit() {
        QFETCH(int, total);
        QFETCH(int, threads);
        QTEST(CCatManagerDlg::workSplit(total, threads).chunk, "chunk");
        QTEST(rangesOf(total, threads), "ranges");
    }

    void passCoversEveryItemOnce_data() {
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("failing"); // the worker that cannot start, -1 none
        QTest::addRow("all start") << 4001 << -1;
        QTest::addRow("one cannot start") << 4001 << 2;
        // -2 makes every worker fail to start, so the pass has to get through all 10 items without
        // any of them.
        QTest::addRow("none start") << 10 << -2;
    }
    void passCoversEveryItemOnce() {
        QFETCH(int, total);
        QFETCH(int, failing);
        // Atomic because the workers run at the same time; if their ranges overlapped, the double
        // visits would still be counted correctly.
        const auto visits = std::make_unique<std::atomic<int>[]>(size_t(total));
        for (int i = 0; i < total; ++i) {
            visits[size_t(i)] = 0;
        }
        // One warning is expected for each failed start: none, one, or as many as there are
        // workers. QtTest fails a test whose announced message never comes, so too high a number
        // fails here.
        const int warnings = failing == -1 ? 0 : failing == -2 ? CCatManagerDlg::workSplit(total, 4).workers : 1;
        for (int i = 0; i < warnings; ++i) {
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("a worker did not start"));
        }
        CCatManagerDlg::runPass(
            total, 4,
            [&](int first, int last) {
                for (int i = first; i < last; ++i) {
                    ++visits[size_t(i)];
                }
            },
            [failing](int w) { return failing == -2 || w == failing; });
        // The items of a worker that did not start must still be visited, and once only. The
        // counters are read straight after runPass, which therefore may not return before the
        // workers are done.
        for (int i = 0; i < total; ++i) {
            QCOMPARE(visits[size_t(i)].load(), 1);
        }
    }

    // A value's tool tip is the value as typed: markup in it is not
    // rendered and the files it names are not read.
    void valueToolTipIsPlain() {
        QTemporaryDir dir;
        // A real file with content, written and closed before the watch starts, so the test's own
        // access to it is not counted.
        QFile marker(dir.filePath("marker.png"));
        QVERIFY(marker.open(QIODevice::WriteOnly) && marker.write("x") > 0);
        marker.close();
        const QString value = "<img src=\"" + marker.fileName() + "\">Red";
        Fixture f(3, {value, "Green", "Blue"});
        hxtest::OpenWatch watch(dir.path());
        QVERIFY(watch.isValid());
        f.win->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.win.get()));
        QListWidgetItem* item = f.dlg->m_pList->item(0);
        QCOMPARE(item->data(Qt::ToolTipRole).toString(), value);
        QWidget* viewport = f.dlg->m_pList->viewport();
        const QPoint at = f.dlg->m_pList->visualItemRect(item).center();
        // The help event is sent by hand at the centre of the row, so no mouse movement or tool
        // tip delay is involved. It goes to the viewport, in whose coordinates the row's rectangle
        // is given.
        QHelpEvent help(QEvent::ToolTip, at, viewport->mapToGlobal(at));
        QCoreApplication::sendEvent(viewport, &help);
        QVERIFY(QToolTip::isVisible());
        QCOMPARE(watch.opens(), 0);
        // The tool tip is shared by the whole application, so it is hidden before another test
        // runs.
        QToolTip::hideText();
    }

    void idRules_data() {
        QTest::addColumn<QList<int>>("ids");
        QTest::addColumn<QList<int>>("deleted");
        QTest::addColumn<QList<int>>("result");
        // 1 and 3 are removed. 0 has no deleted id below it and stays; 5 has two below it and
        // becomes 5 - 2 = 3.
        QTest::addRow("lowered and removed") << QList<int>{0, 3, 5, 1} << QList<int>{1, 3} << QList<int>{0, 3};
        // 9 names no value but is lowered like any other id, to 8, and 2 becomes 1; only the -1 is
        // taken out.
        QTest::addRow("negatives go, beyond the list drop") << QList<int>{-1, 9, 2} << QList<int>{0}
                                                           << QList<int>{8, 1};
        QTest::addRow("order kept") << QList<int>{4, 2, 0} << QList<int>{3} << QList<int>{3, 2, 0};
    }
    void idRules() {
        QFETCH(QList<int>, ids);
        QFETCH(QList<int>, deleted);
        QTEST(CCatManagerDlg::deletionRule(ids, deleted), "result");
    }
};

HX_TEST(TestCatManagerDlg)
#include "tst_catmanagerdlg.moc"
