#include "online/ParserToolsScript.h"

#include "online/CAddDlg.h"
#include "online/CParserTools.h"

#include <QJSEngine>
#include <QMetaMethod>
#include <QStringList>

namespace {

// Builds the published object: one function per name, each calling the
// same-named method of the wrapped object, which only this closure holds.
// The call passes its arguments one by one (no apply/call, which a script
// could replace to get at the wrapped object).
const char* const kPublisher =
    "(function (tools, names) {\n"
    "  var published = {};\n"
    "  names.forEach(function (name) {\n"
    "    published[name] = function (a, b, c, d, e, f) {\n"
    "      switch (arguments.length) {\n"
    "      case 0: return tools[name]();\n"
    "      case 1: return tools[name](a);\n"
    "      case 2: return tools[name](a, b);\n"
    "      case 3: return tools[name](a, b, c);\n"
    "      case 4: return tools[name](a, b, c, d);\n"
    "      case 5: return tools[name](a, b, c, d, e);\n"
    "      default: return tools[name](a, b, c, d, e, f);\n"
    "      }\n"
    "    };\n"
    "  });\n"
    "  return Object.freeze(published);\n"
    "})";

} // namespace

ParserToolsScript::ParserToolsScript(CParserTools* tools) : m_tools(tools) {}

ParserToolsScript::~ParserToolsScript() = default;

void ParserToolsScript::publish(QJSEngine& engine, ParserToolsScript* script) {
    const QMetaObject* meta = script->metaObject();
    QStringList names;
    for (int i = QObject::staticMetaObject.methodCount(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        const QString name = QString::fromLatin1(method.name());
        if (method.methodType() == QMetaMethod::Method && method.access() == QMetaMethod::Public &&
            !names.contains(name)) {
            names.append(name);
        }
    }
    QJSValue list = engine.newArray(uint(names.size()));
    for (int i = 0; i < names.size(); ++i) {
        list.setProperty(quint32(i), names.at(i));
    }
    QJSValue publisher = engine.evaluate(QString::fromLatin1(kPublisher));
    const QJSValue published = publisher.call({engine.newQObject(script), list});
    engine.globalObject().setProperty(QStringLiteral("PTools"), published);
}

QString ParserToolsScript::getRecName() {
    return m_tools->getRecName();
}

QString ParserToolsScript::getRecCode() {
    return m_tools->getRecCode();
}

void ParserToolsScript::setUrlScr(const QString& url) {
    m_tools->setUrlScr(url);
}

void ParserToolsScript::appendToAhref(const QString& val) {
    m_tools->appendToAhref(val);
}

void ParserToolsScript::appendToAhrefi(const QString& val) {
    m_tools->appendToAhrefi(val);
}

void ParserToolsScript::appendToAhreftext(const QString& val) {
    m_tools->appendToAhreftext(val);
}

void ParserToolsScript::appendToAhrefpx() {
    m_tools->appendToAhrefpx();
}

QString ParserToolsScript::getWebTagName() {
    return m_tools->getWebTagName();
}

QString ParserToolsScript::getAttribute(const QString& tag, int isLower) {
    return m_tools->getAttribute(tag, isLower);
}

QString ParserToolsScript::getPlainText(int mode) {
    return m_tools->getPlainText(mode);
}

int ParserToolsScript::elementIsNull(int level) {
    return m_tools->elementIsNull(level);
}

QString ParserToolsScript::getPWebTagName(int level) {
    return m_tools->getPWebTagName(level);
}

QString ParserToolsScript::getPAttribute(const QString& tag, int level) {
    return m_tools->getPAttribute(tag, level);
}

bool ParserToolsScript::isAddVal(const QString& key, const QString& val, int caseSensitivity) {
    return m_tools->isAddVal(key, val, caseSensitivity);
}

void ParserToolsScript::addCheckVal(const QString& key, const QString& val) {
    m_tools->addCheckVal(key, val);
}

int ParserToolsScript::indexOf(const QString& str, const QString& val, int m) {
    return m_tools->indexOf(str, val, m);
}

QString ParserToolsScript::truncate(const QString& str, int pos) {
    return m_tools->truncate(str, pos);
}

int ParserToolsScript::strSize(const QString& str) {
    return m_tools->strSize(str);
}

QString ParserToolsScript::strAt(const QString& str, int i) {
    return m_tools->strAt(str, i);
}

QString ParserToolsScript::simplified(const QString& str) {
    return m_tools->simplified(str);
}

int ParserToolsScript::startsWith(const QString& str, const QString& with) {
    return m_tools->startsWith(str, with);
}

int ParserToolsScript::endsWith(const QString& str, const QString& with) {
    return m_tools->endsWith(str, with);
}

int ParserToolsScript::splitSize(const QString& val, const QString& str, int mode) {
    return m_tools->splitSize(val, str, mode);
}

QString ParserToolsScript::splitAt(const QString& str, const QString& val, int i, int mode) {
    return m_tools->splitAt(str, val, i, mode);
}

QString ParserToolsScript::replace(const QString& str, const QString& before, const QString& after) {
    return m_tools->replace(str, before, after);
}

int ParserToolsScript::chrIsDigit(const QString& str) {
    return m_tools->chrIsDigit(str);
}

QString ParserToolsScript::strLower(const QString& str) {
    return m_tools->strLower(str);
}

QString ParserToolsScript::strLeft(const QString& str, int val) {
    return m_tools->strLeft(str, val);
}

QString ParserToolsScript::strRight(const QString& str, int val) {
    return m_tools->strRight(str, val);
}

QString ParserToolsScript::strChop(const QString& str, int val) {
    return m_tools->strChop(str, val);
}

QString ParserToolsScript::strNumOnly(const QString& str) {
    return m_tools->strNumOnly(str);
}

QString ParserToolsScript::strMid(const QString& str, int i, int len) {
    return m_tools->strMid(str, i, len);
}

bool ParserToolsScript::strContains(const QString& str, const QString& val, int caseSensitivity) {
    return m_tools->strContains(str, val, caseSensitivity);
}

void ParserToolsScript::strSave(int num, const QString& str) {
    m_tools->strSave(num, str);
}

QString ParserToolsScript::strGet(int num) {
    return m_tools->strGet(num);
}

void ParserToolsScript::outDebug(const QString& str) {
    m_tools->outDebug(str);
}

void ParserToolsScript::outDebug(int number) {
    m_tools->outDebug(number);
}

void ParserToolsScript::getImg(const QString& url) {
    m_tools->getImg(url);
}

void ParserToolsScript::getImg2(const QString& url) {
    m_tools->getImg2(url);
}

void ParserToolsScript::setTitle(const QString& v) {
    m_tools->setTitle(v);
}

void ParserToolsScript::setFormat(const QString& v) {
    m_tools->setFormat(v);
}

void ParserToolsScript::setRating(const QString& v) {
    m_tools->setRating(v);
}

void ParserToolsScript::setAddAuthor(const QString& author, bool checkAdd) {
    m_tools->setAddAuthor(author, checkAdd);
}

void ParserToolsScript::setPages(const QString& v) {
    m_tools->setPages(v);
}

void ParserToolsScript::setPublisher(const QString& v) {
    m_tools->setPublisher(v);
}

void ParserToolsScript::setEdition(const QString& v) {
    m_tools->setEdition(v);
}

void ParserToolsScript::setYear(const QString& v) {
    m_tools->setYear(v);
}

void ParserToolsScript::setDate(const QString& v) {
    m_tools->setDate(v);
}

void ParserToolsScript::setLang(const QString& v) {
    m_tools->setLang(v);
}

void ParserToolsScript::setIsbn(const QString& v) {
    m_tools->setIsbn(v);
}

void ParserToolsScript::setDescr(const QString& v) {
    m_tools->setDescr(v);
}

void ParserToolsScript::setPrice(const QString& v) {
    m_tools->setPrice(v);
}

void ParserToolsScript::setCountry(const QString& v) {
    m_tools->setCountry(v);
}

void ParserToolsScript::setWeight(const QString& v) {
    m_tools->setWeight(v);
}

void ParserToolsScript::setSize(const QString& v) {
    m_tools->setSize(v);
}

void ParserToolsScript::setCode(const QString& v) {
    m_tools->setCode(v);
}

void ParserToolsScript::setSeries(const QString& v) {
    m_tools->setSeries(v);
}

void ParserToolsScript::setPerforations(const QString& v) {
    m_tools->setPerforations(v);
}

void ParserToolsScript::setDenomination(const QString& v) {
    m_tools->setDenomination(v);
}

void ParserToolsScript::setColor(const QString& v) {
    m_tools->setColor(v);
}

void ParserToolsScript::setEmission(const QString& v) {
    m_tools->setEmission(v);
}

void ParserToolsScript::setPrinting(const QString& v) {
    m_tools->setPrinting(v);
}

void ParserToolsScript::setPrintRun(const QString& v) {
    m_tools->setPrintRun(v);
}

void ParserToolsScript::setFaceValue(const QString& v) {
    m_tools->setFaceValue(v);
}

void ParserToolsScript::setThemes(const QString& v) {
    m_tools->setThemes(v);
}

void ParserToolsScript::setIssuedOn(const QString& v) {
    m_tools->setIssuedOn(v);
}

void ParserToolsScript::setLastIssueDate(const QString& v) {
    m_tools->setLastIssueDate(v);
}

void ParserToolsScript::setDistribution(const QString& v) {
    m_tools->setDistribution(v);
}

void ParserToolsScript::setCompositions(const QString& v) {
    m_tools->setCompositions(v);
}

void ParserToolsScript::setMintage(const QString& v) {
    m_tools->setMintage(v);
}

void ParserToolsScript::setEdgeVariety(const QString& v) {
    m_tools->setEdgeVariety(v);
}

void ParserToolsScript::setCompositionDetails(const QString& v) {
    m_tools->setCompositionDetails(v);
}

void ParserToolsScript::setVariants(const QString& v) {
    m_tools->setVariants(v);
}

void ParserToolsScript::setUsage(const QString& v) {
    m_tools->setUsage(v);
}

void ParserToolsScript::setParts(const QString& v) {
    m_tools->setParts(v);
}

void ParserToolsScript::setMinifigures(const QString& v) {
    m_tools->setMinifigures(v);
}

void ParserToolsScript::setCompany(const QString& v) {
    m_tools->setCompany(v);
}

void ParserToolsScript::setManufacturer(const QString& v) {
    m_tools->setManufacturer(v);
}

void ParserToolsScript::setLocation(const QString& v) {
    m_tools->setLocation(v);
}

void ParserToolsScript::setArtist(const QString& v) {
    m_tools->setArtist(v);
}

void ParserToolsScript::setSubtype(const QString& v) {
    m_tools->setSubtype(v);
}

void ParserToolsScript::setType(const QString& v) {
    m_tools->setType(v);
}

void ParserToolsScript::setRarity(const QString& v) {
    m_tools->setRarity(v);
}

void ParserToolsScript::setSet(const QString& v) {
    m_tools->setSet(v);
}

void ParserToolsScript::setGame(const QString& v) {
    m_tools->setGame(v);
}

void ParserToolsScript::setNumber(const QString& v) {
    m_tools->setNumber(v);
}

void ParserToolsScript::setSubject(const QString& v) {
    m_tools->setSubject(v);
}

void ParserToolsScript::setBrand(const QString& v) {
    m_tools->setBrand(v);
}

void ParserToolsScript::setBeverage(const QString& v) {
    m_tools->setBeverage(v);
}

void ParserToolsScript::setUse(const QString& v) {
    m_tools->setUse(v);
}

void ParserToolsScript::setProductLine(const QString& v) {
    m_tools->setProductLine(v);
}

AddDlgScript::AddDlgScript(CAddDlg* dialog) : ParserToolsScript(dialog), m_dialog(dialog) {}

AddDlgScript::~AddDlgScript() = default;

void AddDlgScript::finish(bool b) {
    m_dialog->finish(b);
}

void AddDlgScript::getFields(const QString& str) {
    m_dialog->getFields(str);
}

void AddDlgScript::getFields() {
    m_dialog->getFields();
}
