#pragma once

// The "Create New" chooser: the online template gallery, a new database of a
// built-in kind, or an existing database (with its pictures) as the template
// of a new one. It closes and hands over to the main window; closing it
// without a choice brings the database manager back.

#include <QWidget>
#include <functional>

class CAppSettings;
class CDataFile;
class IDatabaseCreator;
class QToolButton;

class CDBCreatorManager : public QWidget {
    Q_OBJECT
public:
    CDBCreatorManager(CDataFile* file, CAppSettings* settings, IDatabaseCreator* creator, QWidget* parent);

    void initStyle();
    // Seam for the open-file dialog of "Use existing DB as Template"
    // (caption, start folder, filter); an empty text when cancelled.
    void setOpenFunction(std::function<QString(QWidget*, const QString&, const QString&, const QString&)> f) {
        m_openFunction = std::move(f);
    }
    // Seam for the error box (title, text).
    void setMessageFunction(std::function<void(const QString&, const QString&)> f) { m_messageFunction = std::move(f); }
    // Fills the template buffers from a database folder (name + ".hx"): the
    // file of the same name inside it and the paths of the "*.jpg" files of
    // its image folder (or that file itself). False, with the buffers' bytes
    // empty, when the file cannot be read or holds no database.
    bool readTemplate(const QString& databaseFolder);

    static constexpr int kWidth = 604;
    static constexpr int kHeight = 180;

    QToolButton* m_pOnlineButton = nullptr;
    QToolButton* m_pStandardButton = nullptr;
    QToolButton* m_pExistingButton = nullptr;
    CAppSettings* m_pSettings = nullptr;
    CDataFile* m_pDataFile = nullptr;
    bool m_bReopen = true;
    IDatabaseCreator* m_pCreator = nullptr;

public slots:
    void OnLoadTemplate();
    void OnNewDoc();
    void slotOpenTemplate();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QToolButton* makeButton(const char* caption, const char* icon, int x);
    void closeFrame();

    std::function<QString(QWidget*, const QString&, const QString&, const QString&)> m_openFunction;
    std::function<void(const QString&, const QString&)> m_messageFunction;
    QString m_readError;
};
