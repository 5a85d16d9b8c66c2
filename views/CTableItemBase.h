#pragma once
// A display text with a copy for searching. The copy is folded (accents and
// look-alike letters made plain) while the database's quick search ignores
// accents, so searches compare folded text with folded text.

#include <QString>

class CDataFile;

class CTableItemBase {
public:
    explicit CTableItemBase(CDataFile* file);
    // As setTextNoModified(text); the display text stays empty.
    CTableItemBase(CDataFile* file, const QString& text);
    virtual void setText(QString text);
    virtual ~CTableItemBase();
    // Told when the item is bound to another database; nothing here.
    virtual void internalModelChange(void* model_ptr);

    // Sets the search copy, folded when the database asks for it now.
    void setTextNoModified(QString text);
    // The search copy, folded first when the database asks for it now.
    QString getTextNoModified();
    QString getText() const { return text; }

    // Stores the database, then internalModelChange(file).
    void setDataFile(CDataFile* file);
    CDataFile* getDataFile() const { return dataFile; }

protected:
    QString searchText;
    QString text;
    bool folded = false;
    CDataFile* dataFile = nullptr;
};
