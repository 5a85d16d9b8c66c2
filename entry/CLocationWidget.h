#pragma once
// The editor of Location fields: latitude and longitude side by side and a
// narrow "Show Map" button that opens the map search page of the position
// in the desktop's browser.

#include <QString>
#include <functional>
#include <QUrl>
#include <QWidget>

class CAppSettings;
class CLineEdit;
class QPushButton;

class CLocationWidget : public QWidget {
    Q_OBJECT
public:
    // keyFlag: the form's Ctrl/Cmd-held flag; null (the template editor's
    // preview) uses a flag of the widget's own that stays false.
    CLocationWidget(bool* keyFlag, CAppSettings* settings, QWidget* parent = nullptr);

    QPushButton* pActionButton() const { return m_pActionButton; }
    CLineEdit* pLatEdit() const { return m_pLatEdit; }
    CLineEdit* pLonEdit() const { return m_pLonEdit; }

    // The map search link of a position (six significant digits each).
    static QString genLocationURL(double latitude, double longitude);
    // The texts as they stand, nothing escaped: for texts the program made.
    static QString genLocationURL(const QString& latitude, const QString& longitude);
    // The address "Show Map" opens for the two edits' texts: each text that
    // reads as a number is written with six significant digits, any other
    // text leaves its coordinate empty, so typed text never reaches the
    // address as it stands.
    static QUrl mapUrlForTexts(const QString& latitude, const QString& longitude);

    // Where "Show Map" sends the address; the desktop's browser unless a
    // test replaces it.
    void setUrlOpener(std::function<void(const QUrl&)> opener) { m_urlOpener = std::move(opener); }

    // In a mass edit: whether the user changed this coordinate (its edit
    // reads "true|edited"). The form writes only the changed coordinates.
    bool latitudeEdited() const;
    bool longitudeEdited() const;

signals:
    void focusOut();

public slots:
    void OnViewLocation();
    // One of the edits marked or reset itself: the widget is marked edited
    // while either coordinate is.
    void slotEditedEvent();
    // After the form filled the edits: they take the widget's mode.
    void ready();
    void focusOutEvent(QFocusEvent* event) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    CAppSettings* m_pSettings = nullptr;
    QPushButton* m_pActionButton = nullptr;
    CLineEdit* m_pLatEdit = nullptr;
    CLineEdit* m_pLonEdit = nullptr;
    bool* m_pKeyFlag = nullptr;
    bool m_ownKeyFlag = false;
    std::function<void(const QUrl&)> m_urlOpener;
};
