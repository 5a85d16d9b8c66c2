#pragma once
// What the look-up dialogs' own scripts reach as "PTools": the toolbox's
// string helpers, link lists, checked values, image fetches and value
// setters, forwarded to the dialog, and nothing of the dialog's widget
// (style sheet, show, close, deletion, its other slots).
//
// publish() puts a plain script object into the engine whose functions are
// exactly the invokable methods declared by ParserToolsScript and its
// subclasses; QObject's own members (deleteLater, objectName, destroyed)
// and the forwarding object itself stay out of the scripts' reach.

#include <QObject>
#include <QString>

class CAddDlg;
class CParserTools;
class QJSEngine;

class ParserToolsScript : public QObject {
    Q_OBJECT
public:
    // `tools` must outlive this object.
    explicit ParserToolsScript(CParserTools* tools);
    ~ParserToolsScript() override;

    // Sets the engine's global "PTools" to the script object for `script`,
    // which must outlive the engine.
    static void publish(QJSEngine& engine, ParserToolsScript* script);

    Q_INVOKABLE QString getRecName();
    Q_INVOKABLE QString getRecCode();
    Q_INVOKABLE void setUrlScr(const QString& url);
    Q_INVOKABLE void appendToAhref(const QString& val);
    Q_INVOKABLE void appendToAhrefi(const QString& val);
    Q_INVOKABLE void appendToAhreftext(const QString& val);
    Q_INVOKABLE void appendToAhrefpx();
    Q_INVOKABLE QString getWebTagName();
    Q_INVOKABLE QString getAttribute(const QString& tag, int isLower = 1);
    Q_INVOKABLE QString getPlainText(int mode = 1);
    Q_INVOKABLE int elementIsNull(int level);
    Q_INVOKABLE QString getPWebTagName(int level);
    Q_INVOKABLE QString getPAttribute(const QString& tag, int level);
    Q_INVOKABLE bool isAddVal(const QString& key, const QString& val, int caseSensitivity = 0);
    Q_INVOKABLE void addCheckVal(const QString& key, const QString& val);
    Q_INVOKABLE int indexOf(const QString& str, const QString& val, int m = 0);
    Q_INVOKABLE QString truncate(const QString& str, int pos);
    Q_INVOKABLE int strSize(const QString& str);
    Q_INVOKABLE QString strAt(const QString& str, int i);
    Q_INVOKABLE QString simplified(const QString& str);
    Q_INVOKABLE int startsWith(const QString& str, const QString& with);
    Q_INVOKABLE int endsWith(const QString& str, const QString& with);
    Q_INVOKABLE int splitSize(const QString& val, const QString& str, int mode = 1);
    Q_INVOKABLE QString splitAt(const QString& str, const QString& val, int i, int mode = 1);
    Q_INVOKABLE QString replace(const QString& str, const QString& before, const QString& after);
    Q_INVOKABLE int chrIsDigit(const QString& str);
    Q_INVOKABLE QString strLower(const QString& str);
    Q_INVOKABLE QString strLeft(const QString& str, int val);
    Q_INVOKABLE QString strRight(const QString& str, int val);
    Q_INVOKABLE QString strChop(const QString& str, int val);
    Q_INVOKABLE QString strNumOnly(const QString& str);
    Q_INVOKABLE QString strMid(const QString& str, int i, int len = -1);
    Q_INVOKABLE bool strContains(const QString& str, const QString& val, int caseSensitivity = 0);
    Q_INVOKABLE void strSave(int num, const QString& str);
    Q_INVOKABLE QString strGet(int num);
    Q_INVOKABLE void outDebug(const QString& str);
    Q_INVOKABLE void outDebug(int number);
    Q_INVOKABLE void getImg(const QString& url);
    Q_INVOKABLE void getImg2(const QString& url);
    Q_INVOKABLE void setTitle(const QString& v);
    Q_INVOKABLE void setFormat(const QString& v);
    Q_INVOKABLE void setRating(const QString& v);
    Q_INVOKABLE void setAddAuthor(const QString& author, bool checkAdd = true);
    Q_INVOKABLE void setPages(const QString& v);
    Q_INVOKABLE void setPublisher(const QString& v);
    Q_INVOKABLE void setEdition(const QString& v);
    Q_INVOKABLE void setYear(const QString& v);
    Q_INVOKABLE void setDate(const QString& v);
    Q_INVOKABLE void setLang(const QString& v);
    Q_INVOKABLE void setIsbn(const QString& v);
    Q_INVOKABLE void setDescr(const QString& v);
    Q_INVOKABLE void setPrice(const QString& v);
    Q_INVOKABLE void setCountry(const QString& v);
    Q_INVOKABLE void setWeight(const QString& v);
    Q_INVOKABLE void setSize(const QString& v);
    Q_INVOKABLE void setCode(const QString& v);
    Q_INVOKABLE void setSeries(const QString& v);
    Q_INVOKABLE void setPerforations(const QString& v);
    Q_INVOKABLE void setDenomination(const QString& v);
    Q_INVOKABLE void setColor(const QString& v);
    Q_INVOKABLE void setEmission(const QString& v);
    Q_INVOKABLE void setPrinting(const QString& v);
    Q_INVOKABLE void setPrintRun(const QString& v);
    Q_INVOKABLE void setFaceValue(const QString& v);
    Q_INVOKABLE void setThemes(const QString& v);
    Q_INVOKABLE void setIssuedOn(const QString& v);
    Q_INVOKABLE void setLastIssueDate(const QString& v);
    Q_INVOKABLE void setDistribution(const QString& v);
    Q_INVOKABLE void setCompositions(const QString& v);
    Q_INVOKABLE void setMintage(const QString& v);
    Q_INVOKABLE void setEdgeVariety(const QString& v);
    Q_INVOKABLE void setCompositionDetails(const QString& v);
    Q_INVOKABLE void setVariants(const QString& v);
    Q_INVOKABLE void setUsage(const QString& v);
    Q_INVOKABLE void setParts(const QString& v);
    Q_INVOKABLE void setMinifigures(const QString& v);
    Q_INVOKABLE void setCompany(const QString& v);
    Q_INVOKABLE void setManufacturer(const QString& v);
    Q_INVOKABLE void setLocation(const QString& v);
    Q_INVOKABLE void setArtist(const QString& v);
    Q_INVOKABLE void setSubtype(const QString& v);
    Q_INVOKABLE void setType(const QString& v);
    Q_INVOKABLE void setRarity(const QString& v);
    Q_INVOKABLE void setSet(const QString& v);
    Q_INVOKABLE void setGame(const QString& v);
    Q_INVOKABLE void setNumber(const QString& v);
    Q_INVOKABLE void setSubject(const QString& v);
    Q_INVOKABLE void setBrand(const QString& v);
    Q_INVOKABLE void setBeverage(const QString& v);
    Q_INVOKABLE void setUse(const QString& v);
    Q_INVOKABLE void setProductLine(const QString& v);

private:
    CParserTools* m_tools;
};

// The item look-up adds the calls its page scripts end a detail step with.
class AddDlgScript : public ParserToolsScript {
    Q_OBJECT
public:
    explicit AddDlgScript(CAddDlg* dialog);
    ~AddDlgScript() override;

    Q_INVOKABLE void finish(bool b);
    Q_INVOKABLE void getFields(const QString& str);
    Q_INVOKABLE void getFields();

private:
    CAddDlg* m_dialog;
};
