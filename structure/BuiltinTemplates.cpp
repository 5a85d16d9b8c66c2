#include "structure/BuiltinTemplates.h"

#include "database/CDataFile.h"

#include <QImage>
#include <QPixmap>
#include <QRandomGenerator>

namespace BuiltinTemplates {

int packPosition(const Box& box) {
    return box.x + 256 * box.y;
}

int packSize(const Box& box) {
    return box.w + 256 * box.h;
}

namespace {

constexpr int kStamps = 23;
constexpr int kBooks = 100;
// The largest database icon the wizard's choice is stored at.
constexpr int kIconSide = 96;

// A definition built from its row over the empty definition.
CDataFile::sdtype definitionOf(const FieldRow& row) {
    CDataFile::sdtype def;
    def.type = row.type;
    def.caption = QString::fromUtf8(row.caption);
    def.fieldId = QString::fromLatin1(row.id);
    if (row.values) {
        def.values = row.values();
    }
    def.listPos = row.listPos;
    def.spareInt1 = row.spare;
    def.page = row.page;
    def.captionPos = packPosition(row.captionBox);
    def.editPos = packPosition(row.editorBox);
    def.captionSize = packSize(row.captionBox);
    def.editSize = packSize(row.editorBox);
    def.colWidth = row.colWidth;
    def.inList = row.inList;
    def.prevStyle = row.prevStyle;
    def.flags = row.currency ? 1 : 0;
    return def;
}

void appendFields(CDataFile& doc, const QVector<FieldRow>& rows, int count) {
    for (int i = 0; i < count && i < rows.size(); ++i) {
        doc.doc.docHeader.append(definitionOf(rows.at(i)));
    }
}

// Sets preview order and slot of every definition whose id has a row; the
// others keep theirs.
void placeInPreview(CDataFile& doc, const QVector<PreviewRow>& rows) {
    for (CDataFile::sdtype& def : doc.doc.docHeader) {
        for (const PreviewRow& row : rows) {
            if (def.fieldId == QLatin1String(row.id)) {
                def.prevParam = row.order;
                def.prevSection = row.slot;
                break;
            }
        }
    }
}

QIcon pictureIcon(const QString& path) {
    // A missing or unreadable file gives a null image, and so a null icon.
    return QIcon(QPixmap::fromImage(QImage(path)));
}

void appendPage(CDataFile& doc, const char* name, const QString& iconPath) {
    doc.doc.forms.append({QString::fromLatin1(name), pictureIcon(iconPath)});
}

void appendPages(CDataFile& doc, int kind, const QString& imagesFolder) {
    appendPage(doc, "Main", imagesFolder + QStringLiteral("grp1.png"));
    appendPage(doc, "Item details", imagesFolder + QStringLiteral("grp2.png"));
    if (kind != kStamps && kind != kBooks) {
        appendPage(doc, "Add On", imagesFolder + QStringLiteral("grp3.png"));
    }
}

QImage databaseIcon(int kind, const QIcon& chosen, const QString& imagesFolder) {
    if (!chosen.isNull()) {
        // pixmap() scales a larger picture down to fit and never enlarges one.
        return chosen.pixmap(QSize(kIconSide, kIconSide), QIcon::Normal, QIcon::Off).toImage();
    }
    const char* file = kind == kStamps ? "ctstamp06.png" : kind == kBooks ? "ctbook01.png" : "ctdef.png";
    return QImage(imagesFolder + QLatin1String(file));
}

// The id names the database's thumbnail cache and sync package, so it is
// drawn from the shared generator rather than from the time: databases made
// in the same second must not share one.
QString newDatabaseId() {
    return QString::number(QRandomGenerator::global()->generate() & 0x7FFFFFFF, 16);
}

void applyChange(CDataFile& doc, const VariantChange& change) {
    const int n = doc.indexByFieldID(change.id);
    if (n < 0) {
        return;
    }
    CDataFile::sdtype& def = doc.doc.docHeader[n];
    if (change.caption) {
        def.caption = QString::fromUtf8(change.caption);
    }
    def.values = change.values;
    if (change.type >= 0) {
        def.type = change.type;
    }
    const BoxSizes& s = change.sizes;
    if (s.captionW || s.captionH || s.editW || s.editH) {
        def.captionSize = packSize({0, 0, s.captionW, s.captionH});
        def.editSize = packSize({0, 0, s.editW, s.editH});
    }
}

// Kinds 41 and 44 drop the general structure for one page and a few fields,
// which keep the empty definition's preview values.
void buildReduced(CDataFile& doc, int kind, const QString& imagesFolder) {
    doc.doc.docHeader.clear();
    doc.doc.forms.clear();
    appendPage(doc, "Main", imagesFolder + QStringLiteral("grp1.png"));
    const QVector<FieldRow>& rows = simpleFields();
    appendFields(doc, rows, kind == 44 ? kEmptyTemplateFields : rows.size());
}

void buildFields(CDataFile& doc, int kind, const QString& imagesFolder) {
    if (kind == kStamps || kind == kBooks) {
        const QVector<FieldRow>& rows = kind == kStamps ? stampsFields() : booksFields();
        appendFields(doc, rows, rows.size());
        doc.construcDataLine(doc.doc.defaultLine);
        placeInPreview(doc, kind == kStamps ? stampsPreview() : booksPreview());
        return;
    }
    appendFields(doc, generalFields(), generalFields().size());
    placeInPreview(doc, generalPreview());
    if (hasReducedTemplate(kind)) {
        buildReduced(doc, kind, imagesFolder);
    }
    for (const VariantChange& change : variantChanges(kind)) {
        applyChange(doc, change);
    }
    doc.construcDataLine(doc.doc.defaultLine);
}

// New items start with quantity 1 and the first status value, where the
// template has those fields.
void setDefaultQuantityAndStatus(CDataFile& doc) {
    CDataFile::slinedata* line = doc.doc.defaultLine;
    const int quantity = doc.indexByFieldID(QStringLiteral("quantity"));
    if (quantity >= 0) {
        line->setIntValue(quantity, 1, CDataFile::etInteger, QStringLiteral("quantity"));
    }
    // The status is a Fixed Category holder, which the plain string setter
    // does not write.
    const int status = doc.indexByFieldID(QStringLiteral("stat"));
    if (status >= 0 && !doc.doc.docHeader.at(status).values.isEmpty()) {
        line->setFixedCategoryStringValue(status, doc.doc.docHeader.at(status).values.first(),
                                          QStringLiteral("stat"));
    }
}

} // namespace

void construct(CDataFile& doc, const QString& name, int kind, const QIcon& chosen, const QString& imagesFolder) {
    doc.clearDoc();
    doc.doc.docName = name;
    doc.doc.icon = databaseIcon(kind, chosen, imagesFolder);
    appendPages(doc, kind, imagesFolder);
    doc.doc.docType = kind;
    doc.doc.cfuid = newDatabaseId();
    buildFields(doc, kind, imagesFolder);
    setDefaultQuantityAndStatus(doc);
}

} // namespace BuiltinTemplates
