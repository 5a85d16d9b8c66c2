// The new-database command: a built-in kind through the wizard, and a
// template database with its pictures, written, opened and given the
// wizard's name, icon and a new id.
#include "database/CDataFile.h"
#include "mainwindow/CDedorazor.h"
#include "mainwindow/CStatusWidget.h"
#include "settings/CAppSettings.h"
#include "structure/CNewFileDlg.h"
#include "structure/CNewFileDlgWin.h"
#include "tests/common/HxTest.h"
#include "widgets/AweasomeComboBox.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QSaveFile>
#include <QTemporaryDir>

namespace {

bool lastStatusIs(const CDedorazor& content, const QString& text) {
    for (const auto& message : content.pStatusWidget->messages()) {
        if (message.text == text) {
            return true;
        }
    }
    return false;
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestNewDoc : public QObject {
    Q_OBJECT
private slots:
    void standardKind() {
        QTemporaryDir dir;
        CDedorazor content(nullptr);
        content.setFolderChooser([&](const QString& caption, const QString&) {
            return caption == QLatin1String("Add DataBase") ? dir.path() : QString();
        });
        content.setWizardRunner([](CNewFileDlgWin* win) {
            CNewFileDlg* dlg = win->m_pNewFileDlg;
            dlg->m_pKindCombo->setCurrentIndex(dlg->m_pKindCombo->findData(23));
            dlg->m_pCollectionNameEdit->setText(QStringLiteral("My stamps"));
            dlg->OnOk();
        });
        content.OnNewDoc(false);
        const QString path = dir.path() + QStringLiteral("/mycollection.hx/mycollection.hx");
        QVERIFY(QFileInfo(path).isFile());
        QCOMPARE(content.datafile->getCFileName(), QString("mycollection.hx"));
        QCOMPARE(content.datafile->doc.docType, 23);
        QCOMPARE(content.datafile->doc.docName, QString("My stamps"));
        QCOMPARE(content.datafile->doc.docHeader.size(), 28);
        QCOMPARE(content.gridRowHeight, 64);
        QVERIFY(content.settings->databases.contains(path));
        QVERIFY(lastStatusIs(content, QStringLiteral("New document created")));
        QVERIFY(!content.datafile->localData.modified);
    }

    void cancelled_data() {
        QTest::addColumn<bool>("folderChosen");
        QTest::addRow("folder dialog cancelled") << false;
        QTest::addRow("wizard cancelled") << true;
    }
    void cancelled() {
        QFETCH(bool, folderChosen);
        QTemporaryDir dir;
        CDedorazor content(nullptr);
        content.setFolderChooser([&](const QString&, const QString&) { return folderChosen ? dir.path() : QString(); });
        int wizards = 0;
        content.setWizardRunner([&](CNewFileDlgWin* win) {
            ++wizards;
            win->m_pNewFileDlg->OnCancel();
        });
        content.OnNewDoc(false);
        QCOMPARE(wizards, folderChosen ? 1 : 0);
        QVERIFY(content.datafile->isDocEmpty());
        QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size(), 0);
    }

    // A copy of the coins sample as template: its records, the wizard's name,
    // a new id, pictures byte for byte.
    void fromTemplate() {
        QTemporaryDir dir;
        const QString samples = hxtest::resourcesFolder() + QStringLiteral("samples/");
        CDedorazor content(nullptr);
        content.templateBuffers.bytes = readAll(samples + "Coins.hx");
        QVERIFY(!content.templateBuffers.bytes.isEmpty());
        const QStringList pictures = QDir(samples + "Coins").entryList({"*.jpg"}, QDir::Files, QDir::Name);
        for (const QString& name : pictures) {
            content.templateBuffers.imagePaths << samples + "Coins/" + name;
        }
        content.setFolderChooser([&](const QString&, const QString&) { return dir.path(); });
        content.setWizardRunner([](CNewFileDlgWin* win) {
            win->m_pNewFileDlg->m_pCollectionNameEdit->setText(QStringLiteral("My coins"));
            win->m_pNewFileDlg->OnOk();
        });
        content.OnNewDoc(true);
        const QString path = dir.path() + QStringLiteral("/mycollection.hx/mycollection.hx");
        QVERIFY(QFileInfo(path).isFile());
        QCOMPARE(content.datafile->doc.docName, QString("My coins"));
        QCOMPARE(content.datafile->doc.records.size(), 40);
        QVERIFY(content.datafile->doc.cfuid != QLatin1String("5a3c0de1"));
        for (const QString& name : pictures) {
            QCOMPARE(readAll(dir.path() + "/mycollection.hx/mycollection/" + name), readAll(samples + "Coins/" + name));
        }
        QVERIFY(content.templateBuffers.bytes.isEmpty());
        QVERIFY(content.templateBuffers.imagePaths.isEmpty());
        // Read back by the independent reader: the wizard's name, a new id.
        QByteArray out;
        QVERIFY(hxtest::runPython(hxtest::dataFolder() + "../database/hxfile.py", {"dump", path}, &out) == 0);
        QVERIFY(out.contains("\"docName\": \"My coins\""));
        QVERIFY(!out.contains("5a3c0de1"));
    }

    void templateNotWritable() {
        QTemporaryDir dir;
        CDedorazor content(nullptr);
        content.templateBuffers.bytes = "not used";
        content.templateBuffers.imagePaths << dir.filePath("missing.jpg");
        QString shown;
        content.setInfoFunction([&](const QString& text, const QString&) { shown = text; });
        content.setFolderChooser([&](const QString&, const QString&) { return dir.path(); });
        content.setWizardRunner([](CNewFileDlgWin* win) {
            win->m_pNewFileDlg->m_pCollectionNameEdit->setText(QStringLiteral("X"));
            win->m_pNewFileDlg->OnOk();
        });
        content.OnNewDoc(true);
        QVERIFY(shown.contains("missing.jpg") || shown.contains("mycollection"));
        QVERIFY(!QFileInfo::exists(dir.path() + "/mycollection.hx"));
        QVERIFY(content.datafile->isDocEmpty());
    }
};
HX_TEST(TestNewDoc)
#include "tst_newdoc.moc"
