#pragma once
// The content of the text style dialog (CTextDlgWin): font family, size,
// bold, italic and underline with a sample text that shows the choice. The
// caller loads it (SetFont, SetText), runs the frame and takes GetFont()
// when `result` is 0.

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

class AweasomeComboBox;
class AweasomeFontComboBox;
class CAppSettings;
class CDataFile;
class QPushButton;
class QTextEdit;
class QToolButton;

class CTextDlg : public QWidget {
    Q_OBJECT
public:
    // df is the open database (not used by the dialog itself; may be null).
    CTextDlg(CDataFile* df, CAppSettings* settings, QWidget* parent);

    // An empty family loads as Arial 9 points. The sample always shows 14
    // points.
    void SetFont(QFont f);
    QFont GetFont() const { return font; }
    void SetText(const QString& sampleText);
    // The sample box's plain text (also stored).
    QString GetText();
    void SetAlign(int alignment);
    int GetAlign() const { return align; }
    void SetColor(const QColor& colour);
    QColor GetColor() const { return color; }

    AweasomeFontComboBox* pFontCombo() const { return m_fontCombo; }
    AweasomeComboBox* pSizeCombo() const { return m_sizeCombo; }
    QTextEdit* sampleBox() const { return m_sample; }
    QToolButton* boldButton() const { return m_bold; }
    QToolButton* italicButton() const { return m_italic; }
    QToolButton* underlineButton() const { return m_underline; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }

    QString text;
    QFont font;
    // Qt alignment flags; 132 is centred both ways.
    int align = Qt::AlignCenter;
    QColor color;
    // -1 until OK (and after Cancel); 0 after OK.
    int result = -1;

public slots:
    void OnTextFamily(const QString& family);
    void OnTextSize(const QString& size);
    void OnTextItalic();
    void OnTextBold();
    void OnTextUnderline();
    void OnOk();
    void OnCancel();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QToolButton* makeStyleButton(int x, const char* tip, int icon, void (CTextDlg::*slot)());
    void initStyle();
    void placeButtons();
    // Applies a format change to the whole sample text.
    void mergeSampleFormat(const class QTextCharFormat& format);

    CDataFile* m_df = nullptr;
    CAppSettings* m_settings = nullptr;
    AweasomeFontComboBox* m_fontCombo = nullptr;
    AweasomeComboBox* m_sizeCombo = nullptr;
    QToolButton* m_bold = nullptr;
    QToolButton* m_italic = nullptr;
    QToolButton* m_underline = nullptr;
    QTextEdit* m_sample = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};
