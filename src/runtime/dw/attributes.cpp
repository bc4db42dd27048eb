/*
 * Reads and writes the attributes of a Definition through text paths such as "datawindow.zoom" or
 * "b_1.x", and breaks a modify text into name and value pairs for such writes. Three tables, for
 * the DataWindow, its objects and its columns, map a lower-case attribute name to a getter and an
 * optional setter; small factory functions build these pairs from member pointers.
 * describeAttribute and setAttribute split the path at its first dot, choose the target by the
 * head and look the rest up in the matching table. The tables are built on first use and hold no
 * definition, so the same entries serve whichever Definition is passed in.
 */
#include "runtime/dw/attributes.h"

#include "runtime/dw/syntax.h"

#include <QHash>

#include <functional>
#include <limits>

using namespace Qt::StringLiterals;

namespace dw {

// The result says whether the word was understood, and the flag itself goes to *value. An unknown
// word leaves *value untouched; yesNoField depends on this, since it passes the address of the
// live member.
bool parseYesNo(const QString &text, bool *value)
{
    const QString t = text.trimmed().toLower();
    if (t == u"yes" || t == u"true" || t == u"1" || t == u"on") {
        *value = true;
        return true;
    }
    if (t == u"no" || t == u"false" || t == u"0" || t == u"off") {
        *value = false;
        return true;
    }
    return false;
}

// Scans left to right with one index and returns true when the text ends between assignments, so
// an empty text gives an empty list. On failure *out still holds the assignments read before the
// bad one, and *error is written in that case alone. Example: a.x=5 b.text='it~'s' yields (a.x, 5)
// and (b.text, it's).
bool parseModify(const QString &text, QList<Assignment> *out, QString *error)
{
    out->clear();
    const qsizetype n = text.size();
    qsizetype i = 0;
    auto skipBlanks = [&] {
        while (i < n && text[i].isSpace())
            ++i;
    };
    while (true) {
        skipBlanks();
        if (i >= n)
            return true;
        const qsizetype start = i;
        // A name has no quoting: it runs to the first blank or "=", dots included, and isn't
        // checked against the attribute tables here.
        while (i < n && !text[i].isSpace() && text[i] != u'=')
            ++i;
        Assignment a;
        a.name = text.mid(start, i - start);
        skipBlanks();
        // With "a.x 5" the scan stands on the 5 after the blanks, so the text is refused here
        // instead of 5 being taken as the next name.
        if (i >= n || text[i] != u'=') {
            *error = u"\"%1\" is not followed by \"=\" and a value"_s.arg(a.name);
            return false;
        }
        ++i;
        // Blanks after "=" are skipped before the value is read, so an empty value in mid-text
        // must be written as ''. In "a.text= b.x=5" the word b.x=5 becomes the value of a.text.
        skipBlanks();
        if (i < n && (text[i] == u'\'' || text[i] == u'"')) {
            // The opening character decides which quote closes the value; the other kind is
            // ordinary text inside it.
            const QChar quote = text[i++];
            bool closed = false;
            while (i < n) {
                const QChar c = text[i++];
                // Tested before the closing quote, and the escaped character is consumed here, so
                // ~' can't end the value. A ~ as the very last character has nothing to escape and
                // is kept as it is; the value is then unclosed and refused below.
                if (c == u'~' && i < n) {
                    const QChar e = text[i++];
                    a.value += e == u't' ? QChar(u'\t') : e == u'n' ? QChar(u'\n') : e == u'r' ? QChar(u'\r') : e;
                } else if (c == quote) {
                    closed = true;
                    break;
                } else {
                    a.value += c;
                }
            }
            if (!closed) {
                *error = u"the value of \"%1\" has no closing quote"_s.arg(a.name);
                return false;
            }
        } else {
            // An unquoted word is taken literally: ~ is no escape here, and "=" or a quote further
            // in belongs to the value. If the text ends right after "=", the value is empty.
            const qsizetype vs = i;
            while (i < n && !text[i].isSpace())
                ++i;
            a.value = text.mid(vs, i - vs);
        }
        // Text such as "=5" passes the "=" test with an empty name, so the name needs its own
        // check.
        if (a.name.isEmpty()) {
            *error = u"an assignment has no name"_s;
            return false;
        }
        out->append(a);
    }
}

namespace {

// One attribute of a T as text. set returns an error text, empty when the value was stored.
template<class T>
struct Access
{
    std::function<QString(const T &)> get;
    std::function<QString(T &, const QString &)> set;   // null: read only
};

// Keyed by lower-case attribute name. Lookups are case-sensitive, so a new key must be in lower
// case to match what split delivers.
template<class T> using Table = QHash<QString, Access<T>>;

// Gives the bare reason; setAttribute puts the path in front, as in "b_1.x: expected a number".
QString expected(const QString &what) { return u"expected %1"_s.arg(what); }

// A whole number in [low, high]; by default any value the member can hold, so that nothing
// is stored wrapped.
template<class T, class M>
Access<T> intField(M T::*member, qint64 low = std::numeric_limits<M>::min(),
                   qint64 high = std::numeric_limits<M>::max())
{
    // The member pointer and the bounds are captured by value because these functions live on in a
    // static table after intField has returned.
    return {[member](const T &t) { return QString::number(t.*member); },
            [member, low, high](T &t, const QString &v) {
                bool ok = false;
                // The parse fails on empty text, on "12.5" and on anything beyond 64 bits, which
                // is reported as not being a number.
                const qint64 n = v.trimmed().toLongLong(&ok);
                if (!ok)
                    return expected(u"a number"_s);
                // The range must be checked before the narrowing cast below. For a 16-bit member
                // 40000 is refused here; the cast alone would store -25536.
                if (n < low || n > high)
                    return expected(u"a number from %1 to %2"_s.arg(low).arg(high));
                t.*member = M(n);
                return QString();
            }};
}

template<class T> Access<T> textField(QString T::*member)
{
    // Text is stored exactly as given, without trimming, and no value is refused.
    return {[member](const T &t) { return t.*member; },
            [member](T &t, const QString &v) {
                t.*member = v;
                return QString();
            }};
}

template<class T> Access<T> yesNoField(bool T::*member, bool asNumber = false)
{
    // asNumber changes just the text read back; the setter takes the same words either way.
    return {[member, asNumber](const T &t) {
                if (asNumber)
                    return t.*member ? u"1"_s : u"0"_s;
                return t.*member ? u"yes"_s : u"no"_s;
            },
            [member](T &t, const QString &v) {
                if (!parseYesNo(v, &(t.*member)))
                    return expected(u"yes or no"_s);
                return QString();
            }};
}

template<class T, class E> Access<T> enumField(E T::*member)
{
    // Reading gives the number of the enum value, while writing goes through the enumFromText
    // overload for E, which decides the accepted texts.
    return {[member](const T &t) { return QString::number(int(t.*member)); },
            [member](T &t, const QString &v) {
                if (!enumFromText(v, &(t.*member)))
                    return expected(u"one of the values of the attribute"_s);
                return QString();
            }};
}

// yesNo: a constant yes/no word is kept as "1" or "0" (visible, protect).
template<class T> Access<T> exprField(ExprAttr T::*member, bool yesNo = false)
{
    return {[member](const T &t) { return (t.*member).text(); },
            [member, yesNo](T &t, const QString &v) {
                // Parsed into a local first, so the constant can be normalised before the member
                // is replaced as a whole. No text is refused: with yesNo set, a constant of "Yes"
                // becomes "1", and one that parseYesNo doesn't know stays as written.
                ExprAttr a = ExprAttr::fromText(v);
                bool flag = false;
                if (yesNo && parseYesNo(a.value, &flag))
                    a.value = flag ? u"1"_s : u"0"_s;
                t.*member = a;
                return QString();
            }};
}

// Lifts an accessor for a part, such as a Font, to the struct that contains it, so that one
// factory serves nested members too.
template<class T, class S> Access<T> sub(S T::*part, const Access<S> &inner)
{
    Access<T> a;
    // inner is copied into the function: callers pass a temporary that is gone once the insert
    // statement ends.
    a.get = [part, inner](const T &t) { return inner.get(t.*part); };
    // A read-only inner must leave a.set null. A wrapper around a null function would itself be
    // non-null, would pass the read-only test in setAttribute and would throw when called.
    if (inner.set)
        a.set = [part, inner](T &t, const QString &v) { return inner.set(t.*part, v); };
    return a;
}

const Table<ObjectDef> &objectTable()
{
    // Filled once, on the first call; the language makes this initialisation thread-safe. Later
    // calls return the same table, so iterators from separate calls can be compared.
    static const Table<ObjectDef> table = [] {
        Table<ObjectDef> t;
        // The empty braces give a null setter, which makes the attribute read only.
        t.insert(u"type"_s, {[](const ObjectDef &o) { return enumText(o.kind); }, {}});
        t.insert(u"name"_s, {[](const ObjectDef &o) { return o.name; }, {}});
        t.insert(u"band"_s, textField(&ObjectDef::band));
        t.insert(u"x"_s, intField(&ObjectDef::x));
        t.insert(u"y"_s, intField(&ObjectDef::y));
        // x1 and y1 are second names for x and y: writing either name changes what the other
        // reads.
        t.insert(u"x1"_s, intField(&ObjectDef::x));
        t.insert(u"y1"_s, intField(&ObjectDef::y));
        t.insert(u"x2"_s, intField(&ObjectDef::x2));
        t.insert(u"y2"_s, intField(&ObjectDef::y2));
        t.insert(u"width"_s, intField(&ObjectDef::width));
        t.insert(u"height"_s, intField(&ObjectDef::height));
        t.insert(u"text"_s, textField(&ObjectDef::text));
        t.insert(u"expression"_s, textField(&ObjectDef::expression));
        t.insert(u"filename"_s, textField(&ObjectDef::fileName));
        t.insert(u"font.face"_s, sub(&ObjectDef::font, textField(&Font::face)));
        t.insert(u"font.size"_s, sub(&ObjectDef::font, intField(&Font::size)));
        t.insert(u"font.weight"_s, sub(&ObjectDef::font, intField(&Font::weight)));
        // The true makes italic and underline read back as "1" or "0", unlike the yes/no
        // attributes of columns and printing.
        t.insert(u"font.italic"_s, sub(&ObjectDef::font, yesNoField(&Font::italic, true)));
        t.insert(u"font.underline"_s, sub(&ObjectDef::font, yesNoField(&Font::underline, true)));
        t.insert(u"font.charset"_s, sub(&ObjectDef::font, intField(&Font::charset)));
        t.insert(u"color"_s, exprField(&ObjectDef::color));
        t.insert(u"background.color"_s, exprField(&ObjectDef::background));
        t.insert(u"visible"_s, exprField(&ObjectDef::visible, true));
        t.insert(u"protect"_s, exprField(&ObjectDef::protect, true));
        t.insert(u"alignment"_s, enumField(&ObjectDef::alignment));
        t.insert(u"border"_s, enumField(&ObjectDef::border));
        t.insert(u"pen.style"_s, enumField(&ObjectDef::penStyle));
        t.insert(u"pen.width"_s, intField(&ObjectDef::penWidth));
        t.insert(u"pen.color"_s, intField(&ObjectDef::penColor));
        t.insert(u"brush.color"_s, intField(&ObjectDef::brushColor));
        return t;
    }();
    return table;
}

const Table<ColumnDef> &columnTable()
{
    static const Table<ColumnDef> table = [] {
        Table<ColumnDef> t;
        t.insert(u"dbname"_s, textField(&ColumnDef::dbName));
        // Computed from two members, type and width, so no single member pointer would do.
        t.insert(u"coltype"_s, {[](const ColumnDef &c) { return columnTypeText(c.type, c.width); }, {}});
        t.insert(u"initial"_s, textField(&ColumnDef::initial));
        t.insert(u"key"_s, yesNoField(&ColumnDef::key));
        t.insert(u"update"_s, yesNoField(&ColumnDef::updatable));
        t.insert(u"tabsequence"_s, intField(&ColumnDef::tabOrder));
        // Written out by hand because it reads back as a word, where enumField would give a
        // number.
        t.insert(u"edit.style"_s, {[](const ColumnDef &c) { return enumText(c.edit.kind); },
                                   [](ColumnDef &c, const QString &v) {
                                       if (!enumFromText(v, &c.edit.kind))
                                           return expected(u"edit, checkbox, ddlb or dddw"_s);
                                       return QString();
                                   }});
        t.insert(u"edit.limit"_s, sub(&ColumnDef::edit, intField(&EditStyle::limit)));
        t.insert(u"edit.password"_s, sub(&ColumnDef::edit, yesNoField(&EditStyle::password)));
        t.insert(u"edit.displayonly"_s, sub(&ColumnDef::edit, yesNoField(&EditStyle::displayOnly)));
        t.insert(u"edit.nilisnull"_s, sub(&ColumnDef::edit, yesNoField(&EditStyle::nilIsNull)));
        t.insert(u"format"_s, sub(&ColumnDef::edit, textField(&EditStyle::format)));
        t.insert(u"checkbox.text"_s, sub(&ColumnDef::edit, textField(&EditStyle::checkText)));
        t.insert(u"checkbox.on"_s, sub(&ColumnDef::edit, textField(&EditStyle::onValue)));
        t.insert(u"checkbox.off"_s, sub(&ColumnDef::edit, textField(&EditStyle::offValue)));
        // Entries are joined by "/", with a TAB between display and data: (Open, O) and (Closed,
        // C) read as Open<TAB>O/Closed<TAB>C.
        t.insert(u"values"_s, {[](const ColumnDef &c) {
                                   QStringList parts;
                                   for (const CodeEntry &e : c.edit.codeTable)
                                       parts.append(e.display + u'\t' + e.data);
                                   return parts.join(u'/');
                               },
                               [](ColumnDef &c, const QString &v) {
                                   QList<CodeEntry> entries;
                                   // Empty parts are dropped, so "a//b" gives two entries and an
                                   // empty text clears the table.
                                   for (const QString &part : v.split(u'/', Qt::SkipEmptyParts)) {
                                       const qsizetype tab = part.indexOf(u'\t');
                                       // A part without a TAB serves as both display and data:
                                       // "Red/Blue" gives (Red, Red) and (Blue, Blue). Otherwise
                                       // the first TAB divides it, and later ones stay in the
                                       // data.
                                       if (tab < 0)
                                           entries.append({part, part});
                                       else
                                           entries.append({part.left(tab), part.mid(tab + 1)});
                                   }
                                   // The new list replaces the old one; nothing is merged.
                                   c.edit.codeTable = entries;
                                   return QString();
                               }});
        t.insert(u"dddw.name"_s, sub(&ColumnDef::edit, textField(&EditStyle::dddwName)));
        t.insert(u"dddw.displaycolumn"_s, sub(&ColumnDef::edit, textField(&EditStyle::dddwDisplay)));
        t.insert(u"dddw.datacolumn"_s, sub(&ColumnDef::edit, textField(&EditStyle::dddwData)));
        return t;
    }();
    return table;
}

const Table<Definition> &dataWindowTable()
{
    static const Table<Definition> table = [] {
        Table<Definition> t;
        // The syntax text is generated from the definition at each read, so it reflects earlier
        // changes.
        t.insert(u"syntax"_s, {[](const Definition &d) { return toSyntax(d); }, {}});
        t.insert(u"processing"_s, {[](const Definition &d) {
                                       return d.style == Style::Grid    ? u"1"_s
                                           : d.style == Style::Label ? u"2"_s
                                                                     : u"0"_s;
                                   },
                                   {}});
        t.insert(u"style"_s, {[](const Definition &d) { return enumText(d.style); }, {}});
        t.insert(u"color"_s, intField(&Definition::color));
        t.insert(u"units"_s, enumField(&Definition::units));
        // The one integer here with limits narrower than its type: 0 is refused, as is anything
        // above MaxZoom.
        t.insert(u"zoom"_s, intField(&Definition::zoom, 1, MaxZoom));
        t.insert(u"header.height"_s, sub(&Definition::bands, intField(&Bands::header)));
        t.insert(u"detail.height"_s, sub(&Definition::bands, intField(&Bands::detail)));
        t.insert(u"summary.height"_s, sub(&Definition::bands, intField(&Bands::summary)));
        t.insert(u"footer.height"_s, sub(&Definition::bands, intField(&Bands::footer)));
        t.insert(u"table.select"_s, sub(&Definition::table, textField(&TableDef::select)));
        t.insert(u"table.sort"_s, sub(&Definition::table, textField(&TableDef::sort)));
        t.insert(u"table.filter"_s, sub(&Definition::table, textField(&TableDef::filter)));
        t.insert(u"table.updatetable"_s, sub(&Definition::table, textField(&TableDef::updateTable)));
        t.insert(u"table.updatewhere"_s, sub(&Definition::table, enumField(&TableDef::where)));
        t.insert(u"print.documentname"_s, sub(&Definition::print, textField(&PrintDef::documentName)));
        t.insert(u"print.margin.left"_s, sub(&Definition::print, intField(&PrintDef::marginLeft)));
        t.insert(u"print.margin.right"_s, sub(&Definition::print, intField(&PrintDef::marginRight)));
        t.insert(u"print.margin.top"_s, sub(&Definition::print, intField(&PrintDef::marginTop)));
        t.insert(u"print.margin.bottom"_s, sub(&Definition::print, intField(&PrintDef::marginBottom)));
        t.insert(u"print.orientation"_s, sub(&Definition::print, intField(&PrintDef::orientation)));
        t.insert(u"print.paper.size"_s, sub(&Definition::print, intField(&PrintDef::paperSize)));
        t.insert(u"print.copies"_s, sub(&Definition::print, intField(&PrintDef::copies)));
        t.insert(u"print.page.range"_s, sub(&Definition::print, textField(&PrintDef::pageRange)));
        t.insert(u"print.preview"_s, sub(&Definition::print, yesNoField(&PrintDef::preview)));
        t.insert(u"print.preview.zoom"_s, sub(&Definition::print, intField(&PrintDef::previewZoom)));
        t.insert(u"print.preview.rulers"_s, sub(&Definition::print, yesNoField(&PrintDef::rulers)));
        return t;
    }();
    return table;
}

// Splits "name.attr.more" into the part before the first dot and the rest, lower-cased.
bool split(const QString &path, QString *head, QString *rest)
{
    const QString p = path.trimmed();
    const qsizetype dot = p.indexOf(u'.');
    // Refuses a path with no dot (-1), an empty head (0) or an empty rest.
    // "datawindow.print.margin.left" splits into "datawindow" and "print.margin.left". The head
    // keeps its letter case, and the outputs are written on success alone.
    if (dot <= 0 || dot == p.size() - 1)
        return false;
    *head = p.left(dot);
    *rest = p.mid(dot + 1).toLower();
    return true;
}

// The column an attribute path names: the column itself or the object showing it.
int columnOf(const Definition &d, const QString &head)
{
    // A column's own name wins over an object of the same name.
    const int c = d.columnIndex(head);
    if (c >= 0)
        return c;
    const ObjectDef *o = d.object(head);
    // Other kinds of object have no column behind them. The result is negative when nothing
    // matches, which callers test before indexing.
    if (o && o->kind == ObjectKind::Column)
        return d.columnIndex(o->column);
    return -1;
}

} // namespace

// Nothing means the path wasn't recognised, which differs from an attribute whose value is an
// empty text.
std::optional<QString> describeAttribute(const Definition &d, const QString &path)
{
    QString head, rest;
    if (!split(path, &head, &rest))
        return std::nullopt;
    // Tested first, so the word "datawindow" is reserved: an object with that name can't be
    // reached through a path.
    if (head.compare(u"datawindow"_s, Qt::CaseInsensitive) == 0) {
        const auto it = dataWindowTable().constFind(rest);
        if (it == dataWindowTable().cend())
            return std::nullopt;
        return it->get(d);
    }
    const int o = d.objectIndex(head);
    if (o >= 0) {
        const auto it = objectTable().constFind(rest);
        // A miss isn't final: the object may show a column, and "dbname", for example, is found in
        // the column table below. Names known to both would be answered by the object.
        if (it != objectTable().cend())
            return it->get(d.objects[o]);
    }
    const int c = columnOf(d, head);
    if (c >= 0) {
        const auto it = columnTable().constFind(rest);
        if (it != columnTable().cend())
            return it->get(d.table.columns[c]);
        // Reached just for a column with no object of the same name, since the object table
        // answers "name" itself.
        if (rest == u"name")
            return d.table.columns[c].name;
    }
    return std::nullopt;
}

// Searches in the same order as describeAttribute, so a path that can be written refers to the
// same target when read.
QString setAttribute(Definition &d, const QString &path, const QString &value)
{
    QString head, rest;
    if (!split(path, &head, &rest))
        return u"\"%1\" is not an attribute name"_s.arg(path);
    // The result has three states: nothing when this table lacks the attribute and the search may
    // go on, an empty text on success, and an error text otherwise. Generic because the tables and
    // targets differ in type.
    auto apply = [&](const auto &table, auto &target) -> std::optional<QString> {
        const auto it = table.constFind(rest);
        if (it == table.cend())
            return std::nullopt;
        // A read-only attribute ends the search with an error instead of falling through to the
        // column table.
        if (!it->set)
            return u"%1 cannot be changed"_s.arg(path);
        const QString err = it->set(target, value);
        // The two-argument arg fills both places in one pass, so a "%2" inside the path isn't
        // replaced by the error.
        return err.isEmpty() ? QString() : u"%1: %2"_s.arg(path, err);
    };
    if (head.compare(u"datawindow"_s, Qt::CaseInsensitive) == 0) {
        // Tests whether there is a result, not whether it is empty: an empty text is success and
        // must be returned too.
        if (const auto r = apply(dataWindowTable(), d))
            return *r;
        return u"unknown attribute \"%1\""_s.arg(path);
    }
    const int o = d.objectIndex(head);
    if (o >= 0) {
        if (const auto r = apply(objectTable(), d.objects[o]))
            return *r;
    }
    const int c = columnOf(d, head);
    if (c >= 0) {
        if (const auto r = apply(columnTable(), d.table.columns[c]))
            return *r;
    }
    // Separates a name that matches neither object nor column from a known one that lacks this
    // attribute.
    if (o < 0 && c < 0)
        return u"unknown object \"%1\""_s.arg(head);
    return u"unknown attribute \"%1\""_s.arg(path);
}

} // namespace dw
