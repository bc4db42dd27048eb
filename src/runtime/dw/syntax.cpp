/*
 * Turns a Definition into indented JSON text and reads such text back. Writing goes down through
 * the ToJson functions, which leave out values that equal their defaults; reading fills those gaps
 * again, so the defaults on both sides have to agree. While reading, each JSON object gets its own
 * Reader, and the Readers of one parse share an error string in which the first failure stays. A
 * Reader's finish() comes last, as it refuses keys not yet asked for. Checks between parts, such
 * as an object naming a column, run after everything is read, and the caller's Definition is set
 * only if they pass.
 */
#include "runtime/dw/syntax.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <cmath>
#include <limits>
#include <type_traits>

using namespace Qt::StringLiterals;

namespace dw {

namespace {

// ---- writing: every value is written only when it differs from its default ----

void put(QJsonObject &o, const QString &key, const QString &v, const QString &def = {})
{
    // A null QString and an empty one compare equal, so with the usual empty default neither is
    // written. Where the default is not empty, an empty text is written; left out, it would read
    // back as that default.
    if (v != def)
        o.insert(key, v);
}
void put(QJsonObject &o, const QString &key, qint64 v, qint64 def)
{
    if (v != def)
        o.insert(key, v);
}
// A template held to exactly bool. A plain bool overload would also accept an int with an int
// default, which converts to qint64 and to bool equally well, so a call with two ints would be
// ambiguous.
template<class B, std::enable_if_t<std::is_same_v<B, bool>, int> = 0>
void put(QJsonObject &o, const QString &key, B v, bool def = false)
{
    if (v != def)
        o.insert(key, v);
}
void put(QJsonObject &o, const QString &key, const QJsonObject &v)
{
    // A nested part with nothing to say drops out whole: a font with only default values gives {}
    // and so no "font" key. Reader::object() returns {} for the missing key, and the defaults are
    // filled in from there.
    if (!v.isEmpty())
        o.insert(key, v);
}
void put(QJsonObject &o, const QString &key, const QJsonArray &v)
{
    if (!v.isEmpty())
        o.insert(key, v);
}
void put(QJsonObject &o, const QString &key, const ExprAttr &v, const ExprAttr &def)
{
    if (v == def)
        return;
    // Without an expression the value goes out as a bare text, such as "255"; with one, both go
    // out as an object. Reader::exprAttr() accepts both forms and has to change together with
    // this.
    if (v.expression.isEmpty())
        o.insert(key, v.value);
    else
        o.insert(key, QJsonObject{{u"value"_s, v.value}, {u"expression"_s, v.expression}});
}

QJsonObject editToJson(const EditStyle &e)
{
    const EditStyle d;
    QJsonObject o;
    // Enums are compared by their words, the same ones that are written and that Reader::word()
    // looks up again.
    put(o, u"style"_s, enumText(e.kind), enumText(d.kind));
    put(o, u"limit"_s, e.limit, d.limit);
    put(o, u"password"_s, e.password);
    put(o, u"displayonly"_s, e.displayOnly);
    put(o, u"nilisnull"_s, e.nilIsNull);
    put(o, u"format"_s, e.format);
    put(o, u"checktext"_s, e.checkText);
    put(o, u"on"_s, e.onValue);
    put(o, u"off"_s, e.offValue);
    QJsonArray values;
    // An entry is a pair told apart by position, display text first. Both texts are written even
    // when empty, because editFromJson refuses an entry that does not have exactly two.
    for (const CodeEntry &c : e.codeTable)
        values.append(QJsonArray{c.display, c.data});
    put(o, u"values"_s, values);
    put(o, u"dddw"_s, e.dddwName);
    put(o, u"display"_s, e.dddwDisplay);
    put(o, u"data"_s, e.dddwData);
    return o;
}

QJsonObject columnToJson(const ColumnDef &c)
{
    const ColumnDef d;
    QJsonObject o;
    // The name and, below, the type skip put() and are always written: columnFromJson refuses a
    // column without a name and takes a missing type for char(1).
    o.insert(u"name"_s, c.name);
    put(o, u"dbname"_s, c.dbName);
    o.insert(u"type"_s, columnTypeText(c.type, c.width));
    put(o, u"initial"_s, c.initial);
    put(o, u"key"_s, c.key);
    put(o, u"update"_s, c.updatable);
    put(o, u"tab"_s, c.tabOrder, d.tabOrder);
    put(o, u"edit"_s, editToJson(c.edit));
    return o;
}

QJsonObject tableToJson(const TableDef &t)
{
    const TableDef d;
    QJsonObject o;
    QJsonArray cols;
    for (const ColumnDef &c : t.columns)
        cols.append(columnToJson(c));
    put(o, u"columns"_s, cols);
    put(o, u"select"_s, t.select);
    QJsonArray args;
    for (const Argument &a : t.arguments)
        args.append(QJsonObject{{u"name"_s, a.name}, {u"type"_s, a.type}});
    put(o, u"arguments"_s, args);
    put(o, u"update"_s, t.updateTable);
    put(o, u"where"_s, enumText(t.where), enumText(d.where));
    put(o, u"sort"_s, t.sort);
    put(o, u"filter"_s, t.filter);
    return o;
}

QJsonObject fontToJson(const Font &f)
{
    const Font d;
    QJsonObject o;
    put(o, u"face"_s, f.face, d.face);
    put(o, u"size"_s, f.size, d.size);
    put(o, u"weight"_s, f.weight, d.weight);
    put(o, u"italic"_s, f.italic);
    put(o, u"underline"_s, f.underline);
    put(o, u"charset"_s, f.charset, d.charset);
    return o;
}

QJsonObject objectToJson(const ObjectDef &b)
{
    const ObjectDef d;
    QJsonObject o;
    // Always written, even for the default kind: objectFromJson hands the text it finds straight
    // to enumFromText and has no kind to fall back on.
    o.insert(u"type"_s, enumText(b.kind));
    put(o, u"name"_s, b.name);
    put(o, u"band"_s, b.band, d.band);
    put(o, u"x"_s, b.x, 0);
    put(o, u"y"_s, b.y, 0);
    put(o, u"width"_s, b.width, 0);
    put(o, u"height"_s, b.height, 0);
    put(o, u"x2"_s, b.x2, 0);
    put(o, u"y2"_s, b.y2, 0);
    put(o, u"text"_s, b.text);
    put(o, u"column"_s, b.column);
    put(o, u"expression"_s, b.expression);
    put(o, u"file"_s, b.fileName);
    put(o, u"font"_s, fontToJson(b.font));
    put(o, u"color"_s, b.color, d.color);
    put(o, u"background"_s, b.background, d.background);
    put(o, u"visible"_s, b.visible, d.visible);
    put(o, u"protect"_s, b.protect, d.protect);
    put(o, u"alignment"_s, enumText(b.alignment), enumText(d.alignment));
    put(o, u"border"_s, enumText(b.border), enumText(d.border));
    // The three pen values are gathered first, so that "pen" appears only when one of them differs
    // from its default, and then holds only those that differ.
    QJsonObject pen;
    put(pen, u"style"_s, enumText(b.penStyle), enumText(d.penStyle));
    put(pen, u"width"_s, b.penWidth, d.penWidth);
    put(pen, u"color"_s, b.penColor, d.penColor);
    put(o, u"pen"_s, pen);
    put(o, u"brush"_s, b.brushColor, d.brushColor);
    return o;
}

QJsonObject printToJson(const PrintDef &p)
{
    const PrintDef d;
    QJsonObject o;
    put(o, u"documentname"_s, p.documentName);
    // Margins are compared with 0, not with a default-built PrintDef, because printFromJson gives
    // 0 for a margin that is missing.
    QJsonObject margin;
    put(margin, u"left"_s, p.marginLeft, 0);
    put(margin, u"right"_s, p.marginRight, 0);
    put(margin, u"top"_s, p.marginTop, 0);
    put(margin, u"bottom"_s, p.marginBottom, 0);
    put(o, u"margin"_s, margin);
    put(o, u"orientation"_s, p.orientation, d.orientation);
    put(o, u"paper"_s, p.paperSize, d.paperSize);
    put(o, u"copies"_s, p.copies, d.copies);
    put(o, u"pagerange"_s, p.pageRange);
    put(o, u"preview"_s, p.preview);
    put(o, u"previewzoom"_s, p.previewZoom, d.previewZoom);
    put(o, u"rulers"_s, p.rulers);
    return o;
}

// ---- reading: a reader per JSON object that knows which keys it has used ----

class Reader
{
public:
    // Holds its own copy of the object, so a temporary such as cols[i].toObject() may be passed.
    // The error string is borrowed: it must not be null, must outlive the Reader and must start
    // out empty, since ok() takes any text in it for a failure.
    Reader(const QJsonObject &o, QString where, QString *error)
        : m_o(o), m_where(std::move(where)), m_error(error)
    {
    }

    // Speaks for all Readers on the same string: a failure in a nested one makes the outer one not
    // ok too, which is how the loops over lists stop.
    bool ok() const { return m_error->isEmpty(); }

    QString str(const QString &key, const QString &def = {})
    {
        const QJsonValue v = take(key);
        // Only a missing key gives the default. A JSON null is a value that is there, of the wrong
        // kind, and fails; the other getters work the same way.
        if (v.isUndefined())
            return def;
        if (!v.isString()) {
            fail(key, u"a text"_s);
            return def;
        }
        return v.toString();
    }
    // A whole number from low to high; by default any that a JSON number holds exactly.
    qint64 num(const QString &key, qint64 def, qint64 low = -(qint64(1) << 53), qint64 high = qint64(1) << 53)
    {
        const QJsonValue v = take(key);
        if (v.isUndefined())
            return def;
        const double d = v.toDouble();
        if (!v.isDouble() || d != std::trunc(d)) {
            fail(key, u"a whole number"_s);
            return def;
        }
        if (!(d >= double(low) && d <= double(high))) {
            fail(key, u"a number from %1 to %2"_s.arg(low).arg(high));
            return def;
        }
        return qint64(d);
    }
    int integer(const QString &key, int def)
    {
        // num() has refused what an int cannot hold, so the cast loses nothing: 2147483648 fails
        // with "a number from -2147483648 to 2147483647" and gives def.
        return int(num(key, def, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    }
    bool boolean(const QString &key, bool def = false)
    {
        const QJsonValue v = take(key);
        if (v.isUndefined())
            return def;
        if (!v.isBool()) {
            fail(key, u"true or false"_s);
            return def;
        }
        return v.toBool();
    }
    QJsonObject object(const QString &key)
    {
        const QJsonValue v = take(key);
        if (v.isUndefined())
            return {};
        // After a wrong kind toObject() gives an empty object, which reads as all defaults with no
        // unknown key. The failure shows only in ok(), so callers ask that before they read the
        // part. array() does likewise with an empty list.
        if (!v.isObject())
            fail(key, u"an object"_s);
        return v.toObject();
    }
    QJsonArray array(const QString &key)
    {
        const QJsonValue v = take(key);
        if (v.isUndefined())
            return {};
        if (!v.isArray())
            fail(key, u"a list"_s);
        return v.toArray();
    }
    ExprAttr exprAttr(const QString &key, const ExprAttr &def)
    {
        const QJsonValue v = take(key);
        if (v.isUndefined())
            return def;
        if (v.isString())
            return {v.toString(), {}};
        // A bare number is accepted besides the two forms the writer uses: 1 becomes the text "1"
        // with no expression. A JSON true or false matches none of the forms and fails.
        if (v.isDouble())
            return {QString::number(qint64(v.toDouble())), {}};
        if (v.isObject()) {
            // The pair gets a Reader on the same error string, so its keys are checked too: a key
            // "expr" in the color of the first object gives objects[0].color: unknown key "expr".
            Reader r(v.toObject(), m_where + u'.' + key, m_error);
            ExprAttr a{r.str(u"value"_s), r.str(u"expression"_s)};
            r.finish();
            return a;
        }
        fail(key, u"a text or {\"value\", \"expression\"}"_s);
        return def;
    }
    template<class E> E word(const QString &key, E def)
    {
        const QJsonValue v = take(key);
        if (v.isUndefined())
            return def;
        E out = def;
        // The word must be a JSON text that enumFromText knows; an unknown one is an error, not a
        // quiet fall back to def.
        if (!v.isString() || !enumFromText(v.toString(), &out))
            fail(key, u"one of the words of its kind"_s);
        return out;
    }
    // Reports the first key that nobody asked for.
    void finish()
    {
        if (!ok())
            return;
        for (auto it = m_o.begin(); it != m_o.end(); ++it) {
            // Keys match exactly, case included: "Width" counts as unknown although "width" was
            // read. This turns a misspelled key into an error instead of a silently used default.
            if (!m_used.contains(it.key())) {
                *m_error = u"%1: unknown key \"%2\""_s.arg(m_where, it.key());
                return;
            }
        }
    }
    void failWith(const QString &text)
    {
        // Later failures do not replace the first one. Reading goes on with defaults after an
        // error, so what follows may be no more than its consequence.
        if (ok())
            *m_error = u"%1: %2"_s.arg(m_where, text);
    }
    QString where() const { return m_where; }
    QString *error() const { return m_error; }

private:
    QJsonValue take(const QString &key)
    {
        // Marked as used even when the key is missing or turns out to be of the wrong kind;
        // finish() is about keys that have no reader at all. For a missing key value() gives
        // Undefined, which the getters test for.
        m_used.insert(key);
        return m_o.value(key);
    }
    void fail(const QString &key, const QString &expected)
    {
        // The arg() call with several texts fills all places in one pass, so a % sign inside a key
        // or path is not taken for a place of its own.
        if (ok())
            *m_error = u"%1.%2: expected %3"_s.arg(m_where, key, expected);
    }

    QJsonObject m_o;
    QString m_where;
    QString *m_error;
    QSet<QString> m_used;
};

EditStyle editFromJson(const QJsonObject &json, const QString &where, QString *error)
{
    Reader r(json, where, error);
    EditStyle e;
    e.kind = r.word(u"style"_s, e.kind);
    e.limit = r.integer(u"limit"_s, 0);
    e.password = r.boolean(u"password"_s);
    e.displayOnly = r.boolean(u"displayonly"_s);
    e.nilIsNull = r.boolean(u"nilisnull"_s);
    e.format = r.str(u"format"_s);
    e.checkText = r.str(u"checktext"_s);
    e.onValue = r.str(u"on"_s);
    e.offValue = r.str(u"off"_s);
    for (const QJsonValue &v : r.array(u"values"_s)) {
        // An entry that is not a list becomes an empty one here and fails the size test below, so
        // it needs no test of its own.
        const QJsonArray pair = v.toArray();
        if (pair.size() != 2 || !pair[0].isString() || !pair[1].isString()) {
            r.failWith(u"values: each entry is [display, data]"_s);
            break;
        }
        e.codeTable.append({pair[0].toString(), pair[1].toString()});
    }
    e.dddwName = r.str(u"dddw"_s);
    e.dddwDisplay = r.str(u"display"_s);
    e.dddwData = r.str(u"data"_s);
    r.finish();
    return e;
}

ColumnDef columnFromJson(const QJsonObject &json, const QString &where, QString *error)
{
    Reader r(json, where, error);
    ColumnDef c;
    c.name = r.str(u"name"_s);
    if (c.name.isEmpty())
        r.failWith(u"a column needs a name"_s);
    c.dbName = r.str(u"dbname"_s);
    // The fallback has to be a type that parseColumnType knows, as it is parsed like any text from
    // the file.
    const QString type = r.str(u"type"_s, u"char(1)"_s);
    if (!parseColumnType(type, &c.type, &c.width))
        r.failWith(u"unknown column type \"%1\""_s.arg(type));
    c.initial = r.str(u"initial"_s);
    c.key = r.boolean(u"key"_s);
    c.updatable = r.boolean(u"update"_s);
    c.tabOrder = r.integer(u"tab"_s, 0);
    const QJsonObject edit = r.object(u"edit"_s);
    // The path grows with each level: a limit of 1.5 in the third column is reported as
    // "table.columns[2].edit.limit: expected a whole number". Indexes in messages count from 0.
    if (r.ok())
        c.edit = editFromJson(edit, where + u".edit"_s, error);
    r.finish();
    return c;
}

TableDef tableFromJson(const QJsonObject &json, QString *error)
{
    Reader r(json, u"table"_s, error);
    TableDef t;
    const QJsonArray cols = r.array(u"columns"_s);
    // r.ok() also sees failures inside columnFromJson, because both write to the same string, so
    // the loop ends at the first bad column.
    for (qsizetype i = 0; i < cols.size() && r.ok(); ++i) {
        if (!cols[i].isObject()) {
            r.failWith(u"columns[%1] is not an object"_s.arg(i));
            break;
        }
        t.columns.append(columnFromJson(cols[i].toObject(), u"table.columns[%1]"_s.arg(i), error));
    }
    t.select = r.str(u"select"_s);
    const QJsonArray args = r.array(u"arguments"_s);
    for (qsizetype i = 0; i < args.size() && r.ok(); ++i) {
        // An entry that is not an object is read as an empty one and is refused below for having
        // no name.
        Reader a(args[i].toObject(), u"table.arguments[%1]"_s.arg(i), error);
        Argument arg;
        arg.name = a.str(u"name"_s);
        arg.type = a.str(u"type"_s, arg.type);
        if (arg.name.isEmpty())
            a.failWith(u"an argument needs a name"_s);
        a.finish();
        t.arguments.append(arg);
    }
    t.updateTable = r.str(u"update"_s);
    t.where = r.word(u"where"_s, t.where);
    t.sort = r.str(u"sort"_s);
    t.filter = r.str(u"filter"_s);
    r.finish();
    return t;
}

Font fontFromJson(const QJsonObject &json, const QString &where, QString *error)
{
    Reader r(json, where, error);
    Font f;
    f.face = r.str(u"face"_s, f.face);
    // The default is the value that a new Font already holds, the same one that fontToJson
    // compares with.
    f.size = r.integer(u"size"_s, f.size);
    f.weight = r.integer(u"weight"_s, f.weight);
    f.italic = r.boolean(u"italic"_s);
    f.underline = r.boolean(u"underline"_s);
    f.charset = r.integer(u"charset"_s, f.charset);
    r.finish();
    return f;
}

ObjectDef objectFromJson(const QJsonObject &json, const QString &where, QString *error)
{
    Reader r(json, where, error);
    ObjectDef b;
    const ObjectDef d;
    const QString type = r.str(u"type"_s);
    if (!enumFromText(type, &b.kind))
        r.failWith(u"unknown object type \"%1\""_s.arg(type));
    b.name = r.str(u"name"_s);
    b.band = r.str(u"band"_s, d.band);
    b.x = r.integer(u"x"_s, 0);
    b.y = r.integer(u"y"_s, 0);
    b.width = r.integer(u"width"_s, 0);
    b.height = r.integer(u"height"_s, 0);
    b.x2 = r.integer(u"x2"_s, 0);
    b.y2 = r.integer(u"y2"_s, 0);
    b.text = r.str(u"text"_s);
    b.column = r.str(u"column"_s);
    b.expression = r.str(u"expression"_s);
    b.fileName = r.str(u"file"_s);
    const QJsonObject font = r.object(u"font"_s);
    if (r.ok())
        b.font = fontFromJson(font, where + u".font"_s, error);
    b.color = r.exprAttr(u"color"_s, d.color);
    b.background = r.exprAttr(u"background"_s, d.background);
    b.visible = r.exprAttr(u"visible"_s, d.visible);
    b.protect = r.exprAttr(u"protect"_s, d.protect);
    b.alignment = r.word(u"alignment"_s, d.alignment);
    b.border = r.word(u"border"_s, d.border);
    const QJsonObject pen = r.object(u"pen"_s);
    if (r.ok()) {
        // This also runs when there is no "pen" key: the object is then empty, the three values
        // take their defaults and finish() finds nothing to refuse.
        Reader p(pen, where + u".pen"_s, error);
        b.penStyle = p.word(u"style"_s, d.penStyle);
        b.penWidth = p.integer(u"width"_s, d.penWidth);
        // Read with num() and not integer(), so that colors above 2147483647 are accepted.
        b.penColor = p.num(u"color"_s, d.penColor);
        p.finish();
    }
    b.brushColor = r.num(u"brush"_s, d.brushColor);
    r.finish();
    return b;
}

PrintDef printFromJson(const QJsonObject &json, QString *error)
{
    Reader r(json, u"print"_s, error);
    PrintDef p;
    p.documentName = r.str(u"documentname"_s);
    const QJsonObject margin = r.object(u"margin"_s);
    if (r.ok()) {
        Reader m(margin, u"print.margin"_s, error);
        p.marginLeft = m.integer(u"left"_s, 0);
        p.marginRight = m.integer(u"right"_s, 0);
        p.marginTop = m.integer(u"top"_s, 0);
        p.marginBottom = m.integer(u"bottom"_s, 0);
        m.finish();
    }
    p.orientation = r.integer(u"orientation"_s, p.orientation);
    p.paperSize = r.integer(u"paper"_s, p.paperSize);
    p.copies = r.integer(u"copies"_s, p.copies);
    p.pageRange = r.str(u"pagerange"_s);
    p.preview = r.boolean(u"preview"_s);
    p.previewZoom = r.integer(u"previewzoom"_s, p.previewZoom);
    p.rulers = r.boolean(u"rulers"_s);
    r.finish();
    return p;
}

} // namespace

QString toSyntax(const Definition &def)
{
    const Definition d;
    // QJsonObject keeps its keys sorted, so the order of the put() calls does not show in the
    // text. Lists do keep their order: columns, groups and objects come back in the order they
    // had.
    QJsonObject o;
    put(o, u"style"_s, enumText(def.style), enumText(d.style));
    put(o, u"units"_s, enumText(def.units), enumText(d.units));
    put(o, u"color"_s, def.color, d.color);
    put(o, u"zoom"_s, def.zoom, d.zoom);
    put(o, u"table"_s, tableToJson(def.table));
    QJsonObject bands;
    put(bands, u"header"_s, def.bands.header, 0);
    put(bands, u"detail"_s, def.bands.detail, 0);
    put(bands, u"summary"_s, def.bands.summary, 0);
    put(bands, u"footer"_s, def.bands.footer, 0);
    put(o, u"bands"_s, bands);
    QJsonArray groups;
    for (const GroupDef &g : def.groups) {
        QJsonObject go;
        // Written even when empty, and the group is appended even if all else is default, so that
        // the number and order of the groups survive.
        go.insert(u"by"_s, QJsonArray::fromStringList(g.by));
        put(go, u"header"_s, g.headerHeight, 0);
        put(go, u"trailer"_s, g.trailerHeight, 0);
        put(go, u"newpage"_s, g.newPage);
        put(go, u"resetpage"_s, g.resetPageCount);
        groups.append(go);
    }
    put(o, u"groups"_s, groups);
    put(o, u"print"_s, printToJson(def.print));
    QJsonArray objects;
    for (const ObjectDef &b : def.objects)
        objects.append(objectToJson(b));
    put(o, u"objects"_s, objects);
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Indented));
}

bool fromSyntax(const QString &text, Definition *definition, QString *error)
{
    // Errors are collected here and not in *error, because the caller may pass null and the
    // Readers need a string that exists and starts out empty.
    QString err;
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &parseError);
    if (doc.isNull()) {
        err = u"not valid JSON at offset %1: %2"_s.arg(parseError.offset).arg(parseError.errorString());
    } else if (!doc.isObject()) {
        err = u"the syntax text is not a JSON object"_s;
    }
    // Built up apart from *definition, so that a failure at any point leaves the caller's
    // definition as it was.
    Definition def;
    if (err.isEmpty()) {
        Reader r(doc.object(), u"datawindow"_s, &err);
        def.style = r.word(u"style"_s, def.style);
        def.units = r.word(u"units"_s, def.units);
        def.color = r.num(u"color"_s, def.color);
        def.zoom = r.integer(u"zoom"_s, def.zoom);
        const QJsonObject table = r.object(u"table"_s);
        // tableFromJson makes its own Reader on err. If it fails, the r.ok() tests below skip the
        // remaining parts.
        if (r.ok())
            def.table = tableFromJson(table, &err);
        const QJsonObject bands = r.object(u"bands"_s);
        if (r.ok()) {
            Reader b(bands, u"bands"_s, &err);
            def.bands.header = b.integer(u"header"_s, 0);
            def.bands.detail = b.integer(u"detail"_s, 0);
            def.bands.summary = b.integer(u"summary"_s, 0);
            def.bands.footer = b.integer(u"footer"_s, 0);
            b.finish();
        }
        const QJsonArray groups = r.array(u"groups"_s);
        for (qsizetype i = 0; i < groups.size() && r.ok(); ++i) {
            Reader g(groups[i].toObject(), u"groups[%1]"_s.arg(i), &err);
            GroupDef gd;
            for (const QJsonValue &v : g.array(u"by"_s))
                gd.by.append(v.toString());
            gd.headerHeight = g.integer(u"header"_s, 0);
            gd.trailerHeight = g.integer(u"trailer"_s, 0);
            gd.newPage = g.boolean(u"newpage"_s);
            gd.resetPageCount = g.boolean(u"resetpage"_s);
            g.finish();
            def.groups.append(gd);
        }
        const QJsonObject print = r.object(u"print"_s);
        if (r.ok())
            def.print = printFromJson(print, &err);
        const QJsonArray objects = r.array(u"objects"_s);
        for (qsizetype i = 0; i < objects.size() && r.ok(); ++i) {
            if (!objects[i].isObject()) {
                r.failWith(u"objects[%1] is not an object"_s.arg(i));
                break;
            }
            def.objects.append(objectFromJson(objects[i].toObject(), u"objects[%1]"_s.arg(i), &err));
        }
        r.finish();
    }
    // Names must be unique so that describe and modify reach one thing.
    if (err.isEmpty()) {
        // Names are compared in lower case, so "Id" and "ID" count as the same column. Objects
        // have a set of their own below, and an object may therefore share its name with a column.
        QSet<QString> seen;
        for (const ColumnDef &c : def.table.columns) {
            if (seen.contains(c.name.toLower())) {
                err = u"column \"%1\" is defined twice"_s.arg(c.name);
                break;
            }
            seen.insert(c.name.toLower());
        }
        QSet<QString> objectNames;
        for (const ObjectDef &o : def.objects) {
            // Stands before the test for an empty name, so that an unnamed object is also held to
            // an existing column. It can run only now, when all the columns are known.
            if (o.kind == ObjectKind::Column && def.columnIndex(o.column) < 0) {
                err = u"object \"%1\" shows the unknown column \"%2\""_s.arg(o.name, o.column);
                break;
            }
            // Names are optional for objects; without this step two unnamed ones would count as
            // defined twice.
            if (o.name.isEmpty())
                continue;
            if (objectNames.contains(o.name.toLower())) {
                err = u"object \"%1\" is defined twice"_s.arg(o.name);
                break;
            }
            objectNames.insert(o.name.toLower());
        }
        for (const GroupDef &g : def.groups) {
            for (const QString &by : g.by) {
                // The test of err keeps a message from the loops above or from an earlier group
                // from being replaced.
                if (err.isEmpty() && def.columnIndex(by) < 0)
                    err = u"a group is by the unknown column \"%1\""_s.arg(by);
            }
        }
    }
    if (!err.isEmpty()) {
        // Set only on failure; after a success *error still holds what the caller had in it.
        if (error)
            *error = err;
        return false;
    }
    *definition = def;
    return true;
}

} // namespace dw
