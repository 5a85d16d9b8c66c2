#pragma once
// The value types the online look-ups pass around: parser sets as read from a
// parser file, the kind of reply a reply parser handles, and one row of the
// value-to-field mapping.

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// One parser of a set: its name and one script text per step (the position
// in the list is the step number).
struct scrLangLevel {
    QString name;
    QStringList scripts;
};

// One parser set, the content of one parser file.
struct scriptStruct {
    QString name;     // the second text of the file
    QString version;  // the first text; compared as plain text
    QString fileName; // the file's name without its folder; empty unless the head matched
    QString reserved; // never filled; nothing reads it
    QList<scrLangLevel> parsers;
};

// What a reply parser is given: the rows of a search or the detail of one
// item.
enum REQUEST_TYPE { REQUEST_LIST = 0, REQUEST_DETAIL = 1 };

// Result rows travel as maps of texts.
using ParserRowData = QMap<QString, QString>;
using ParserRows = QList<ParserRowData>;

// One row of the value-to-field mapping, also a field template that a parser
// set's "Init" parser declares: the value named `label` goes to the field
// whose id is `fieldId`. The mapping dialog names this type
// CParserSettings::sparserRow.
struct ParserRow {
    int type = -1; // value kind, see parserValueKind()
    QString fieldId;
    QString label;
    bool hidden = false;
};

// The value kind of a script's "type" text ("TYPE_NUMBER" 0, "TYPE_RATING" 1,
// "TYPE_STRING" 2, "TYPE_IMAGE" 3, "TYPE_STRING_LIST" 4, "TYPE_CATEGORY" 5,
// "TYPE_YEAR" 0, "TYPE_DATE" 7); -1 for any other text.
int parserValueKind(const QString& typeText);

// The script of step `step` of the parser at `position`, or null when the
// set has no such parser or step.
const QString* stepScript(const scriptStruct& set, int position, int step);
