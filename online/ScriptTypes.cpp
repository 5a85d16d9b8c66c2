/*
 * Maps a script's type text to its number and finds one step's script in a parser set, answering
 * unknown input with -1 or null.
 */
#include "online/ScriptTypes.h"

int parserValueKind(const QString& typeText) {
    static const QMap<QString, int> kinds{
        {QStringLiteral("TYPE_NUMBER"), 0},      {QStringLiteral("TYPE_RATING"), 1},
        {QStringLiteral("TYPE_STRING"), 2},      {QStringLiteral("TYPE_IMAGE"), 3},
        {QStringLiteral("TYPE_STRING_LIST"), 4}, {QStringLiteral("TYPE_CATEGORY"), 5},
        {QStringLiteral("TYPE_YEAR"), 0},        {QStringLiteral("TYPE_DATE"), 7},
    };
    return kinds.value(typeText, -1);
}

const QString* stepScript(const scriptStruct& set, int position, int step) {
    if (position < 0 || position >= set.parsers.size()) {
        return nullptr;
    }
    const QStringList& scripts = set.parsers.at(position).scripts;
    if (step < 0 || step >= scripts.size()) {
        return nullptr;
    }
    // Points into `set` itself, so the pointer holds only while the set lives and its lists stay
    // unchanged.
    return &scripts.at(step);
}
