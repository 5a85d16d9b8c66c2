#pragma once
// One item on the template editor's canvas: a field's caption as the entry
// form shows it, or a sample of the field's editor (the form's own editor
// widget for the type, filled with sample values and rendered into a
// picture, never shown itself). A selected item shows eight grips with which
// the user resizes it. The field dialog uses a free-standing editor item as
// its type sample.

#include <QColor>
#include <QImage>
#include <QString>
#include <QWidget>
#include <array>

class CAppSettings;
class CDataFile;
class CTEPageItemHandle;
class QPainter;

class CTEPageItem : public QWidget {
    Q_OBJECT
public:
    // isCaption fixes the item's kind; the grips are made on parent.
    CTEPageItem(QWidget* parent, CAppSettings* settings, CDataFile* dataFile, bool isCaption);
    ~CTEPageItem() override;

    // Gives an editor item its type: builds the sample editor with the
    // current style text and alignment and renders it. Nothing happens when
    // the type is the one the item has.
    void setType(int type);
    int type() const { return m_nType; }
    bool isCaption() const { return m_bCaption; }

    // A new sample editor for the type, owned by the caller, or null for the
    // types without one (5, 11, 12, Authors outside the books kind, others).
    QWidget* createWidgetFromType(int type);
    static void deleteWidgetByType(QWidget* widget, int type);
    // The widget rendered into a transparent ARGB picture of its size; all
    // but the Text sample are made translucent first.
    static QImage genWidgetPreview(QWidget* widget, int type);

    // Places the eight grips around the item.
    void updateGeometry();
    // Paints the item; the editor's drag picture leaves the frame out and
    // puts caption items on white.
    void drawItem(QPainter* painter, bool drawFrame, bool dragImage);
    void setSelected(bool selected);
    bool isSelected() const { return m_bSelected; }
    // Hides or shows the item with its grips (grips only when selected).
    void setItemShown(bool shown);

    void setCaption(const QString& caption) { m_caption = caption; }
    QString caption() const { return m_caption; }
    void setFieldId(const QString& id) { m_fieldId = id; }
    QString fieldId() const { return m_fieldId; }
    // CSS declarations that replace "/*STYLE_MOD*/" in the sample's sheet.
    void setStyleText(const QString& style) { m_styleText = style; }
    QString styleText() const { return m_styleText; }
    // 0 none, 1 left, 2 right, 4 horizontally centred.
    void setAlignment(int alignment) { m_nAlignment = alignment; }
    int alignment() const { return m_nAlignment; }
    // Colour and no-colour flag of the rating sample.
    void setColor(const QColor& color) { m_color = color; }
    QColor color() const { return m_color; }
    void setNoColor(bool noColor) { m_bNoColor = noColor; }
    bool noColor() const { return m_bNoColor; }

    QWidget* sampleWidget() const { return m_pSample; }
    QImage sampleImage() const { return m_sampleImage; }
    CTEPageItemHandle* handle(int type) const { return m_handles.at(type); }

    using QWidget::resize;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void styleSample(QWidget* sample, int type);

    CAppSettings* m_pSettings = nullptr;
    CDataFile* m_pDataFile = nullptr;
    bool m_bCaption = false;
    int m_nType = -1;
    QWidget* m_pSample = nullptr;
    QImage m_sampleImage;
    QString m_caption;
    QString m_fieldId;
    QString m_styleText;
    int m_nAlignment = 0;
    QColor m_color;
    bool m_bNoColor = false;
    bool m_bSelected = false;
    std::array<CTEPageItemHandle*, 8> m_handles{};
};
