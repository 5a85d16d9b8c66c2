#pragma once
// The statistics pane of the item preview: the items of one named statistics
// setting side by side, single values (summary figures and computed data
// sets, each with a bar) and diagrams (pie, line and bar charts of one
// grouping field). The database keeps any number of named settings in its
// statistics list; one of them is current.
//
// updateStat() computes one result per item of the current setting, taking
// Summation, Average, Formula, Script and diagram values from `cache` where
// it can; paintEvent() draws `results`. The Statistic Manager reads and
// changes the public members directly. Main thread only.

#include <QGraphicsView>
#include <QList>
#include <QRgb>
#include <QString>
#include <QStringList>

class CAppSettings;
class CDataFile;
class CInterfaceScriptDB;
class QGraphicsScene;

// One item of a setting. The twelve values are also its stored form, in
// this order.
struct itemStats {
    QString name;
    int kind = 0;          // 0..14, see CStats::Kind
    int diagram = 0;       // 1 for kinds 8 to 10
    int colorIndex = 0;    // into CStats::colorTable; pies do not use it
    QString groupField;    // field id a diagram groups by ("Data Set")
    int width = 0;         // extra pixels on each side of the item's column
    QString valueField;    // field id summed or averaged by kinds 11 and 12
    QString quantityField; // field id of the multiplier of kinds 8 to 12; empty for none
    int outputFormat = 0;  // 0 number, 1 currency, 2 hhhh:mm:ss, 3 hhhh:mm
    QString script;        // formula or script of kinds 13 and 14
    int styleIndex = 0;    // drawing style, meaning by kind
    int sortIndex = 0;     // 0 A-Z, 1 Z-A, 2 123, 3 321 (line and bar charts)
};

struct statSetting {
    QList<itemStats> items; // in display order
    QString name;
};

// One group of a diagram.
struct itemSet {
    QString name;
    double value = 0;
};

bool strCompareABC(const itemSet& a, const itemSet& b);
bool strCompareCBA(const itemSet& a, const itemSet& b);
bool strCompare123(const itemSet& a, const itemSet& b);
bool strCompare321(const itemSet& a, const itemSet& b);

class CStats : public QGraphicsView {
    Q_OBJECT
public:
    enum Kind : int {
        ItemsInDb = 0,
        TotalImages = 1,
        Quantity = 2,
        InCollection = 3,
        Loaned = 4,
        Wanted = 5,
        TotalPrice = 6,
        SumValuation = 7,
        PieChart = 8,
        LineChart = 9,
        BarChart = 10,
        Summation = 11,
        Average = 12,
        Formula = 13,
        Script = 14,
    };

    // The computed result of one item.
    struct listValDiag {
        int diagram = 0;
        int kind = 0;
        // In the cache the computed number; in `results` the bar length in
        // pixels of a single value, 0 for a diagram.
        double value = 0;
        QString text;
        QString name;
        int colorIndex = 0;
        QList<itemSet> values;
        int width = 0;
        double total = 0;
        double maximum = 0;
        int styleIndex = 0;
        int sortIndex = 0;
    };

    struct itemCache {
        itemStats key; // its name stays empty
        listValDiag result;
    };

    struct ColorPair {
        QRgb dark;
        QRgb light;
    };

    // The pane lives in the preview's statistics scroll area; neither the
    // database nor the settings are owned.
    CStats(CDataFile* file, CAppSettings* settings, QWidget* parent = nullptr);
    ~CStats() override;

    // Replaces `settings` and `currentSetting` from the database's
    // statistics list; creates and stores the "Default" setting when the
    // list holds none.
    void loadItemsDiagram();
    // Writes `settings` and `currentSetting` into the database's statistics
    // list and `statVersion` (the database's modified flag is left alone).
    void saveItemsDiagram();
    // Appends an empty setting and makes `index` current.
    void addNewSetting(const QString& name, int index);
    // Empties the cache; with all false and 5,000 records or more, diagram,
    // Formula and Script results stay.
    void clearCache(bool all);
    // Recomputes `results` for the current setting over the rows of
    // `selectedRows` (all records when empty), then empties `selectedRows`
    // and repaints. Does nothing while the pane is hidden.
    void updateStat();
    // Empties the (always empty) scene.
    void clear();

    // The steps of updateStat.
    void calcCache(itemStats* item, listValDiag* result, bool textAllowed);
    void calcProduction(const QString& valueField, const QString& quantityField, double& out, bool average);
    void calcDiagram(const QString& groupField, const QString& quantityField, QList<itemSet>* out, double& total,
                     double& maximum);
    void groupItemsCircle(listValDiag& result, int n);

    // The text of a computed single value by output format.
    QString formatValue(int kind, int outputFormat, double number) const;
    // ln(number) * 6.5144 within 0..barMaximum; 0 for no positive number.
    double barLength(double number) const;
    // The scale step of a line or bar chart: maximum / 7.5, rounded up to
    // one significant digit when above 1.
    static double chartStep(double maximum);
    // A scale label, shortened as the axis shows it.
    static QString chartLabel(double value, double maximum);
    // The scale step of a chart result: chartStep of its maximum, larger
    // where needed so that 7 steps reach the tallest group, and at least 1
    // when every group is a whole number (a count).
    static double axisStep(const listValDiag& r);
    // How many marks above zero the vertical axis shows (7, fewer for small counts).
    static int axisMarks(const listValDiag& r);
    // The lines a single value's tile shows of `text` in `font` within
    // `width` pixels: each line of it wrapped at word boundaries, a line
    // still wider (a long number or word) elided at its end with an
    // ellipsis, which sets *elided.
    static QStringList tileLines(const QString& text, const QFont& font, int width, bool* elided);
    // The rows the next computation covers.
    QList<int> statisticsRows() const;
    // The band of the pane, in its own pixels at the current text scale,
    // that the bars, plots and their captions are drawn in: from above the
    // tallest bar's value to below a two-line caption.
    QRect chartArea() const;

    CAppSettings* appSettings = nullptr;
    QStringList figureLabels;
    QList<itemStats> itemTemplates;
    bool updating = true;
    QList<int> selectedRows;
    QList<statSetting> settings;
    int currentSetting = 0;
    double barMaximum = 150.0;
    double columnWidth = 60.0;
    QList<listValDiag> results;
    QList<itemCache> cache;
    QGraphicsScene* scene = nullptr;
    CDataFile* database = nullptr;
    QList<QRgb> pieColors;
    CInterfaceScriptDB* scriptDB = nullptr;
    QList<ColorPair> colorTable;

    void draw2DColumn(QPainter* painter, int x, int y, int colorIndex, int height, int width);
    void draw3DColumn(QPainter* painter, int x, int y, int colorIndex, int height, int width);

protected:
    void paintEvent(QPaintEvent* event) override;
    // Shows the whole caption of a tile drawn elided as its tool tip.
    bool viewportEvent(QEvent* event) override;

private:
    struct Figures {
        double values[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    };
    Figures computeFigures(const QList<int>& rows) const;
    listValDiag singleValue(itemStats& item, const Figures& figures);
    listValDiag diagramValue(itemStats& item);
    void computeInto(const itemStats& item, listValDiag* computed);
    double formulaSum(const itemStats& item, QString* text);
    double fieldNumber(int record, int field) const;
    QString currencyText(double number) const;
    double textScale() const;
    ColorPair colors(int colorIndex) const;

    // Drawing (CStats_paint.cpp).
    struct Frame;
    void paintSingle(QPainter& p, const Frame& f, const listValDiag& r);
    void paintPie(QPainter& p, const Frame& f, const listValDiag& r, const QString& title);
    void paintChart(QPainter& p, const Frame& f, const listValDiag& r, const QString& title);
    void paintLines(QPainter& p, const Frame& f, const listValDiag& r, double dx, double sc, int d2, int plotW);
    void paintBars(QPainter& p, const Frame& f, const listValDiag& r, double dx, double sc, int plotW);

    int m_mid = 0;
    double m_yoff = -20;
    // The tiles of the last paint whose caption is elided, in viewport
    // pixels, with their whole caption.
    struct TileTip {
        QRect area;
        QString text;
    };
    QList<TileTip> m_tileTips;
    double m_textScale = 1.0;
};
