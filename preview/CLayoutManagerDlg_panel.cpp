// The layout manager's side panel: the settings of the selected tile, the
// font and colour dialogs, and the font preview below the columns.

#include "preview/CLayoutManagerDlg.h"

#include "preview/CLMContainer.h"
#include "preview/CLMContainerWidget.h"
#include "preview/CLMItem.h"
#include "settings/StaticTranslate.h"
#include "widgets/AweasomeCheckBox.h"
#include "widgets/AweasomeComboBox.h"
#include "widgets/AweasomeListWidget.h"
#include "widgets/CColorDialog.h"
#include "widgets/CTextDlg.h"
#include "widgets/CTextDlgWin.h"

#include <QLabel>
#include <QPushButton>
#include "settings/ProgramText.h"

namespace {

// Connects the selected tile with the controls in both directions. OnItemSelected sets
// currentItem, and updateFields loads its settings into the controls; a change in a control runs a
// slot that stores the value in the tile and calls slotDroped, which writes the layout and calls
// updateFields again. This circle ends because the Qt controls signal only when their value really
// changes. Slots return early without a selected tile, so resetting the controls then alters no
// layout.
int indexOfWord(const QString& word, const QStringList& words) {
    const int at = words.indexOf(word);
    // A missing word gives -1 and ends up at 0 like the first word: "below" in kSeparators gives
    // 2, an unlisted word gives 0.
    return at > 0 ? at : 0;
}

// The positions in these lists equal the item positions in the boxes, so an index converts either
// way. A new choice must be added at the same place in both.
const QStringList kSeparators{QStringLiteral("none"), QStringLiteral("above"), QStringLiteral("below")};
const QStringList kAlignments{QStringLiteral("none"), QStringLiteral("left"), QStringLiteral("right"),
                              QStringLiteral("center")};
const QStringList kImageNames{QStringLiteral("hide"), QStringLiteral("top"), QStringLiteral("bottom")};

bool isBold(const QFont& font) {
    // The bound is exclusive: 57 is not bold, 58 is. The sample and its description both use this
    // test, so they agree.
    return font.weight() > 57;
}

// The font part of the sample: family and size are the stored layout's
// text, so they are escaped before they enter the rich text.
QString fontPart(const QFont& font, const QColor& color, const QString& tail) {
    // The opening tag is left unfinished after the colour; tail has to begin with the closing
    // bracket and also bring the text and the end tag.
    return QStringLiteral("<font style=\"font-family: '") + font.family().toHtmlEscaped() +
           QStringLiteral("'; font-size:") + QString::number(font.pointSize()) + QStringLiteral("px;\" color=") +
           color.name() + tail;
}

QString styledPart(const QFont& font, const QString& part) {
    QString out;
    // Oblique counts as italic as well, since just the normal style is excluded.
    const bool italic = font.style() != QFont::StyleNormal;
    out += isBold(font) ? QStringLiteral("<b>") : QString();
    out += italic ? QStringLiteral("<i>") : QString();
    out += font.underline() ? QStringLiteral("<u>") : QString();
    out += part;
    out += isBold(font) ? QStringLiteral("</b>") : QString();
    out += italic ? QStringLiteral("</i>") : QString();
    out += font.underline() ? QStringLiteral("</u>") : QString();
    return out;
}

QString describe(const QFont& font) {
    QString out = font.family().toHtmlEscaped() + QStringLiteral(", ") + QString::number(font.pointSize());
    if (isBold(font)) {
        out += QStringLiteral(", ") + t("Bold");
    }
    if (font.style() != QFont::StyleNormal) {
        out += QStringLiteral(", ") + t("Italic");
    }
    if (font.underline()) {
        out += QStringLiteral(", ") + t("Underline");
    }
    return out;
}

} // namespace

// The pointer is only compared with the existing tiles and not dereferenced, so null or a pointer
// to something else simply clears the selection. Old marks are removed from all columns first,
// which keeps at most one tile selected.
void CLayoutManagerDlg::OnItemSelected(void* item) {
    const QList<CLMItem*> tiles = allTiles();
    for (CLMItem* tile : tiles) {
        if (tile->selected) {
            tile->selected = false;
            tile->update();
        }
    }
    currentItem = nullptr;
    for (CLMItem* tile : tiles) {
        if (tile == item) {
            currentItem = tile;
            tile->selected = true;
            tile->update();
        }
    }
    updateFields();
}

void CLayoutManagerDlg::updateFields() {
    paintViewerFont();
    // Row 0 cannot be deleted, the same rule as in slotDelSetting; -1, no row, disables the button
    // too.
    deleteButton->setEnabled(layoutList->currentRow() > 0);
    CLMItem* tile = currentItem;
    for (QWidget* w : std::initializer_list<QWidget*>{titleFontButton, titleColorButton, valueFontButton,
                                                      valueColorButton, titleHidden, valueHidden, separatorBox,
                                                      alignBox}) {
        w->setEnabled(tile != nullptr);
    }
    if (!tile) {
        separatorBox->setCurrentIndex(0);
        alignBox->setCurrentIndex(0);
        imageNameBox->setEnabled(false);
        return;
    }
    const bool imageList = db && tile->fieldIndex >= 0 && tile->fieldIndex < db->doc.docHeader.size() &&
                           db->doc.docHeader.at(tile->fieldIndex).type == CDataFile::etImageList;
    // This must come before the index is set below, because OnCurrentAlignNameImage ignores a
    // disabled box. A tile of another field type that holds "top" thus shows the first entry and
    // still keeps "top".
    imageNameBox->setEnabled(imageList);
    // Setting the controls runs their slots, which write back what the tile
    // already holds; a word outside a list becomes the list's first word.
    titleHidden->setChecked(!tile->titleShown);
    valueHidden->setChecked(!tile->valueShown);
    separatorBox->setCurrentIndex(indexOfWord(tile->separator, kSeparators));
    alignBox->setCurrentIndex(indexOfWord(tile->alignment, kAlignments));
    imageNameBox->setCurrentIndex(imageList ? indexOfWord(tile->imageNamePos, kImageNames) : 0);
}

void CLayoutManagerDlg::OnCurrentIndex5Changed(int id) {
    if (!currentItem) {
        return;
    }
    // Index 1 gives "above" and 2 gives "below"; anything else, including the -1 of a box without
    // a choice, gives "none".
    currentItem->separator = id == 1 ? kSeparators.at(1) : id == 2 ? kSeparators.at(2) : kSeparators.at(0);
    slotDroped();
}

void CLayoutManagerDlg::OnCurrentAlignChanged(int id) {
    if (!currentItem) {
        return;
    }
    currentItem->alignment = id >= 1 && id <= 3 ? kAlignments.at(id) : kAlignments.at(0);
    slotDroped();
}

void CLayoutManagerDlg::OnCurrentAlignNameImage(int id) {
    if (!currentItem || !imageNameBox->isEnabled()) {
        return;
    }
    currentItem->imageNamePos = id == 1 || id == 2 ? kImageNames.at(id) : kImageNames.at(0);
    slotDroped();
}

void CLayoutManagerDlg::slotHiddenTitle(bool isChecked) {
    if (!currentItem) {
        return;
    }
    // The box says hidden and the tile stores shown, so the value is inverted here and again in
    // updateFields.
    currentItem->titleShown = !isChecked;
    slotDroped();
}

void CLayoutManagerDlg::slotHiddenValue(bool isChecked) {
    if (!currentItem) {
        return;
    }
    currentItem->valueShown = !isChecked;
    slotDroped();
}

void CLayoutManagerDlg::editFont(bool title) {
    if (!currentItem) {
        return;
    }
    auto* dialog = new CTextDlgWin(db, settings, this);
    CTextDlg* content = dialog->getContent();
    content->SetFont(title ? currentItem->titleFont : currentItem->valueFont);
    content->SetText(t("Example Text"));
    if (title) {
        dialog->enableComboboxPopupFix();
    }
    dialog->exec();
    // A result of 0 takes the new font; any other keeps the old one. It is read before the dialog
    // is deleted, and slotDroped runs in both cases.
    if (content->result == 0) {
        (title ? currentItem->titleFont : currentItem->valueFont) = content->GetFont();
    }
    delete dialog;
    slotDroped();
}

void CLayoutManagerDlg::slotFontTitle() {
    editFont(true);
}

void CLayoutManagerDlg::slotFontValue() {
    editFont(false);
}

void CLayoutManagerDlg::editColor(bool title) {
    if (!currentItem) {
        return;
    }
    QColor& color = title ? currentItem->titleColor : currentItem->valueColor;
    auto* dialog = new CColorDialog(settings, true, nullptr);
    dialog->slotSetColor(color);
    dialog->slotUpdate();
    dialog->exec();
    // A fit of 255 leaves the colour alone. Otherwise the assignment goes through the reference
    // straight into the tile, which therefore has to outlive the dialog.
    if (dialog->fit != 255) {
        color = dialog->color;
    }
    delete dialog;
    slotDroped();
}

void CLayoutManagerDlg::slotColor() {
    editColor(true);
}

void CLayoutManagerDlg::slotColorVal() {
    editColor(false);
}

// Called first in updateFields, so the sample follows each write-back. Hidden parts are left out:
// with the title hidden and separator "below", the sample is the value followed by a line break.
// The closing description names both fonts regardless.
void CLayoutManagerDlg::paintViewerFont() {
    const CLMItem* tile = currentItem;
    if (!tile) {
        fontPreview->clear();
        return;
    }
    QString sample = QStringLiteral("<div align=\"") + tile->alignment.toHtmlEscaped() + QStringLiteral("\">");
    if (tile->separator == QLatin1String("above")) {
        sample += QStringLiteral("<br>");
    }
    if (tile->titleShown) {
        sample += styledPart(tile->titleFont,
                             fontPart(tile->titleFont, tile->titleColor, QStringLiteral(">Title: </font>")));
    }
    if (tile->valueShown) {
        sample += styledPart(tile->valueFont,
                             fontPart(tile->valueFont, tile->valueColor, QStringLiteral(">Value</font>")));
    }
    if (tile->separator == QLatin1String("below")) {
        sample += QStringLiteral("<br>");
    }
    sample += QStringLiteral("</div>");
    fontPreview->setText(QStringLiteral("<div align=\"center\"><b><font size=\"4\" >") + t("Preview") +
                         QStringLiteral("</font></b></div><br><br><font size=\"4\" >Title: Value</font><wbr>") +
                         sample + QStringLiteral("<wbr><font size=\"4\">") + describe(tile->titleFont) +
                         QStringLiteral(": ") + describe(tile->valueFont) + QStringLiteral("</font>"));
}
